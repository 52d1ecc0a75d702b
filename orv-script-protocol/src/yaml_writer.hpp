#pragma once
// Writes a value of the JSON model as one block-style YAML document.

#include <optional>
#include <string>

#include "orv/json/value.hpp"

namespace orv_script_protocol::yaml {

// The YAML text of `value`, or none when a text in it is not UTF-8.
std::optional<std::string> write(const orv_json::Value& value);

// True when a plain scalar with this text would be read back by some YAML
// version as something other than this text: null, a boolean, a number, a
// date, a merge key. Such texts are quoted.
bool plain_reads_as_non_text(std::string_view text);

}  // namespace orv_script_protocol::yaml
