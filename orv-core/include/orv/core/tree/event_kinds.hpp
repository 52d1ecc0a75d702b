#pragma once
// Every kind of native event a node can receive, by its kind byte, with the
// payload record each one carries in NativeEvent::payload. Producers and
// consumers across the system name kinds through these constants so that
// one number never means two things. Coordinates are relative to the node's
// native element; phases are 0 began, 1 changed, 2 ended; a byte is a
// std::uint8_t. Payloads owned by a lower module are named where they live.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/geometry/point.hpp"

namespace orv_core::tree {

namespace event_kind {
inline constexpr std::uint8_t click = 0;                     // none
inline constexpr std::uint8_t text_changed = 1;              // std::string
inline constexpr std::uint8_t submit = 2;                    // none
inline constexpr std::uint8_t toggled = 3;                   // byte, 0 off or 1 on
inline constexpr std::uint8_t value_changed = 4;             // double
inline constexpr std::uint8_t value_committed = 5;           // double
inline constexpr std::uint8_t selected = 6;                  // std::int64_t index
inline constexpr std::uint8_t activated = 7;                 // std::uint64_t row
inline constexpr std::uint8_t spare8 = 8;                    // byte (the shell's system-settings signal)
inline constexpr std::uint8_t spare9 = 9;                    // byte (the shell's system-settings signal)
inline constexpr std::uint8_t selection_changed = 10;        // std::vector<std::uint64_t> rows
inline constexpr std::uint8_t focus_changed = 11;            // byte, 1 gained
inline constexpr std::uint8_t tap = 12;                      // orv_geometry::Point
inline constexpr std::uint8_t link_activated = 13;           // std::string link
inline constexpr std::uint8_t text_selection_changed = 14;   // TextSelection
inline constexpr std::uint8_t long_press = 15;               // orv_geometry::Point
inline constexpr std::uint8_t double_tap = 16;               // orv_geometry::Point
inline constexpr std::uint8_t press = 17;                    // PressEvent
inline constexpr std::uint8_t touches = 18;                  // TouchesEvent
inline constexpr std::uint8_t gesture_velocity = 19;         // GestureReport
inline constexpr std::uint8_t pointer_kind_changed = 20;     // byte: 0 touch, 1 mouse, 2 stylus
inline constexpr std::uint8_t context_menu_requested = 21;   // ContextMenuRequest
inline constexpr std::uint8_t drag = 22;                     // DragEvent
inline constexpr std::uint8_t pinch = 23;                    // PinchEvent
inline constexpr std::uint8_t rotate = 24;                   // RotateEvent
inline constexpr std::uint8_t pan = 25;                      // PanEvent
inline constexpr std::uint8_t hover = 26;                    // HoverEvent
inline constexpr std::uint8_t scrolled = 27;                 // orv_geometry::Point offset
inline constexpr std::uint8_t scroll_phase = 28;             // byte
inline constexpr std::uint8_t zoomed = 29;                   // double
inline constexpr std::uint8_t list_viewport = 30;            // list::VisibleRowsEvent
inline constexpr std::uint8_t list_viewport_reset = 31;      // none
inline constexpr std::uint8_t resized = 32;                  // SizeReport
inline constexpr std::uint8_t back_requested = 33;           // byte source (always 0)
inline constexpr std::uint8_t nav_collapsed = 34;            // byte
inline constexpr std::uint8_t key = 35;                      // KeyEvent
inline constexpr std::uint8_t window_resized = 36;           // SizeReport
inline constexpr std::uint8_t navigate = 37;                 // std::string route
inline constexpr std::uint8_t present_response = 38;         // the presentation answer record
inline constexpr std::uint8_t image_decoded = 39;            // the image module's decode result
inline constexpr std::uint8_t image_exported = 40;           // the image module's export result
inline constexpr std::uint8_t drawing_rendered = 41;         // the image module's render result
inline constexpr std::uint8_t async_image_result = 42;       // the image module's request result
inline constexpr std::uint8_t custom = 43;                   // CustomEvent
inline constexpr std::uint8_t menu_command = 44;             // std::uint64_t command
inline constexpr std::uint8_t toolbar_event = 45;            // toolbar::ToolbarEventPayload
inline constexpr std::uint8_t toolbar_search_changed = 46;   // std::string
inline constexpr std::uint8_t toolbar_selected = 47;         // std::uint64_t index
inline constexpr std::uint8_t spare48 = 48;                  // std::uint64_t
inline constexpr std::uint8_t toolbar_search_submitted = 49; // std::string
inline constexpr std::uint8_t lifecycle = 50;                // byte phase
inline constexpr std::uint8_t close_requested = 51;          // none
inline constexpr std::uint8_t window_activated = 52;         // byte, 1 active
inline constexpr std::uint8_t window_state_changed = 53;     // byte window state
inline constexpr std::uint8_t row_moved = 54;                // RowMove
inline constexpr std::uint8_t row_regrouped = 55;            // RowRegroup
inline constexpr std::uint8_t row_deleted = 56;              // std::uint64_t row
inline constexpr std::uint8_t menu_toggle = 57;              // none
inline constexpr std::uint8_t swipe_action = 58;             // SwipeChoice
inline constexpr std::uint8_t popover_dismissed = 59;        // none
inline constexpr std::uint8_t cover_dismissed = 60;          // none
inline constexpr std::uint8_t spare61 = 61;                  // byte
inline constexpr std::uint8_t row_expanded = 62;             // RowExpansion
inline constexpr std::uint8_t tree_moved = 63;               // TreeMove
inline constexpr std::uint8_t tree_selection_changed = 64;   // std::vector<std::uint64_t> rows

inline constexpr std::size_t count = 65;
}  // namespace event_kind

// The kind's name as logs and dumps show it ("Click", "TextChanged"), or
// "Unknown" past the last kind.
std::string_view event_kind_name(std::uint8_t kind);

using orv_geometry::Point;

struct TextSelection {  // 14: UTF-8 byte offsets into the label's text
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

struct PressEvent {  // 17
  Point position{};
  bool pressed = false;
};

struct TouchRecord {  // one point of 18
  Point position{};
  std::uint64_t identifier = 0;
  double force = 1.0;      // pressure, 0 to 1
  std::uint8_t phase = 0;  // 0 began, 1 moved, 3 ended, 4 any other
  std::uint8_t device = 0;  // 0 touch, 1 mouse, 2 stylus
};
using TouchesEvent = std::vector<TouchRecord>;

struct GestureReport {  // 19: the velocity a gesture ended with, by listen kind
  std::uint8_t gesture_kind = 0;
  Point value{};
};

struct ContextMenuRequest {  // 21
  Point position{};
  std::uint64_t first_word = 0;
  std::uint64_t second_word = 0;
};

struct DragEvent {  // 22: translation since the drag began
  Point position{};
  Point translation{};
  std::uint8_t phase = 0;
};

struct PinchEvent {  // 23: scale since the pinch began, at its focal point
  double scale = 1.0;
  Point position{};
  std::uint8_t phase = 0;
};

struct RotateEvent {  // 24: angle since the rotation began, at its focal point
  double angle = 0;
  Point position{};
  std::uint8_t phase = 0;
};

struct PanEvent {  // 25: translation since the previous report
  Point increment{};
  std::uint8_t phase = 0;
  Point position{};
};

struct HoverEvent {  // 26
  Point position{};
  std::uint8_t phase = 0;  // 0 entered, 1 moved, 2 left
};

struct SizeReport {  // 32, 36
  double width = 0;
  double height = 0;
};

struct KeyEvent {  // 35
  std::optional<std::string> characters;  // none on a release
  std::uint64_t key = 0;                  // code in the low byte, a character in the upper 32 bits
  std::uint8_t phase = 0;                 // 0 pressed, 1 repeated, 2 released
  std::uint8_t modifiers = 0;             // Shift 1, Ctrl 2, Alt 4, 8
};

struct CustomEvent {  // 43: "source:event" names the event
  std::string value;
  std::string name;
  double number = 0;
};

struct RowMove {  // 54
  std::uint64_t from = 0;
  std::uint64_t to = 0;
};

struct RowRegroup {  // 55
  std::uint64_t row = 0;
  std::uint64_t target = 0;
  std::uint64_t first_word = 0;
  std::uint64_t second_word = 0;
};

struct SwipeChoice {  // 58
  std::uint64_t row = 0;
  std::uint64_t action = 0;
  std::uint8_t trailing = 0;
};

struct RowExpansion {  // 62
  std::uint64_t row = 0;
  std::uint8_t expanded = 0;
};

struct TreeMove {  // 63
  std::uint8_t has_parent = 0;
  std::uint64_t parent = 0;
  std::uint64_t index = 0;
  std::uint64_t position = 0;
  std::uint64_t row = 0;
};

}  // namespace orv_core::tree
