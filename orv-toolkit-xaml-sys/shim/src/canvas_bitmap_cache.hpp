#pragma once
// Registered images decoded once for drawing on canvases, by image key.
// A key keeps its picture until its bytes are registered again, replaced
// by a canvas render, or unregistered. UI thread.

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace orv_toolkit_xaml_sys::shim {

// The key's picture as a premultiplied surface; null when the registry
// has no bytes for it or its bytes do not decode.
std::shared_ptr<cairo_surface_t> canvas_bitmap_for_key(std::uint64_t key);
void forget_canvas_bitmap(std::uint64_t key);
void clear_canvas_bitmap_cache();

}  // namespace orv_toolkit_xaml_sys::shim
