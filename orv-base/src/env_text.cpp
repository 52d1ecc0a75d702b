#include "orv/base/env_text.hpp"

#include <cstdlib>

#include "orv/base/utf8.hpp"

namespace orv {

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !orv::utf8::is_valid(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace orv
