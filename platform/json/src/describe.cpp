/*
 * Turns a JSON value into a short phrase giving its type and, for booleans, numbers and strings,
 * its content: 8 gives integer `8` and 8.0 gives floating point `8.0`, while arrays and objects
 * are named without their items.
 */
#include "orv/json/describe.hpp"

#include <cmath>

#include <fmt/format.h>

#include "orv/base/number.hpp"
#include "orv/json/writer.hpp"

namespace orv_json {

std::string describe(const Value& value) {
  switch (value.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return fmt::format("boolean `{}`", *value.as_bool());
    case Kind::Number:
      switch (*value.number_kind()) {
        case NumberKind::NonNegative: return fmt::format("integer `{}`", *value.as_u64());
        case NumberKind::Negative: return fmt::format("integer `{}`", *value.as_i64());
        case NumberKind::Float: {
          const double f = *value.as_double();
          // format_float takes finite values, so infinities and NaN go to another formatter.
          return fmt::format("floating point `{}`", std::isfinite(f)
                                                        ? format_float(f)
                                                        : orv::number::format_shortest(f));
        }
      }
      break;
    case Kind::String: {
      std::string text = "string ";
      // Writer adds the quotation marks and escapes, so a line break in the string shows as \n.
      Writer(text).string(*value.as_string());
      return text;
    }
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
  }
  return "null";
}

}  // namespace orv_json
