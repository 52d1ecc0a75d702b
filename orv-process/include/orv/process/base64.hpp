#pragma once
// Base64 with the standard alphabet of RFC 4648 and "=" padding, no line
// breaks. Used for Basic credentials and PNG snapshots.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_process {

std::string base64_encode(std::span<const std::uint8_t> bytes);
inline std::string base64_encode(std::string_view text) {
  return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Strict decoding: space, tab, CR and LF are skipped anywhere; padding is
// optional but, when present, must complete the last group; no data may
// follow a pad; "-", "_" and non-ASCII bytes are refused. Unused low bits of
// the last character are ignored. None when the text is refused.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace orv_process
