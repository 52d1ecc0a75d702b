#pragma once
// Text to number as "to-number" reads it: trimmed, "" is 0, exactly
// "Infinity"/"+Infinity"/"-Infinity", 0x hexadecimal integers, decimals.
// Every other text is NaN.

#include <string_view>

namespace orv_piece_map::expression {

double text_to_number(std::string_view text);

}  // namespace orv_piece_map::expression
