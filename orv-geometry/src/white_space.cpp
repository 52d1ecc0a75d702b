#include "white_space.hpp"

#include "orv/base/utf8.hpp"

namespace orv_geometry::detail {

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 ||
         cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(orv::utf8::decode(text, next))) break;
    begin = next;
  }
  std::size_t end = begin;  // one past the last non-space code point
  for (std::size_t pos = begin; pos < text.size();) {
    if (!is_white_space(orv::utf8::decode(text, pos))) end = pos;
  }
  return text.substr(begin, end - begin);
}

}  // namespace orv_geometry::detail
