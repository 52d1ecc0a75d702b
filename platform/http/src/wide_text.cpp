/*
 * Converts between UTF-8 and UTF-16, splitting code points past U+FFFF into surrogate pairs and
 * joining them again on the way back.
 */
#include "orv/winhttp/wide_text.hpp"

#include "orv/base/utf8.hpp"

namespace orv_winhttp {

std::u16string to_wide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    // Moves `pos` on, as the loop has no step of its own.
    const char32_t c = orv::utf8::decode(text, pos);
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string from_wide(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // The low half is used up; read again, it would count as unpaired and add a replacement
      // character.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = orv::utf8::kReplacement;
    }
    orv::utf8::append(out, c);
  }
  return out;
}

}  // namespace orv_winhttp
