#pragma once
// White space in the Unicode sense (the White_Space property), which the
// markup reader collapses and the text readers trim.

#include <cstddef>
#include <string_view>

#include "orv/base/utf8.hpp"

namespace orv_spec {

constexpr bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

inline bool starts_with_unicode_space(std::string_view text, std::size_t pos) {
  return is_unicode_space(orv::utf8::decode(text, pos));
}

// Position after the white space that starts at `pos`.
inline std::size_t skip_unicode_space(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!is_unicode_space(orv::utf8::decode(text, next))) break;
    pos = next;
  }
  return pos;
}

inline std::string_view trim_unicode_space(std::string_view text) {
  const std::size_t start = skip_unicode_space(text, 0);
  std::size_t end = text.size();
  // Walk back over whole characters: find the start of each trailing one.
  while (end > start) {
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    std::size_t probe = begin;
    if (!is_unicode_space(orv::utf8::decode(text, probe)) || probe != end) break;
    end = begin;
  }
  return text.substr(start, end - start);
}

}  // namespace orv_spec
