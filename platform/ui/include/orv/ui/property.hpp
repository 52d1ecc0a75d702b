#pragma once
// Property identifiers and their metadata: default value, what a change
// invalidates, and the control event a change raises inside the write.

#include <cstdint>
#include <optional>
#include <string_view>

#include "orv/ui/value.hpp"

namespace orv_ui {

enum class Prop : std::uint16_t {
  // Layout.
  width, height, min_width, min_height, max_width, max_height, margin, padding,
  horizontal_alignment, vertical_alignment, visibility,
  // Appearance.
  opacity, is_hit_test_visible, is_enabled, is_tab_stop, background, border_brush,
  border_thickness, corner_radius, foreground, shadow, render_transform, clip_to_bounds,
  requested_theme, flow_direction, name,
  // The language controls write dates in (a BCP 47 tag; empty: the
  // platform's own, US English), inherited as the direction is.
  language,
  // Attached panel properties.
  canvas_left, canvas_top, z_index, grid_row, grid_column, grid_row_span, grid_column_span,
  // Panels.
  orientation, spacing, stretch,
  // Text.
  text, font_family, font_size, font_weight, font_italic, text_wrapping, text_trimming,
  text_alignment, max_lines, character_spacing, line_height,
  // Shapes and images.
  fill, stroke, stroke_thickness, stroke_line_cap, stroke_line_join, radius_x, radius_y, data, source,
  // Icons.
  glyph, uri_source, show_as_monochrome,
  // Text typography and selection (UTF-16 offsets, written together by
  // Element::select_text).
  typography, is_text_selection_enabled, selection_start, selection_end,
  // The composition clip: children and the element itself are cut to it.
  clip_geometry,
  // Popups and scrolling.
  is_open, horizontal_offset, vertical_offset, horizontal_scroll_mode, vertical_scroll_mode,
  // Controls.
  minimum, maximum, range_value, is_checked, selected_index,
  // Range and progress controls.
  step_frequency, is_indeterminate, is_active,
  // Text input (a password box keeps its characters in `text` too).
  placeholder_text, accepts_return, is_read_only, is_spell_check_enabled, is_text_prediction_enabled,
  input_scope,
  // Radio buttons check one of a group; an editable combo box takes text.
  group_name, is_editable,
  // An auto-suggest box: whether its suggestion list shows, and why its text
  // last changed (a `TextChangeReason`, read by text_changed handlers).
  is_suggestion_list_open, text_change_reason,
  // Whether a combo box's list of items shows, and the row its open list
  // marks for the keyboard (taken by Enter, dropped by Escape; -1 none); the
  // first row shown by an open list (of either box) that the window is too
  // low for, whose other rows scroll into view.
  is_drop_down_open, highlighted_index, first_shown_row,
  // A calendar date picker's flyout; the month a calendar shows, as
  // year × 12 + month − 1 (0: the month of its date, or of today); the day
  // the keyboard moves in it, kept as `date` is (no value: its date's, else
  // the shown month's first).
  is_calendar_open, displayed_month, focused_date,
  // What assistive technology reads (`automation_peer` in automation.hpp);
  // the automation id is `name`. The platform names its own parts with a
  // `builtin_name` (a `BuiltinText` + 1, 0 none), read in their language
  // where no `automation_name` is set.
  automation_name, automation_help_text, automation_item_status, automation_control_type,
  automation_heading_level, automation_raw_view, builtin_name,
  // Pickers. Dates are seconds since 1970 (UTC), or no value for none;
  // times are 100-nanosecond ticks since midnight.
  color, is_alpha_enabled, date, min_date, max_date, time,
  // Expanders (their header is `text`), popups closed by a press outside,
  // split views.
  is_expanded, is_light_dismiss_enabled, is_pane_open, open_pane_length, pane_on_left,
  // An element that, while it shows, holds its window's keyboard and pointer
  // (Window::modal_layer).
  is_modal,
  // Gesture recognition and manipulations (ManipulationModes bits; 65536 is
  // the system's own handling, 0 none).
  is_double_tap_enabled, is_holding_enabled, manipulation_mode,
  // Drag and drop.
  can_drag, allow_drop,
  // Scroll viewers: bars (ScrollBarVisibility) and zoom.
  horizontal_scroll_bar_visibility, vertical_scroll_bar_visibility, zoom_mode, min_zoom_factor,
  max_zoom_factor, vertical_content_alignment,
  count_
};

inline constexpr std::size_t kPropCount = static_cast<std::size_t>(Prop::count_);

enum Affects : std::uint8_t {
  kAffectsMeasure = 1,
  kAffectsRender = 2,
  kInherits = 4,  // read from the nearest ancestor that sets it
};

enum class Event : std::uint16_t;

struct PropertyMeta {
  std::string_view name;
  Value default_value;
  std::uint8_t affects = kAffectsRender;
  // Raised synchronously inside a write that changes the effective value.
  std::optional<Event> changed_event;
};

const PropertyMeta& meta(Prop prop);

}  // namespace orv_ui
