#pragma once

#include <string>
#include <string_view>

namespace orv_spec {

// What follows the first "://", or the whole text when it has none.
std::string strip_url_scheme(std::string_view text);

}  // namespace orv_spec
