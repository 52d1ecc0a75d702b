/*
 * Formats names, values and counts into fixed wordings for reading errors. Offending values are
 * rendered by orv_json::describe, and elements_in_sequence and struct_variant build phrases that
 * callers pass on as the expected part of invalid_length.
 */
#include "messages.hpp"

#include <fmt/format.h>

#include "orv/json/describe.hpp"

namespace orv_script_protocol::messages {
namespace {

// Zero takes the plural, as in "0 elements in sequence".
std::string_view plural(std::size_t count) { return count == 1 ? "element" : "elements"; }

}  // namespace

std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }

std::string duplicate_field(std::string_view name) {
  return fmt::format("duplicate field `{}`", name);
}

std::string invalid_type(const orv_json::Value& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", orv_json::describe(value), expected);
}

std::string invalid_value(const orv_json::Value& value, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", orv_json::describe(value), expected);
}

// With elements_in_sequence(2) as `expected`, a length of 3 gives "invalid length 3, expected 2
// elements in sequence".
std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string unknown_variant(std::string_view given, std::span<const std::string_view> names) {
  std::string expected;
  // Just the count of two gets the "or" form; a single name still reads "one of `a`".
  if (names.size() == 2) {
    expected = fmt::format("`{}` or `{}`", names[0], names[1]);
  } else {
    expected = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) expected += ", ";
      fmt::format_to(std::back_inserter(expected), "`{}`", names[i]);
    }
  }
  return fmt::format("unknown variant `{}`, expected {}", given, expected);
}

std::string elements_in_sequence(std::size_t count) {
  return fmt::format("{} {} in sequence", count, plural(count));
}

std::string struct_variant(std::string_view kind, std::size_t fields) {
  return fmt::format("struct variant Step::{} with {} {}", kind, fields, plural(fields));
}

}  // namespace orv_script_protocol::messages
