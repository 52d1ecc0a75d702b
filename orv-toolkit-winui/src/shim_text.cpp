/*
 * Converts text and numbers between C++ values and the C strings and 32-bit integers the shim
 * uses.
 */
#include "orv/toolkit_winui/shim_text.hpp"

#include <cmath>
#include <limits>

#include "orv/base/utf8.hpp"

namespace orv_toolkit_winui {

// A C string ends at its first NUL, so NULs are dropped rather than letting them cut off the rest.
std::string to_shim_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\0') out.push_back(c);
  return out;
}

std::string from_shim_text(const char* text) {
  return text == nullptr ? std::string() : orv::utf8::sanitize(text);
}

std::string from_shim_bytes(const char* bytes, std::size_t length) {
  return bytes == nullptr ? std::string() : orv::utf8::sanitize(std::string_view(bytes, length));
}

std::string join_lines(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += items[i];
  }
  return out;
}

// A separator inside an item becomes a space, so the item count survives: "a|b" and "c" joined by
// '|' give "a b|c".
std::string join_items(const std::vector<std::string>& items, char separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(separator);
    for (char c : items[i])
      out.push_back(c == separator || (separator == '\n' && c == '\r') ? ' ' : c);
  }
  return out;
}

// An absent half becomes an empty line, keeping two lines per pair.
std::string join_pairs(
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>& pairs) {
  std::vector<std::string> flat;
  flat.reserve(pairs.size() * 2);
  for (const auto& [first, second] : pairs) {
    flat.push_back(first.value_or(""));
    flat.push_back(second.value_or(""));
  }
  return join_lines(flat);
}

// Clamps to the 32-bit range, turns NaN into 0 and truncates: 2.9 becomes 2, so callers wanting
// the nearest integer round first.
std::int32_t to_shim_int(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (value <= kMin) return std::numeric_limits<std::int32_t>::min();
  if (value >= kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace orv_toolkit_winui
