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
// Memory stays linear as well: a result that would hold more than 4 bytes of
// text, 1 run or 16 bytes of link targets (over all runs) per input byte,
// plus 4 KiB, 1024 runs and 64 KiB, is given up for the text as written, with
// no runs. Only hostile input comes near: links that go on after their ")"
// while their text closed later repeat that text, quadratically when nested.
StyledText parse_markdown(std::string_view text, const FontSpec& base_font);

}  // namespace orv_spec::markdown
