#pragma once
// One setting of a native window, as NodeOps::apply_window_spec carries it
// to the backend. Every case has the tag the backends know it by; the tags
// are shared by all of them, so a setting one backend has no counterpart
// for keeps its number.

#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

#include "orv/geometry/point.hpp"
#include "orv/geometry/rect.hpp"

namespace orv_core::windows {

enum class WindowState : std::uint8_t { Normal = 0, Minimised = 1, Maximised = 2, FullScreen = 3 };

struct StateChange {
  static constexpr std::uint8_t tag = 0;
  WindowState state = WindowState::Normal;
  friend bool operator==(const StateChange&, const StateChange&) = default;
};
// Keeps the window's content out of screen captures.
struct ContentProtectionChange {
  static constexpr std::uint8_t tag = 1;
  bool on = false;
  friend bool operator==(const ContentProtectionChange&, const ContentProtectionChange&) = default;
};
// Resizes the window so that its content area has the size, and moves it.
struct ContentSizeChange {
  static constexpr std::uint8_t tag = 2;
  std::optional<orv_geometry::Size> size;       // none: keep the size
  std::optional<orv_geometry::Point> position;  // none: keep the placement
  friend bool operator==(const ContentSizeChange&, const ContentSizeChange&) = default;
};
// The content's smallest and largest size.
struct LimitsChange {
  static constexpr std::uint8_t tag = 3;
  std::optional<orv_geometry::Size> min;  // none: no limit
  std::optional<orv_geometry::Size> max;
  friend bool operator==(const LimitsChange&, const LimitsChange&) = default;
};
// The caption buttons and the window behaviours set like them; each value
// is its change's tag (5 is not one of them).
enum class CaptionButton : std::uint8_t {
  AlwaysOnTop = 4,
  SkipTaskbar = 6,
  Resizable = 7,
  MinimiseButton = 8,
  MaximiseButton = 9,
  Closable = 10,
  Visible = 11,
};
struct CaptionButtonChange {
  CaptionButton button = CaptionButton::AlwaysOnTop;
  bool on = false;
  friend bool operator==(const CaptionButtonChange&, const CaptionButtonChange&) = default;
};
// Tag 5: no setting of the windows this framework drives stands behind it;
// a backend accepts it and does nothing.
struct ReservedChange {
  static constexpr std::uint8_t tag = 5;
  friend bool operator==(const ReservedChange&, const ReservedChange&) = default;
};
// The window's own light or dark appearance.
struct AppearanceChange {
  static constexpr std::uint8_t tag = 12;
  std::optional<bool> dark;  // none: follow the application
  friend bool operator==(const AppearanceChange&, const AppearanceChange&) = default;
};
// Asks for the user's attention: until the window is activated when
// `until_active`, else briefly.
struct AttentionChange {
  static constexpr std::uint8_t tag = 13;
  bool until_active = false;
  friend bool operator==(const AttentionChange&, const AttentionChange&) = default;
};

using WindowChange = std::variant<StateChange, ContentProtectionChange, ContentSizeChange, LimitsChange,
                                  CaptionButtonChange, ReservedChange, AppearanceChange, AttentionChange>;

inline std::uint8_t tag_of(const WindowChange& change) {
  return std::visit(
      [](const auto& c) -> std::uint8_t {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, CaptionButtonChange>)
          return static_cast<std::uint8_t>(c.button);
        else return c.tag;
      },
      change);
}

}  // namespace orv_core::windows
