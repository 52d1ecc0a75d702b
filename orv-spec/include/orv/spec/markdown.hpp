#pragma once
// Inline markdown of labels: bold, italic, strikethrough, code and links over
// plain text. No block syntax: line breaks and every other character pass
// through unchanged.

#include <string_view>

#include "orv/spec/styled_text.hpp"

namespace orv_spec::markdown {

// The text with markup removed and escapes resolved, and one run per styled
// stretch (no paragraph formats). Never fails. Time grows linearly with the
// number of unclosed markers and nesting never deepens the call stack.
StyledText parse_markdown(std::string_view text, const FontSpec& base_font);

}  // namespace orv_spec::markdown
