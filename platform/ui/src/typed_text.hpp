#pragma once
// The rules a text box holds its text by, whichever way the text came in.

#include <cstddef>
#include <string>
#include <string_view>

namespace orv_ui {

// The byte offset of the first line break that text layout honours (CR,
// LF, U+2028 or U+2029), or npos: a paste into a single-line box keeps only
// what comes before it, so it lays out no second line below the box's edge.
std::size_t first_line_break(std::string_view text);

// Whether a keyboard may put the character in: no control character and no
// DEL, as typing it would only hide it in the text.
constexpr bool typeable(char32_t cp) { return cp >= 0x20 && cp != 0x7F; }

// Drops from UTF-8 `text` what typing could not put in; with
// `keep_returns` (a multi-line box, where Enter types one) carriage
// returns stay.
void drop_untypeable(std::string& text, bool keep_returns);

}  // namespace orv_ui
