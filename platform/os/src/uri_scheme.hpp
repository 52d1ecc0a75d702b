#pragma once
// Whether a text begins with a URI scheme (RFC 3986): a letter, then
// letters, digits, "+", "-" or ".", then a colon. What the shell hands to
// other programs must, so that none of it can read as an option.

#include <algorithm>
#include <string_view>

namespace platform_os {

inline bool has_uri_scheme(std::string_view text) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !letter(text[0])) return false;
  return std::ranges::all_of(text.substr(0, colon), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

}  // namespace platform_os
