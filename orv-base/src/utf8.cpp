#include "orv/base/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace orv::utf8 {
namespace {

// Length of the valid sequence at `pos`, or 0 when it is not valid.
std::size_t valid_sequence_length(std::string_view text, std::size_t pos, char32_t* out) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    *out = lead;
    return 1;
  }
  std::size_t length;
  char32_t cp;
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *out = cp;
  return length;
}

// One unit per ASCII byte and `units_of(cp)` per other code point, the ASCII
// runs taken a word at a time.
template <class UnitsOf>
std::size_t count_decoded_units(std::string_view text, UnitsOf units_of) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t run = ascii_run_end(text, pos);
    units += run - pos;
    pos = run;
    if (pos < text.size()) units += units_of(decode(text, pos));
  }
  return units;
}

}  // namespace

std::size_t ascii_run_end(std::string_view text, std::size_t pos) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  for (std::uint64_t word; pos + sizeof word <= text.size(); pos += sizeof word) {
    std::memcpy(&word, text.data() + pos, sizeof word);
    if (word & kHighBits) break;
  }
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos;
}

std::optional<std::size_t> first_invalid(std::string_view text) {
  std::size_t pos = 0;
  char32_t cp;
  while ((pos = ascii_run_end(text, pos)) < text.size()) {
    const std::size_t length = valid_sequence_length(text, pos, &cp);
    if (length == 0) return pos;
    pos += length;
  }
  return std::nullopt;
}

char32_t decode(std::string_view text, std::size_t& pos) {
  char32_t cp;
  const std::size_t length = valid_sequence_length(text, pos, &cp);
  if (length == 0) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return cp;
}

void append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode(char32_t cp) {
  std::string out;
  append(out, cp);
  return out;
}

std::size_t count_code_points(std::string_view text) {
  return count_decoded_units(text, [](char32_t) { return 1; });
}

std::size_t utf16_length(std::string_view text) {
  return count_decoded_units(text, [](char32_t cp) { return cp >= 0x10000 ? 2 : 1; });
}

std::string sanitize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t run = ascii_run_end(text, pos);
    out.append(text, pos, run - pos);
    pos = run;
    if (pos < text.size()) append(out, decode(text, pos));
  }
  return out;
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 ||
         cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(decode(text, next))) break;
    begin = next;
  }
  std::size_t end = begin;  // one past the last code point that is not white space
  for (std::size_t pos = begin; pos < text.size();) {
    if (!is_white_space(decode(text, pos))) end = pos;
  }
  return text.substr(begin, end - begin);
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  bool gap = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    if (is_white_space(decode(text, at))) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out.append(text.substr(start, at - start));
  }
  return out;
}

}  // namespace orv::utf8
