#pragma once

#include <expected>
#include <string_view>

#include "messages.hpp"
#include "orv/json/reader.hpp"

namespace orv_script_protocol {

// Reads the value at the reader that is not of the wanted form and returns
// the invalid-type error naming it, positioned after it; a value that is not
// even well-formed reports its syntax error instead.
inline std::unexpected<orv_json::Error> unexpected_value(orv_json::Reader& reader,
                                                         std::string_view expected) {
  auto value = reader.read_value();
  if (!value) return std::unexpected(std::move(value.error()));
  return std::unexpected(reader.error(messages::invalid_type(*value, expected)));
}

}  // namespace orv_script_protocol
