#include "orv/script_protocol/text.hpp"

#include "orv/base/utf8.hpp"

namespace orv_script_protocol {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The length of the white-space character that ends `text`, or 0.
std::size_t trailing_white_space(std::string_view text) {
  // A character is at most four bytes; try the shortest tail that decodes.
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    const std::size_t start = text.size() - length;
    const auto lead = static_cast<unsigned char>(text[start]);
    if ((lead & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    std::size_t pos = start;
    const char32_t c = orv::utf8::decode(text, pos);
    return pos == text.size() && c != orv::utf8::kReplacement && is_white_space(c) ? length : 0;
  }
  return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    std::size_t pos = 0;
    const char32_t c = orv::utf8::decode(text, pos);
    if (c == orv::utf8::kReplacement || !is_white_space(c)) break;
    text.remove_prefix(pos);
  }
  while (const std::size_t length = trailing_white_space(text)) text.remove_suffix(length);
  return text;
}

}  // namespace orv_script_protocol
