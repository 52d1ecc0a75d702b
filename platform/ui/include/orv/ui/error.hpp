#pragma once
// The error value of platform calls: a result code in the platform's
// numbering and a message for people.

#include <cstdint>
#include <string>

namespace orv_ui {

struct UiError {
  std::int32_t code = 0;
  std::string message;
};

// Result codes of the calls the layer refuses.
inline constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057);
inline constexpr std::int32_t kInvalidOperation = static_cast<std::int32_t>(0x8000000E);
inline constexpr std::int32_t kOutOfBounds = static_cast<std::int32_t>(0x8000000B);
inline constexpr std::int32_t kFailure = static_cast<std::int32_t>(0x80004005);

}  // namespace orv_ui
