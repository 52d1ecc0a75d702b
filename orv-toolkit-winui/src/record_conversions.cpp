/*
 * Converts between the toolkit's values and the plain forms the shim uses: joined text lists,
 * parallel arrays and fixed-size records.
 */
#include "orv/toolkit_winui/record_conversions.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "orv/spec/color/packed_color.hpp"
#include "orv/toolkit_winui/resource_paths.hpp"
#include "orv/toolkit_winui/shim_text.hpp"

namespace orv_toolkit_winui {
namespace {

// A fixed-size text field of the shim's record, read up to its NUL (or its
// end, should the shim ever fill it completely).
template <std::size_t N>
std::string field_text(const char (&field)[N]) {
  // The length is bounded by N: a field of 8 bytes without a NUL yields 8 bytes, and nothing past
  // it is read.
  return from_shim_bytes(field, strnlen(field, N));
}

}  // namespace

std::string vector_icon_list(const std::vector<std::optional<std::string>>& names) {
  std::vector<std::string> texts;
  texts.reserve(names.size());
  for (const auto& name : names) {
    // A missing or unknown name still gives an empty line, so the icons keep their positions.
    std::string text = name ? vector_icon_text(*name).value_or("") : std::string();
    std::replace(text.begin(), text.end(), '\n', '\x1F');
    texts.push_back(std::move(text));
  }
  return join_lines(texts);
}

std::string color_list(const std::vector<std::optional<orv_spec::ColorRef>>& colors) {
  // Resolved once, so the whole list comes from one palette.
  const orv_spec::ThemePalette palette = orv_spec::theme_palette();
  std::vector<std::string> numbers;
  numbers.reserve(colors.size());
  // A missing colour is sent as 0 to hold its place.
  for (const auto& color : colors)
    numbers.push_back(std::to_string(color ? orv_spec::pack_color(color->resolve(palette)) : 0));
  return join_lines(numbers);
}

ShimGradient gradient_stops(const std::vector<orv_spec::GradientStop>& stops,
                            const orv_spec::ThemePalette& palette) {
  ShimGradient gradient;
  for (const orv_spec::GradientStop& stop : stops) {
    // Offsets are kept within 0 to 1: 1.5 becomes 1.0 and -0.2 becomes 0.0. NaN is caught first,
    // since clamping does not bring it into range.
    gradient.offsets.push_back(std::isnan(stop.offset) ? 0.0 : std::clamp(stop.offset, 0.0, 1.0));
    // Pushed once per offset, so both arrays keep the same length and order.
    gradient.colors.push_back(orv_spec::pack_color(stop.color.resolve(palette)));
  }
  return gradient;
}

OrvMonitor read_monitor(const OrvXamlMonitor& record) {
  OrvMonitor monitor;
  monitor.device_id = field_text(record.device_id);
  monitor.description = field_text(record.description);
  monitor.x = record.x;
  monitor.y = record.y;
  monitor.width = record.width;
  monitor.height = record.height;
  monitor.work_x = record.work_x;
  monitor.work_y = record.work_y;
  monitor.work_width = record.work_width;
  monitor.work_height = record.work_height;
  monitor.scale = record.scale;
  monitor.primary = record.primary != 0;
  return monitor;
}

}  // namespace orv_toolkit_winui
