#pragma once
// Inline markdown of labels: bold, italic, strikethrough, code and links over
// plain text. No block syntax: line breaks and every other character pass
// through unchanged.

#include <string_view>

#include "orv/spec/styled_text.hpp"

namespace orv_spec::markdown {

// The text with markup removed and escapes resolved, and one run per styled
// stretch (no paragraph formats). Never fails. Time grows linearly with the
// number of unclosed markers and nesting never deepens the call stack. Each
// run of a link carries the target; all runs together carry at most 16
// bytes of targets per input byte (and 64 KiB at least), and runs past that
// are not links, so memory stays linear too.
StyledText parse_markdown(std::string_view text, const FontSpec& base_font);

}  // namespace orv_spec::markdown
