#include "orv/core/shell/window_size.hpp"

#include <cmath>

#include "orv/base/number.hpp"
#include "orv/base/utf8.hpp"

namespace orv_core::shell {
namespace {

std::optional<double> side(std::string_view text) {
  std::optional<double> value = orv::number::parse_double(orv::utf8::trim_white_space(text), {.allow_plus = true});
  // An infinite or absurd size would reach window creation and every layout.
  if (!value || !(*value > 0) || !std::isfinite(*value)) return std::nullopt;
  return std::min(*value, kMaxWindowSide);
}

}  // namespace

std::optional<WindowSize> parse_window_size(std::string_view text) {
  if (!orv::utf8::is_valid(text)) return std::nullopt;
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<double> width = side(text.substr(0, x));
  const std::optional<double> height = side(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return WindowSize{*width, *height};
}

std::uint8_t width_size_class(double width) {
  if (width >= 1600) return 4;
  if (width >= 1200) return 3;
  if (width >= 840) return 2;
  if (width >= 600) return 1;
  return 0;
}

std::uint8_t height_size_class(double height) {
  if (height >= 900) return 2;
  if (height >= 480) return 1;
  return 0;
}

}  // namespace orv_core::shell
