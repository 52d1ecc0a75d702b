#pragma once
// Whole-document reading: exactly one JSON value, nothing but whitespace
// after it.

#include <expected>
#include <string_view>

#include "orv/json/error.hpp"
#include "orv/json/value.hpp"

namespace orv_json {

// Strings must be valid UTF-8; an invalid byte sequence is an error.
std::expected<Value, Error> parse(std::string_view text);

// For fetched text of unknown quality: invalid UTF-8 sequences are replaced
// by U+FFFD before reading, so only the JSON itself can fail.
std::expected<Value, Error> parse_lossy(std::string_view bytes);

}  // namespace orv_json
