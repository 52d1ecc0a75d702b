#pragma once
// Memory sizes: a byte count given as a JSON integer or as a text with a
// decimal or binary unit ("500MB", "1.5KiB"). The arithmetic is exact: a text
// that does not name a whole number of bytes within 64 bits is refused, never
// rounded.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "orv/json/value.hpp"

namespace orv_script_protocol {

// The byte count of a text such as "500 mb" or "512MiB"; none when the text
// is not one.
std::optional<std::uint64_t> parse_memory_size(std::string_view text);

// A field value: a non-negative integer, or a text read by parse_memory_size.
std::expected<std::uint64_t, std::string> read_memory_size(const orv_json::Value& value);

}  // namespace orv_script_protocol
