#pragma once
// Replaying drawing-command records onto a Cairo context: shapes, strokes
// with styles and dashes, gradients, text, registered images, transforms,
// clips and repeated instances.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orv/ui/text_layout.hpp"

namespace orv_toolkit_xaml_sys::shim {

// Records of nine numbers (an opcode and eight operands) and the texts
// they consume in order.
struct CanvasDisplayList {
  std::vector<double> commands;
  std::vector<std::string> texts;
};

// Replaces the list from the C arguments; a negative count throws
// std::length_error before anything changes.
void set_display_list(CanvasDisplayList& list, const double* commands, std::int32_t count, const char* texts);

// Draws `list` in the context's current user space, clipped to
// width x height, with everything scaled by `scale`. Blend modes and
// erasing compose with what the list drew, never with what lies below it.
void paint_canvas(cairo_t* cr, const CanvasDisplayList& list, float width, float height, float scale);

// One line of text, unwrapped; the family is a font source
// (load_font_source), an empty one the system font; a weight of 0 is
// normal.
std::unique_ptr<orv_ui::TextLayout> make_text_layout(std::string_view text, float size, std::int32_t weight,
                                                     bool italic, std::string_view family);

}  // namespace orv_toolkit_xaml_sys::shim
