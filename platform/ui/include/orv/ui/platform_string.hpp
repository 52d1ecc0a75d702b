#pragma once
// A string as the platform holds it. The platform keeps text in UTF-16, so
// every string it takes is converted on the way in: bytes that are not UTF-8
// become replacement characters, one each, and whatever it shows or reports
// afterwards is UTF-8. Valid text, the common case, is only scanned.

#include <string>

#include "orv/base/utf8.hpp"

namespace orv_ui {

inline void hold_as_platform_string(std::string& text) {
  if (!orv::utf8::is_valid(text)) text = orv::utf8::sanitize(text);
}

}  // namespace orv_ui
