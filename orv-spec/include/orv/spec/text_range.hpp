#pragma once
// Character and byte ranges over texts: clamping a selection and validating
// the byte ranges of styled runs before they reach the backend.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "orv/spec/styled_text.hpp"

namespace orv_spec {

// Both ends clamped to the text's character count, then ordered.
std::pair<std::uint64_t, std::uint64_t> clamp_char_range(std::uint64_t start, std::uint64_t end,
                                                          std::string_view text);

// The first problem with the runs' byte ranges, or nothing when they are
// ascending, non-overlapping, inside the text and on character boundaries.
std::optional<std::string> check_text_runs(std::string_view text, std::span<const StyledRun> runs);

}  // namespace orv_spec
