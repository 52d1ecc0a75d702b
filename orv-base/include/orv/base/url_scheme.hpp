#pragma once
// Whether a launch argument names a URL rather than a file: the running
// instance and a second one forwarding to it must tell them apart alike.

#include <algorithm>
#include <string_view>

namespace orv {

// True when the text has a URL scheme: at least two characters before its
// first ":", each an ASCII letter, digit, "+", "-" or "." (so that a drive
// letter is none).
inline bool has_url_scheme(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  return std::ranges::all_of(text.substr(0, colon), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
  });
}

}  // namespace orv
