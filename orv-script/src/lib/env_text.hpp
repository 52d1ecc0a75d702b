#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "orv/base/utf8.hpp"

namespace orv_script {

// An environment variable's value; one that is not valid UTF-8 counts as unset.
inline std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !orv::utf8::is_valid(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace orv_script
