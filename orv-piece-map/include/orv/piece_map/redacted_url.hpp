#pragma once
// URLs as they may be shown and logged: tile and style addresses often
// carry credentials in their user info or an API key in the query.

#include <string>
#include <string_view>

namespace orv_piece_map {

// The URL without its user info, each query value replaced by "***":
// "https://u:p@host/a?key=K&n" reads "https://host/a?key=***&n".
std::string redacted_url(std::string_view url);

}  // namespace orv_piece_map
