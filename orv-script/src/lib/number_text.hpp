#pragma once
// Numbers as step messages show them.

#include <string>

namespace orv_script {

// The shortest decimal that reads back as the same double, without an
// exponent and without a trailing ".0" ("3", "0.25", "1e21" as
// "1000000000000000000000"); "inf", "-inf" and "nan" as such.
std::string plain_number(double value);

}  // namespace orv_script
