#pragma once
// The canvas entries: drawing-command lists rendered off screen into the
// image registry.

#include <cstdint>

namespace orv_toolkit_xaml_sys::shim {

// 0 stored under `key` as PNG; throws (the entry answers 1) for a side
// outside 1 to 16384, a negative count or a failed render.
std::int32_t render_canvas_bitmap(std::uint64_t key, const double* commands, std::int32_t count, const char* texts,
                                  std::int32_t width, std::int32_t height, double scale);

}  // namespace orv_toolkit_xaml_sys::shim
