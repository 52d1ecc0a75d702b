/*
 * Converts text between UTF-16 and UTF-8 and takes in strings given as pointer and length. Neither
 * conversion can fail: whatever does not decode becomes U+FFFD, so ill-formed text does not
 * survive a round trip.
 */
#include "handles.hpp"

namespace orv_winhttp_module {

std::string to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate counts only with a low one right behind it: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. The extra step of i passes over the second half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t c = 0xFFFD;
    std::size_t n = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0 || (b & 0xF8) == 0xF0) {
      n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
      // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
      // four. E2 82 AC starts from 2 and grows to 0x82, then 0x20AC.
      char32_t value = b & (0x7F >> n);
      bool valid = i + n <= text.size();
      for (std::size_t k = 1; valid && k < n; ++k) {
        const auto cont = static_cast<unsigned char>(text[i + k]);
        valid = (cont & 0xC0) == 0x80;
        value = (value << 6) | (cont & 0x3F);
      }
      // The least value each length may carry, indexed by n. C0 80 decodes to 0, below 0x80, and
      // is refused as overlong.
      static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
      if (valid && value >= kMinimum[n] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
        c = value;
      } else {
        // Only the lead byte is given up and the bytes after it are looked at afresh, so E2 41
        // yields U+FFFD and then "A".
        n = 1;
      }
    }
    i += n;
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::u16string wide_text(const WCHAR* text, DWORD length) {
  if (!text) return {};
  // A length of all ones means the text ends at its NUL; any other is taken as it stands, so 0
  // gives an empty string and embedded NULs are kept.
  if (length != static_cast<DWORD>(-1)) return std::u16string(text, length);
  return std::u16string(text);
}

}  // namespace orv_winhttp_module
