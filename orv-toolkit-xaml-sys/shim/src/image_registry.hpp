#pragma once
// The process-wide registry of encoded images: the backend stores a
// picture's bytes once under a key of its choosing, and image elements,
// the canvas and re-encoding refer to it by that key. UI thread only.

#include <cstdint>
#include <map>
#include <vector>

namespace orv_toolkit_xaml_sys::shim {

using ImageRegistry = std::map<std::uint64_t, std::vector<std::uint8_t>>;

ImageRegistry& orv_xaml_image_registry();

// 1 when stored (a copy, replacing what the key held), 0 for no bytes.
std::int32_t register_image(std::uint64_t key, const std::uint8_t* data, std::int32_t length);
void unregister_image(std::uint64_t key);
// The key's picture as a PNG no larger than width x height (0 in either:
// the natural size), in a malloc'ed buffer; null when absent or undecodable.
std::uint8_t* encode_registered_image(std::uint64_t key, std::int32_t width, std::int32_t height,
                                      std::int32_t* out_length);

void clear_image_registry();

}  // namespace orv_toolkit_xaml_sys::shim
