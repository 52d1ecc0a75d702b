#pragma once
// The canvas entries: an element that draws the latest drawing-command
// list it was given, and lists rendered off screen into the image registry.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

// A focusable host around the drawing surface; its keys go to the callbacks.
ElementHandle* new_canvas(std::uint64_t ctx, OrvXamlKeyQuery handles_keys, OrvXamlKeyQuery captures_keyboard,
                          OrvXamlKeyCallback on_key);
// Replaces the canvas's list and redraws it; other elements are ignored.
void update_canvas(ElementHandle* canvas, const double* commands, std::int32_t count, const char* texts);

// 0 stored under `key` as PNG; throws (the entry answers 1) for a side
// outside 1 to 16384, more than 64,000,000 pixels, a negative count or a
// failed render.
std::int32_t render_canvas_bitmap(std::uint64_t key, const double* commands, std::int32_t count, const char* texts,
                                  std::int32_t width, std::int32_t height, double scale);

}  // namespace orv_toolkit_xaml_sys::shim
