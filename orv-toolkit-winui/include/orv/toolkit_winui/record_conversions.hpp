#pragma once
// Lists that cross the shim as one text, gradient stops as two arrays, and
// the monitor records the shim fills.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orv/spec/color/color_ref.hpp"
#include "orv/spec/paint/paint.hpp"
#include "orv/spec/theme/palette.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

// Each entry's vector icon file (empty when the name is absent or no
// readable UTF-8 file exists), its line feeds as U+001F, joined by line feeds.
std::string vector_icon_list(const std::vector<std::optional<std::string>>& names);

// Each colour resolved against the current theme palette and packed
// 0xAARRGGBB in decimal (absent: 0), joined by line feeds.
std::string color_list(const std::vector<std::optional<orv_spec::ColorRef>>& colors);

struct ShimGradient {
  std::vector<double> offsets;        // clamped to 0..1
  std::vector<std::uint32_t> colors;  // packed
};
ShimGradient gradient_stops(const std::vector<orv_spec::GradientStop>& stops,
                            const orv_spec::ThemePalette& palette);

struct OrvMonitor {
  std::string device_id;
  std::string description;
  double x = 0, y = 0, width = 0, height = 0;
  double work_x = 0, work_y = 0, work_width = 0, work_height = 0;
  double scale = 1;
  bool primary = false;
  friend bool operator==(const OrvMonitor&, const OrvMonitor&) = default;
};
OrvMonitor read_monitor(const OrvXamlMonitor& record);

}  // namespace orv_toolkit_winui
