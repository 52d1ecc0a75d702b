#pragma once
// A string as the shell holds it. The shell keeps text in UTF-16, so what
// it shows (menu items, jump list tasks, share titles) is converted on the
// way in: bytes that are not UTF-8 become replacement characters, one each.
// Valid text, the common case, is only scanned.

#include <string>

#include "orv/base/utf8.hpp"

namespace platform_os {

inline void hold_as_platform_string(std::string& text) {
  if (!orv::utf8::is_valid(text)) text = orv::utf8::sanitize(text);
}

}  // namespace platform_os
