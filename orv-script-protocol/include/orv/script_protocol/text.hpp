#pragma once

#include <string_view>

namespace orv_script_protocol {

// `text` without the Unicode White_Space characters at either end (so a CR
// before a line's LF, indentation and no-break spaces do not matter). Invalid
// UTF-8 is not white space and stays.
std::string_view trim_white_space(std::string_view text);

}  // namespace orv_script_protocol
