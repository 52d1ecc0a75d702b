/*
 * Forwards both helpers to orv::utf8, so colour texts follow its definition of white space.
 */
#include "white_space.hpp"

#include "orv/base/utf8.hpp"

namespace orv_geometry::detail {

bool is_white_space(char32_t cp) { return orv::utf8::is_white_space(cp); }

std::string_view trim_white_space(std::string_view text) { return orv::utf8::trim_white_space(text); }

}  // namespace orv_geometry::detail
