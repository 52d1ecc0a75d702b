/*
 * Chooses a decoder by the leading bytes alone and hands it the whole input and the limits.
 */
#include "orv/ui/image_decode.hpp"

#include <algorithm>
#include <array>

namespace orv_ui {
namespace {

// The length is checked first, so input too short for the signature, even empty, just does not
// match.
template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& signature,
                 std::size_t at = 0) {
  return bytes.size() >= at + N && std::equal(signature.begin(), signature.end(), bytes.begin() + std::ptrdiff_t(at));
}

}  // namespace

std::expected<Bitmap, UiError> decode_image(std::span<const std::uint8_t> bytes, ImageLimits limits) {
  if (starts_with(bytes, std::array<std::uint8_t, 3>{0xFF, 0xD8, 0xFF})) return decode_jpeg(bytes, limits);
  if (starts_with(bytes, std::array<std::uint8_t, 4>{'G', 'I', 'F', '8'})) return decode_gif(bytes, limits);
  if (starts_with(bytes, std::array<std::uint8_t, 2>{'B', 'M'})) return decode_bmp(bytes, limits);
  // RIFF is a container for other formats too, so the tag at byte 8 must match as well; a WAV file
  // goes on to the PNG reader.
  if (starts_with(bytes, std::array<std::uint8_t, 4>{'R', 'I', 'F', 'F'}) &&
      starts_with(bytes, std::array<std::uint8_t, 4>{'W', 'E', 'B', 'P'}, 8))
    return decode_webp(bytes, limits);
  // PNG last: its reader names what is wrong with anything else.
  return decode_png(bytes, limits);
}

}  // namespace orv_ui
