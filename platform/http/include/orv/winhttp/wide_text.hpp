#pragma once
// Texts cross the platform interface as UTF-16: conversions both ways, with
// invalid input (unpaired surrogates, broken UTF-8) replaced by U+FFFD.

#include <string>
#include <string_view>

namespace orv_winhttp {

std::u16string to_wide(std::string_view text);
std::string from_wide(std::u16string_view text);

}  // namespace orv_winhttp
