#pragma once
// Lists that cross the native boundary inside one text: items are joined
// with U+001F, records with U+001E.

#include <string>
#include <string_view>
#include <vector>

namespace orv_spec {

inline constexpr std::string_view kUnitSeparator = "\x1f";
inline constexpr std::string_view kRecordSeparator = "\x1e";

// The pieces between U+001F characters, in order, empty pieces dropped. A
// missing text counts as empty.
std::vector<std::string> split_units(const char* text);
std::vector<std::string> split_units(std::string_view text);

}  // namespace orv_spec
