#pragma once

#include "orv/base/utf8.hpp"

namespace orv_script_protocol {

// Request lines and values are read without the Unicode White_Space
// characters at either end (so a CR before a line's LF, indentation and
// no-break spaces do not matter). Invalid UTF-8 is not white space and stays.
using orv::utf8::trim_white_space;

}  // namespace orv_script_protocol
