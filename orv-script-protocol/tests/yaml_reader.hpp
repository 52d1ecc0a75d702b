#pragma once
// Reads a YAML document back into the JSON model with libyaml's parser, as a
// reader of recorded scripts would: plain scalars resolved by the YAML 1.2
// core schema, keys read as texts.

#include <optional>
#include <string_view>

#include "orv/json/value.hpp"

namespace orv_script_protocol::testing {

// None when the text is no single document of that shape, or holds a number
// the model cannot hold.
std::optional<orv_json::Value> read_yaml(std::string_view text);

}  // namespace orv_script_protocol::testing
