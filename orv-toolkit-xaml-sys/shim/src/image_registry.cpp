#include "image_registry.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "canvas_bitmap_cache.hpp"
#include "pixel_codecs.hpp"

namespace orv_toolkit_xaml_sys::shim {

ImageRegistry& orv_xaml_image_registry() {
  static ImageRegistry registry;
  return registry;
}

std::int32_t register_image(std::uint64_t key, const std::uint8_t* data, std::int32_t length) {
  if (!data || length < 1) return 0;
  orv_xaml_image_registry().insert_or_assign(key, std::vector<std::uint8_t>(data, data + length));
  // Canvases draw the new bytes from now on, not the picture decoded before.
  forget_canvas_bitmap(key);
  return 1;
}

void unregister_image(std::uint64_t key) {
  orv_xaml_image_registry().erase(key);
  forget_canvas_bitmap(key);
}

std::uint8_t* encode_registered_image(std::uint64_t key, std::int32_t width, std::int32_t height,
                                      std::int32_t* out_length) {
  if (out_length) *out_length = 0;
  const ImageRegistry& registry = orv_xaml_image_registry();
  auto found = registry.find(key);
  if (found == registry.end()) return nullptr;
  std::vector<std::uint8_t> png = encode_png_bytes(decode_image_pixels(
      found->second, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)));
  if (png.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) return nullptr;
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(png.size()));
  if (!buffer) return nullptr;
  std::memcpy(buffer, png.data(), png.size());
  if (out_length) *out_length = static_cast<std::int32_t>(png.size());
  return buffer;
}

void clear_image_registry() {
  orv_xaml_image_registry().clear();
  clear_canvas_bitmap_cache();
}

}  // namespace orv_toolkit_xaml_sys::shim
