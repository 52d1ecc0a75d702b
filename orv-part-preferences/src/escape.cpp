/*
 * Keeps raw "=" and line breaks out of keys and values, so parse_store can split the file at line
 * feeds and at each line's first "=" before it unescapes the pieces.
 */
#include "orv/preferences/store.hpp"

namespace orv_part_preferences {

std::string prefs_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '=': out += "\\e"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string prefs_unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps past the backslash, so an escaped backslash can't begin another escape: \\e gives \e,
    // not \=.
    if (++i == text.size()) break;  // a trailing backslash is dropped
    switch (text[i]) {
      case 'e': out += '='; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: out += text[i];  // "\\" and unknown escapes alike
    }
  }
  return out;
}

}  // namespace orv_part_preferences
