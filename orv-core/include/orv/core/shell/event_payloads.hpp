#pragma once
// The event kinds the shell treats itself, and the payload records they
// carry. Kinds whose payload is one byte (focus 11, system settings 8 and 9,
// hover 26, lifecycle 50) carry a std::uint8_t; a tap (12), long press (15)
// or double tap (16) carries its position; a URL (37) a std::string; a menu
// action (44) its std::uint64_t action id; the primary pointer (20) a bool.

#include <cstdint>
#include <vector>

#include "orv/geometry/point.hpp"

namespace orv_core::shell {

using orv_geometry::Point;

namespace event_kind {
inline constexpr std::uint8_t press_action = 0;
inline constexpr std::uint8_t system_setting_8 = 8;
inline constexpr std::uint8_t system_setting_9 = 9;
inline constexpr std::uint8_t focus = 11;
inline constexpr std::uint8_t tap = 12;
inline constexpr std::uint8_t long_press = 15;
inline constexpr std::uint8_t double_tap = 16;
inline constexpr std::uint8_t press = 17;
inline constexpr std::uint8_t touches = 18;
inline constexpr std::uint8_t gesture_report = 19;
inline constexpr std::uint8_t primary_pointer = 20;
inline constexpr std::uint8_t drag = 22;
inline constexpr std::uint8_t pan = 25;
inline constexpr std::uint8_t hover = 26;
inline constexpr std::uint8_t system_back = 33;
inline constexpr std::uint8_t key = 35;
inline constexpr std::uint8_t root_resized = 36;
inline constexpr std::uint8_t open_url = 37;
inline constexpr std::uint8_t presentation_response = 38;
inline constexpr std::uint8_t image_decoded = 39;
inline constexpr std::uint8_t image_exported = 40;
inline constexpr std::uint8_t bitmap_rendered = 41;
inline constexpr std::uint8_t pdf_rendered = 42;
inline constexpr std::uint8_t menu_action = 44;
inline constexpr std::uint8_t toolbar_event = 45;
inline constexpr std::uint8_t lifecycle = 50;
}  // namespace event_kind

struct PressEvent {  // 17
  Point position{};
  bool pressed = false;
};

struct TouchRecord {  // 18 carries a std::vector of them
  Point position{};
  std::uint32_t identifier = 0;
  double force = 1.0;
  std::uint8_t phase = 0;  // 0 began, 1 moved, 3 ended
};
using TouchesEvent = std::vector<TouchRecord>;

struct GestureReport {  // 19: the native side's velocity of a gesture kind
  std::uint8_t gesture_kind = 0;
  Point value{};
};

struct DragEvent {  // 22: translation since the drag began
  Point position{};
  Point translation{};
  std::uint8_t phase = 0;  // 0 began, 1 changed, 2 ended
};

struct PanEvent {  // 25: translation since the previous report
  Point increment{};
  std::uint8_t phase = 0;
};

struct RootResized {  // 36
  double width = 0;
  double height = 0;
};

// 14: a selectable label's selection, as UTF-8 byte offsets into its text.
// (13, a link activated inside a label, carries the link as a std::string.)
struct TextSelection {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

}  // namespace orv_core::shell
