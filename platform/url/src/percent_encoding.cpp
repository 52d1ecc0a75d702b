/*
 * Escapes the bytes a URL component may not hold as they are, and decodes such escapes. Both
 * directions work byte by byte, so a UTF-8 character of two bytes becomes two escapes.
 */
#include "percent_encoding.hpp"

#include <fmt/format.h>

#include "orv/url/url.hpp"
#include "orv/base/hex.hpp"

namespace orv_url {
namespace detail {

// The sets build on each other, from query to path to userinfo. "%" is in none of them, so escapes
// already in the text are not encoded twice.
bool in_encode_set(unsigned char c, EncodeSet set) {
  const bool c0 = c < 0x20 || c > 0x7E;
  if (set == EncodeSet::c0_control) return c0;
  if (set == EncodeSet::fragment) return c0 || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
  const bool query = c0 || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
  if (set == EncodeSet::query) return query;
  if (set == EncodeSet::special_query) return query || c == '\'';
  const bool path = query || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
  if (set == EncodeSet::path) return path;
  return path || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' ||
         c == '\\' || c == ']' || c == '^' || c == '|';
}

void percent_encode_into(std::string& out, std::string_view text, EncodeSet set) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (in_encode_set(c, set)) {
      fmt::format_to(std::back_inserter(out), "%{:02X}", c);
    } else {
      out.push_back(ch);
    }
  }
}

}  // namespace detail

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two more bytes, so "%4" at the end is kept. Decoded output is not scanned
    // again: "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = orv::hex_digit_value(text[i + 1]);
      const int lo = orv::hex_digit_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace orv_url
