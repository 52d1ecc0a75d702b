#pragma once
// The Unicode facts the expression language needs, from ICU: full case
// mappings, the Uppercase property and White_Space. Locale-free throughout.

#include <string>
#include <string_view>

namespace orv_piece_map::expression::unicode {

// Full case mappings of the root locale (one character may become several;
// lowercasing applies the final-sigma rule).
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

bool is_white_space(char32_t c);
bool is_uppercase(char32_t c);
// The first character of the full lowercase mapping of `c`.
char32_t lower_first(char32_t c);

// `text` without White_Space at either end.
std::string_view trim(std::string_view text);

std::u32string code_points(std::string_view text);
std::string from_code_points(std::u32string_view cps);

}  // namespace orv_piece_map::expression::unicode
