#pragma once
// The shim's raw touch trace: records "%u,%d,%.3f,%.3f,%.4f,%d" separated
// by ";", one per pointer sample, read into touch samples.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv_toolkit_winui {

struct TouchSample {
  double x = 0;
  double y = 0;
  std::uint64_t id = 0;      // the pointer's identity
  double pressure = 0;       // 0..1
  std::uint8_t phase = 0;    // 0 down, 1 moved, 2 unchanged, 3 up, 4 cancelled
  std::uint8_t device = 0;   // 0 touch, 1 mouse, 2 pen
  friend bool operator==(const TouchSample&, const TouchSample&) = default;
};

// One record without its ";"; nothing when a field does not read or fewer
// than six fields are given (fields past the sixth are ignored).
std::optional<TouchSample> read_gesture_record(std::string_view record);

}  // namespace orv_toolkit_winui
