#pragma once
// Plain decimal text of a double: the fewest digits that read back to the
// same value, never an exponent (1e21 is written out in full, 1e-7 as
// 0.0000001). Texts that travel to native code and back use this form
// because their readers do not all accept exponents.

#include <string>

namespace orv_geometry {

// Appends the plain form; not-a-number is "NaN", the infinities "inf" and "-inf".
void append_plain_decimal(std::string& out, double value);
std::string plain_decimal(double value);

}  // namespace orv_geometry
