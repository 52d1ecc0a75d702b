#pragma once
// Element kinds and the capabilities each kind has. One element class serves
// every kind; a capability check stands in for an interface query, so an
// operation on an element lacking the capability leaves it unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orv_ui {

enum class Kind : std::uint8_t {
  canvas, grid, stack_panel, border, content_control, viewbox, popup, scroll_viewer,
  rectangle, path, text_block, button, toggle_button, slider, progress_bar, image,
  list_view, list_view_item, text_box, password_box, check_box, toggle_switch, progress_ring,
  radio_button, combo_box, combo_box_item, auto_suggest_box, color_picker, calendar_date_picker,
  calendar_view, time_picker, expander, split_view,
  font_icon, path_icon, bitmap_icon,  // keep last: kKindCount
};
inline constexpr std::size_t kKindCount = static_cast<std::size_t>(Kind::bitmap_icon) + 1;

enum Capability : std::uint32_t {
  kPanel = 1u << 0,            // holds an ordered list of children
  kDecorator = 1u << 1,        // holds at most one child
  kControl = 1u << 2,          // focusable, enabled state, template chrome
  kContentControl = 1u << 3,   // a control with one content child
  kShape = 1u << 4,            // fill and stroke
  kRange = 1u << 5,            // minimum, maximum and a coerced value
  kToggle = 1u << 6,           // checked state
  kText = 1u << 7,             // lays out text
  kIcon = 1u << 8,             // an icon drawn in its foreground
  kSelector = 1u << 9,         // selects one of its items
  kEditable = 1u << 10,        // takes typed text at a caret
};

std::uint32_t capabilities_of(Kind kind);
std::string_view kind_name(Kind kind);

}  // namespace orv_ui
