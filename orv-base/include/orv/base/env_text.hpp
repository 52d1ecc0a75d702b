#pragma once
// Settings that come from the environment are text: a variable whose value
// is not valid UTF-8 counts as unset, so no reader has to repair it.

#include <optional>
#include <string>

namespace orv {

// The variable's value when it is set and valid UTF-8.
std::optional<std::string> env_text(const char* name);

}  // namespace orv
