/*
 * Finds white space by code point and changes the case of ASCII letters alone.
 */
#include "text.hpp"

#include "orv/base/utf8.hpp"

namespace orv_part_http::client::text {

std::size_t find_white_space(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    // decode moves pos past the code point, so its first byte's offset is kept for the result.
    const std::size_t start = pos;
    if (orv::utf8::is_white_space(orv::utf8::decode(text, pos))) return start;
  }
  return std::string_view::npos;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace orv_part_http::client::text
