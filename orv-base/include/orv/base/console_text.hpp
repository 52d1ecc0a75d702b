#pragma once
// Outside text (URLs, typed text, values from the environment) made safe to
// print on a terminal: a line feed or an escape byte in it would forge a
// line or drive the terminal. Control bytes are written as "\n", "\r", "\t"
// or "\u{1b}", and so are the UTF-8 control characters U+0080 to U+009F
// (U+009B is a CSI to some terminals); everything else is kept as it is.

#include <string>
#include <string_view>

namespace orv::console {

void append_escaped(std::string& out, std::string_view text);
std::string escaped(std::string_view text);

// The text in double quotes, as a message names a value: escaped as above,
// and a double quote or backslash in it escaped with a backslash too, so
// that the value's end is never in doubt.
std::string quoted(std::string_view text);

}  // namespace orv::console
