#pragma once
// The main window's size as ORV_WINDOW asks for it, and the size classes of
// a content size.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv_core::shell {

struct WindowSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The largest side accepted from the environment, in logical pixels.
inline constexpr double kMaxWindowSide = 16384;

// "800x600": split at the first lower-case "x", Unicode white space trimmed
// from both sides, two decimal numbers above 0. Anything else is none.
std::optional<WindowSize> parse_window_size(std::string_view text);

// Width: 0 Compact (< 600), 1 Medium (< 840), 2 Expanded (< 1200), 3 Large
// (< 1600), 4 ExtraLarge. Height: 0 Compact (< 480), 1 Medium (< 900),
// 2 Expanded. A value that is not a number is Compact.
std::uint8_t width_size_class(double width);
std::uint8_t height_size_class(double height);

}  // namespace orv_core::shell
