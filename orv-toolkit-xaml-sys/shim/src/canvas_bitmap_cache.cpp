#include "canvas_bitmap_cache.hpp"

#include <map>

#include "image_registry.hpp"
#include "pixel_codecs.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

std::map<std::uint64_t, std::shared_ptr<cairo_surface_t>>& cache() {
  static std::map<std::uint64_t, std::shared_ptr<cairo_surface_t>> bitmaps;
  return bitmaps;
}

// A surface that owns the pixels it draws from.
std::shared_ptr<cairo_surface_t> surface_of(DecodedImage image) {
  auto* pixels = new DecodedImage(std::move(image));
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels->pixels.data(), CAIRO_FORMAT_ARGB32,
                                                                 pixels->width, pixels->height, pixels->stride);
  static const cairo_user_data_key_t owner{};
  if (cairo_surface_set_user_data(surface, &owner, pixels, [](void* p) { delete static_cast<DecodedImage*>(p); }))
    delete pixels;  // a surface in error keeps nothing and draws nothing
  return std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
}

}  // namespace

std::shared_ptr<cairo_surface_t> canvas_bitmap_for_key(std::uint64_t key) {
  const ImageRegistry& registry = orv_xaml_image_registry();
  auto bytes = registry.find(key);
  if (bytes == registry.end()) return nullptr;
  auto& slot = cache()[key];
  if (!slot) slot = surface_of(decode_image_pixels(bytes->second, 0, 0));
  return slot;
}

void forget_canvas_bitmap(std::uint64_t key) { cache().erase(key); }
void clear_canvas_bitmap_cache() { cache().clear(); }

}  // namespace orv_toolkit_xaml_sys::shim
