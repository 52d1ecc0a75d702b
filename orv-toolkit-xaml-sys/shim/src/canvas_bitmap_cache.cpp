#include "canvas_bitmap_cache.hpp"

#include <map>
#include <span>

#include "image_registry.hpp"
#include "orv/base/log.hpp"
#include "orv/xaml_sys/entry_guard.hpp"
#include "pixel_codecs.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

std::map<std::uint64_t, std::shared_ptr<cairo_surface_t>>& cache() {
  static std::map<std::uint64_t, std::shared_ptr<cairo_surface_t>> bitmaps;
  return bitmaps;
}

// A surface that draws from pixels it shares, read only.
std::shared_ptr<cairo_surface_t> surface_over(orv_ui::BitmapRef shared) {
  auto* pixels = new orv_ui::BitmapRef(std::move(shared));
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>((*pixels)->pixels.data()), CAIRO_FORMAT_ARGB32, (*pixels)->width,
      (*pixels)->height, (*pixels)->stride);
  static const cairo_user_data_key_t owner{};
  if (cairo_surface_set_user_data(surface, &owner, pixels, [](void* p) { delete static_cast<orv_ui::BitmapRef*>(p); }))
    delete pixels;  // a surface in error keeps nothing and draws nothing
  return std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
}

// The picture, or null when the bytes are none: a canvas is drawn while its
// window paints, which one bad picture must not stop.
std::shared_ptr<cairo_surface_t> decoded_surface(std::uint64_t key, std::span<const std::uint8_t> bytes) {
  try {
    return surface_over(std::make_shared<const orv_ui::Bitmap>(decode_image_pixels(bytes, 0, 0)));
  } catch (const entry_guard::PlatformError& error) {
    ORV_LOG(orv::log::warn, "orv_toolkit_xaml_sys::shim", "canvas image {} is not drawn: {}", key, error.what());
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<cairo_surface_t> canvas_bitmap_for_key(std::uint64_t key) {
  const ImageRegistry& registry = orv_xaml_image_registry();
  auto image = registry.find(key);
  if (image == registry.end()) return nullptr;
  // A failed decode is kept as null too, so it is not tried again each frame.
  auto [slot, added] = cache().try_emplace(key);
  if (added)
    slot->second = image->second.rendered ? surface_over(image->second.rendered)
                                          : decoded_surface(key, image->second.bytes);
  return slot->second;
}

void forget_canvas_bitmap(std::uint64_t key) { cache().erase(key); }
void clear_canvas_bitmap_cache() { cache().clear(); }

}  // namespace orv_toolkit_xaml_sys::shim
