#pragma once
// The last step of the markup reader: merge touching runs of equal look, drop
// runs that look like plain text, and clamp every range onto the text.

#include "orv/spec/styled_text.hpp"

namespace orv_spec {

void finish_styled_text(StyledText& styled, const RunStyle& default_style);

// Moves `offset` down to the start of the character it falls in.
std::size_t floor_char_boundary(std::string_view text, std::size_t offset);

}  // namespace orv_spec
