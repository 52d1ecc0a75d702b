#pragma once
// ASCII-only case folding, for the names that protocols and formats match
// without regard to case (schemes, header fields, tags, keywords). Only A-Z
// fold: every other byte, those of UTF-8 sequences included, stays as it is,
// whatever the process locale.

#include <algorithm>
#include <string>
#include <string_view>

namespace orv::ascii {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

constexpr bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace orv::ascii
