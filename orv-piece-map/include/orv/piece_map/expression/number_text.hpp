#pragma once
// The expression language's text for a number: exact integers below 1e21,
// shortest round-trip decimals between 1e-6 and 1e21, exponent form outside.

#include <string>

namespace orv_piece_map::expression {

std::string number_to_string(double x);

}  // namespace orv_piece_map::expression
