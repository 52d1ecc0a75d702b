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

#include "orv/core/tree/any_value.hpp"

namespace orv_core::tree {

// ---- properties given at creation ----

struct LabelProps {
  std::string text;
  std::array<double, 6> numbers{};  // style numbers, read by the backend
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
  std::variant<Text, Markup, Style> change;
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
