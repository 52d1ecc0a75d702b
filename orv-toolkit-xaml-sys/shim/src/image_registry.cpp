/*
 * Keeps pictures in one map under caller-chosen keys, an entry holding either encoded bytes or
 * rendered pixels, and turns an entry into PNG bytes when asked. Storing, removing or clearing
 * entries here also drops the matching decoded pictures from the canvas bitmap cache, so the two
 * stay in step. The map has no lock, so calls must not overlap on different threads.
 */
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
  orv_xaml_image_registry().insert_or_assign(key, RegisteredImage{std::vector<std::uint8_t>(data, data + length), {}});
  // Canvases draw the new bytes from now on, not the picture decoded before.
  forget_canvas_bitmap(key);
  return 1;
}

void register_rendered_image(std::uint64_t key, orv_ui::Bitmap pixels) {
  orv_xaml_image_registry().insert_or_assign(
      key, RegisteredImage{{}, std::make_shared<const orv_ui::Bitmap>(std::move(pixels))});
  forget_canvas_bitmap(key);
}

const std::vector<std::uint8_t>& encoded_bytes(RegisteredImage& image) {
  // The PNG stays in the entry, so a second call returns it without encoding again. The returned
  // reference points into the entry and dies when that entry is erased.
  if (image.rendered && image.bytes.empty()) image.bytes = encode_png_bytes(*image.rendered);
  return image.bytes;
}

void unregister_image(std::uint64_t key) {
  orv_xaml_image_registry().erase(key);
  forget_canvas_bitmap(key);
}

std::uint8_t* encode_registered_image(std::uint64_t key, std::int32_t width, std::int32_t height,
                                      std::int32_t* out_length) {
  // Zeroed before anything can go wrong, so a null return leaves a length of 0.
  if (out_length) *out_length = 0;
  const ImageRegistry& registry = orv_xaml_image_registry();
  auto found = registry.find(key);
  if (found == registry.end()) return nullptr;
  const auto max_width = static_cast<std::uint32_t>(width), max_height = static_cast<std::uint32_t>(height);
  const RegisteredImage& image = found->second;
  std::vector<std::uint8_t> png =
      encode_png_bytes(image.rendered ? fit_image_pixels(*image.rendered, max_width, max_height)
                                      : decode_image_pixels(image.bytes, max_width, max_height));
  // The length goes out as a signed 32-bit number, so a PNG above 2147483647 bytes is refused.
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
