#pragma once
// The figures a shape record describes in its user space: rectangles,
// rounded rectangles, ellipses, arcs, lines, polygons and paths, and the
// shapes a clip record cuts to.

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "canvas_figures.hpp"
#include "canvas_records.hpp"

namespace orv_toolkit_xaml_sys::shim::canvas_record {

// A shape's figures in user space; none for a shape that cannot be drawn.
using Geometry = std::optional<Figures>;

// The figures of a shape or clip record, `text` the points or path it
// takes, to be drawn through `device`; none for a shape that cannot be
// drawn and for a record of no shape.
Geometry shape_of(std::int32_t op, const Record& r, std::string_view text, const cairo_matrix_t& device);

}  // namespace orv_toolkit_xaml_sys::shim::canvas_record
