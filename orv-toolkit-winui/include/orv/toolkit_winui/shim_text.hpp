#pragma once
// Texts and numbers as they cross the shim: NUL-terminated UTF-8 copies on
// the way in, repaired UTF-8 on the way out, and 64-bit floats narrowed to
// the 32-bit integers the shim takes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv_toolkit_winui {

// The text with every NUL byte removed (the pieces around it joined), so
// that the shim's C string holds all of it; pass `.c_str()`.
std::string to_shim_text(std::string_view text);

// A text the shim handed over: null reads as empty, invalid UTF-8 is
// replaced by U+FFFD.
std::string from_shim_text(const char* text);
std::string from_shim_bytes(const char* bytes, std::size_t length);

// Items joined by line feeds, none after the last.
std::string join_lines(const std::vector<std::string>& items);
// Items joined by `separator` (a line feed or U+001F), none after the last.
// A separator inside an item becomes a space, and for line feeds so does a
// carriage return, so that one item never reads as two and every later
// entry keeps its index.
std::string join_items(const std::vector<std::string>& items, char separator);
// Each pair flattened in order (an absent text counts as empty), then
// joined as join_lines does.
std::string join_pairs(
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>& pairs);

// Clamped to the 32-bit range with the fraction dropped; NaN gives 0.
std::int32_t to_shim_int(double value);

}  // namespace orv_toolkit_winui
