#pragma once
// Small text helpers shared by the cookie and authentication readers, which
// trim Unicode white space and fold ASCII letters only.

#include <string>
#include <string_view>

#include "orv/base/ascii.hpp"
#include "orv/base/utf8.hpp"

namespace orv_part_http::client::text {

// Removes leading and trailing code points with the White_Space property.
inline std::string_view trim(std::string_view text) { return orv::utf8::trim_white_space(text); }
// Position of the first White_Space code point, or npos.
std::size_t find_white_space(std::string_view text);

// A token character of HTTP fields: letters, digits and "!#$%&'*+-.^_`|~".
inline bool is_token_char(char c) {
  constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kTokenMarks.find(c) != std::string_view::npos;
}

inline std::string ascii_lower(std::string_view text) { return orv::ascii::lowered(text); }
std::string ascii_upper(std::string_view text);

}  // namespace orv_part_http::client::text
