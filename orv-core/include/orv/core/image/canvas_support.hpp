#pragma once
// What the backend offers for canvases, asked in one go: bitmap rendering,
// PDF rendering and PNG export, packed in one word (bit 0, bit 8, bit 16).

#include <cstdint>

#include "orv/core/tree/node_ops.hpp"

namespace orv_core::image {

// The packed answer when the tree could not be asked (absent or in use): a
// value no backend gives, which callers must not keep.
inline constexpr std::uint32_t kNoCanvasAnswer = 2;

// Asks the two canvas capabilities, and the export formats only when bitmap
// rendering is offered (nothing can be exported without it).
std::uint32_t ask_canvas_export_support(tree::NodeOps& tree);

}  // namespace orv_core::image
