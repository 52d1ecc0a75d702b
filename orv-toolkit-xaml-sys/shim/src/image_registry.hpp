#pragma once
// The process-wide registry of images: the backend stores a picture's bytes
// once under a key of its choosing, or has a drawing rendered under one, and
// image elements, the canvas and re-encoding refer to it by that key. UI
// thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "orv/ui/bitmap.hpp"

namespace orv_toolkit_xaml_sys::shim {

// Encoded bytes as the backend gave them, or the pixels of a rendered
// drawing: those are drawn as they are and encoded only when bytes are asked
// for, since a render is mostly drawn and seldom read back.
struct RegisteredImage {
  std::vector<std::uint8_t> bytes;
  orv_ui::BitmapRef rendered;
};
using ImageRegistry = std::map<std::uint64_t, RegisteredImage>;

ImageRegistry& orv_xaml_image_registry();

// 1 when stored (a copy, replacing what the key held), 0 for no bytes.
std::int32_t register_image(std::uint64_t key, const std::uint8_t* data, std::int32_t length);
// Stores a rendered drawing's pixels under the key, replacing what it held.
void register_rendered_image(std::uint64_t key, orv_ui::Bitmap pixels);
void unregister_image(std::uint64_t key);
// The picture's encoded bytes: a rendered one is encoded on the first ask.
// Throws the platform error when it cannot be encoded.
const std::vector<std::uint8_t>& encoded_bytes(RegisteredImage& image);
// The key's picture as a PNG no larger than width x height (0 in either:
// the natural size), in a malloc'ed buffer; null when absent or undecodable.
std::uint8_t* encode_registered_image(std::uint64_t key, std::int32_t width, std::int32_t height,
                                      std::int32_t* out_length);

void clear_image_registry();

}  // namespace orv_toolkit_xaml_sys::shim
