#pragma once
// Properties and property updates of the built-in control kinds, in the
// fields the tree mirrors into NodeValues. The tree recognises them by type,
// never by the node's kind text; the backend reads the same records.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <orv/spec/styled_text.hpp>

#include "orv/core/tree/any_value.hpp"

namespace orv_core::tree {

// ---- properties given at creation ----

// A label's font: the text style kind (0 to 10 named styles, 11 a custom
// size, 12 a custom size in a named family) with its font settings.
struct LabelFont {
  orv_spec::FontSpec style = orv_spec::FontSpec::named(6);
  bool italic = false;
  bool second_flag = false;
  std::optional<std::uint8_t> weight;  // 0 to 8; none: the style's own weight
  bool typography_a = false;
  bool typography_b = false;
  friend bool operator==(const LabelFont&, const LabelFont&) = default;
};
struct LabelLines {
  double letter_spacing = 0;  // in ems
  double line_height = 0;     // a multiple of the font size; 0 or less: natural
  std::int32_t line_limit = 0;  // with wrapping; 0 means no limit
  std::uint8_t truncation = 0;  // 0 end, 1 start, 2 middle
  friend bool operator==(const LabelLines&, const LabelLines&) = default;
};

struct LabelProps {
  std::string text;
  std::array<double, 6> numbers{};  // style numbers, read by the backend
  LabelFont font{};
  double scale = 1.0;
  std::vector<orv_spec::StyledRun> runs{};
  std::optional<orv_spec::ColorRef> color{};
  LabelLines lines{};
  std::uint8_t secondary = 0;
  std::uint8_t wrap = 0;
  std::uint8_t selectable = 0;
  std::uint8_t alignment = 0;  // 0 leading, 1 centred, 2 trailing, 3 justified
};
struct NavMenuProps {
  std::optional<std::int64_t> selected;
};
struct ButtonProps {
  std::string title;
  std::uint8_t enabled = 1;
  std::uint8_t selected = 0;
};
struct ToggleProps {
  std::uint8_t on = 0;
  std::uint8_t enabled = 1;
};
struct SliderProps {
  double value = 0;
  std::uint8_t enabled = 1;
};
struct TextFieldProps {
  std::string text;
  std::uint8_t enabled = 1;
};
struct ProgressProps {
  std::optional<double> value;  // none: indeterminate
};
struct PickerProps {
  std::uint64_t selected = 0;
  std::vector<std::string> options;
  std::uint8_t enabled = 1;
};
struct TextAreaProps {
  std::string text;
};

// ---- updates ----

struct LabelUpdate {
  struct Text { std::string text; };
  struct Markup { std::string text; };  // text with inline styling
  struct Style { std::array<double, 6> numbers{}; };
  struct Color { std::optional<orv_spec::ColorRef> color; };  // none: the default colour
  struct Font { LabelFont font; double scale = 1.0; };
  struct Styled { std::string text; std::vector<orv_spec::StyledRun> runs; };
  struct Lines { LabelLines lines; };
  std::variant<Text, Markup, Style, Color, Font, Styled, Lines> change;
};
struct ButtonUpdate {
  struct Title { std::string title; };
  struct TitleWithIcon { std::string title; std::string icon; };
  struct Enabled { bool enabled = true; };
  struct Selected { bool selected = false; };
  std::variant<Title, TitleWithIcon, Enabled, Selected> change;
};
struct ToggleUpdate {
  std::uint8_t selector = 0;  // 0 the on state, otherwise the enabled state
  std::uint8_t value = 0;
  friend bool operator==(const ToggleUpdate&, const ToggleUpdate&) = default;
};
struct SliderUpdate {
  std::uint8_t selector = 0;  // 0 the value, otherwise the enabled state
  std::uint8_t flag = 0;
  double number = 0;
};
struct PickerUpdate {
  struct SelectedIndex { std::uint64_t index = 0; };
  struct Options { std::vector<std::string> options; };
  struct Enabled { bool enabled = true; };
  std::variant<SelectedIndex, Options, Enabled> change;
};
struct TextAreaUpdate {
  struct Text { std::string text; };
  std::variant<Text> change;
};
struct ProgressUpdate {
  struct Indeterminate {};
  struct Value { double value = 0; };
  struct Tint { std::uint32_t rgba = 0; };
  std::variant<Indeterminate, Value, Tint> change;
};
struct TextFieldUpdate {
  struct Text { std::string text; };
  struct Enabled { bool enabled = true; };
  std::variant<Text, Enabled> change;
};
struct NavMenuUpdate {
  struct Selection { std::optional<std::int64_t> index; };
  std::variant<Selection> change;
};

// True when `update` turns its control on (and so must yield to a disabled
// ancestor).
bool enables_control(const AnyValue& update);

// The update that sets only the enabled state of a built-in control kind;
// empty for kinds without one.
AnyValue builtin_kind_props(std::string_view kind, bool enabled);

}  // namespace orv_core::tree
