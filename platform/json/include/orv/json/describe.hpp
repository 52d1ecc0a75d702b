#pragma once
// How a record reader names a value it did not expect, inside messages such
// as "invalid type: {}, expected a string".

#include <string>

#include "orv/json/value.hpp"

namespace orv_json {

// "null", "boolean `true`", "integer `5`" (either sign), "floating point `2.0`",
// "string \"a\\\"b\"" (quoted, with the writer's escapes), "sequence", "map".
std::string describe(const Value& value);

}  // namespace orv_json
