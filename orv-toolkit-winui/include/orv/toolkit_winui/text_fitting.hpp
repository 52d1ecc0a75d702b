#pragma once
// Shortening a single-line label's text to its width with an ellipsis: a
// bisection over the number of characters kept, each candidate measured by
// the label's own native text layout.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "orv_xaml.h"

namespace orv_toolkit_winui {

// Which end keeps its characters: End keeps the beginning, Start the end,
// Middle (and any other value) both around the ellipsis.
enum class TruncationMode : std::uint8_t { End = 0, Start = 1, Middle = 2 };

// The candidate keeping `kept` of the decoded characters, with U+2026.
std::string truncation_candidate(const std::vector<char32_t>& characters, std::uint8_t mode,
                                 std::size_t kept, std::size_t reserve);

// The text itself when it fits `max_width`, else the candidate with the most
// characters that does (the ellipsis alone when none does). `measure`
// answers a text's width.
std::string fit_text(std::string_view text, std::uint8_t mode, double max_width,
                     const std::function<double(std::string_view)>& measure);
// Measured as `label` lays text out.
std::string fit_text(std::string_view text, std::uint8_t mode, double max_width,
                     ElementHandle* label);

}  // namespace orv_toolkit_winui
