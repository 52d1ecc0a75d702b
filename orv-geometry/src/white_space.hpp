#pragma once
// Unicode White_Space, for the colour texts that users and environment
// variables supply.

#include <string_view>

namespace orv_geometry::detail {

bool is_white_space(char32_t cp);
// The text without white space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace orv_geometry::detail
