#pragma once

#include <string>

namespace orv_json {

// A reading or writing failure. `message` is the display text; errors of the
// text reader end in " at line L column C".
struct Error {
  std::string message;
  friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace orv_json
