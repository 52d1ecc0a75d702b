#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "orv/spec/image/image_format.hpp"

namespace {

// Headers come from files and the network: whatever follows a signature,
// reading the size stays inside the bytes (the sanitizer build checks that)
// and never answers a size the checked form would let a decoder allocate
// beyond the pixel limit.
RC_GTEST_PROP(ImageHeader, AnyBytesAfterASignatureAreReadSafely, ()) {
  using namespace std::string_view_literals;
  static const std::string_view kSignatures[] = {
      "\x89PNG\r\n\x1A\n"sv, "\xFF\xD8\xFF"sv, "GIF89a"sv, "BM"sv, "RIFF\0\0\0\0WEBPVP8"sv, "II*\0"sv, ""sv};
  auto signature = *rc::gen::elementOf(std::vector<std::string_view>(std::begin(kSignatures), std::end(kSignatures)));
  auto tail = *rc::gen::container<std::vector<std::uint8_t>>(rc::gen::inRange(0, 256));
  std::vector<std::uint8_t> bytes(signature.begin(), signature.end());
  bytes.insert(bytes.end(), tail.begin(), tail.end());

  orv_spec::image_format(bytes);
  orv_spec::image_header_size(bytes);
  if (auto size = orv_spec::checked_image_size(bytes)) {
    RC_ASSERT(std::uint64_t{size->width} * size->height <= orv_spec::kMaxImagePixels);
    RC_ASSERT(size->width <= orv_spec::kMaxImageSide && size->height <= orv_spec::kMaxImageSide);
    RC_ASSERT(size->width > 0u);
  }
}

}  // namespace
