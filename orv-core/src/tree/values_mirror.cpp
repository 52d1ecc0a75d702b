/*
 * Translates typed properties and updates of the built-in controls into the flat NodeValues
 * record, so a control's text, number, state and enabled flag can be read without asking the
 * native widget. values_from_props fills a fresh record, and mirror_update then changes it in
 * place, one update at a time. In the other direction, builtin_kind_props makes the update that
 * switches a control on or off, and enables_control recognises updates that switch one on. Toggle
 * and slider updates carry a selector, where 0 means the value and 1 the enabled flag, and these
 * functions must agree on it.
 */
#include "tree/values_mirror.hpp"

#include <variant>

#include "orv/core/tree/builtin_props.hpp"

namespace orv_core::tree {
namespace {

// Joins several lambdas into one visitor for std::visit. An exact match wins over a generic `const
// auto&` lambda, so that one catches only the leftovers. A visitor without a generic lambda stops
// compiling when the variant gains an alternative it does not handle.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};

// Keeps index and number in step, so a selection reads the same from either field. Navigation
// menus pass -1 for no selection, which makes number -1.0.
void set_index(NodeValues& values, std::int64_t index) {
  values.index = index;
  values.number = static_cast<double>(index);
}

// Derives the text from the index and options already in the record, so both must be current
// before the call. A negative index reads as the first option, and an index past the end gives an
// empty text.
void picker_text(NodeValues& values) {
  std::size_t index = values.index < 0 ? 0 : static_cast<std::size_t>(values.index);
  values.text = index < values.options.size() ? values.options[index] : std::string();
}

}  // namespace

// The first matching type decides, and fields it does not set keep their defaults.
NodeValues values_from_props(const AnyValue& props) {
  NodeValues v;
  if (auto* p = props.get_if<LabelProps>()) {
    v.label_numbers = p->numbers;
    v.text = p->text;
  } else if (auto* p = props.get_if<NavMenuProps>()) {
    set_index(v, p->selected.value_or(-1));
  } else if (auto* p = props.get_if<NavMenuItems>()) {
    set_index(v, p->selected ? static_cast<std::int64_t>(*p->selected) : -1);
  } else if (auto* p = props.get_if<ButtonProps>()) {
    v.text = p->title;
    v.enabled = p->enabled;
    v.state = p->selected;
  } else if (auto* p = props.get_if<ToggleProps>()) {
    v.state = p->on;
    v.enabled = p->enabled;
  } else if (auto* p = props.get_if<SliderProps>()) {
    v.number = p->value;
    v.enabled = p->enabled;
  } else if (auto* p = props.get_if<TextFieldProps>()) {
    v.text = p->text;
    v.enabled = p->enabled;
  } else if (auto* p = props.get_if<ProgressProps>()) {
    // State 1 marks progress without a known value; number is then 0, so only state tells it apart
    // from a real value of 0.
    v.state = p->value ? 0 : 1;
    v.number = p->value.value_or(0);
  } else if (auto* p = props.get_if<PickerProps>()) {
    v.index = static_cast<std::int64_t>(p->selected);
    v.number = static_cast<double>(p->selected);
    // The index is kept even when it is out of range: selected 5 with three options gives index 5,
    // number 5.0 and an empty text.
    v.text = p->selected < p->options.size() ? p->options[p->selected] : std::string();
    v.options = p->options;
    v.enabled = p->enabled;
  } else if (auto* p = props.get_if<TextAreaProps>()) {
    v.text = p->text;
  }
  return v;
}

// Changes that have no counterpart in the record, such as a progress tint or a button style, leave
// it untouched.
void mirror_update(const AnyValue& update, NodeValues& v) {
  if (auto* u = update.get_if<LabelUpdate>()) {
    std::visit(Overload{[&](const LabelUpdate::Text& c) { v.text = c.text; },
                        [&](const LabelUpdate::Markup& c) { v.text = c.text; },
                        [&](const LabelUpdate::Style& c) { v.label_numbers = c.numbers; },
                        [&](const LabelUpdate::Styled& c) { v.text = c.text; },
                        [](const auto&) {}},
               u->change);
  } else if (auto* u = update.get_if<ButtonUpdate>()) {
    std::visit(Overload{[&](const ButtonUpdate::Title& c) { v.text = c.title; },
                        [&](const ButtonUpdate::TitleWithIcon& c) { v.text = c.title; },
                        [&](const ButtonUpdate::Enabled& c) { v.enabled = c.enabled; },
                        [&](const ButtonUpdate::Selected& c) { v.state = c.selected; },
                        [&](const ButtonUpdate::Content& c) { v.text = c.title; },
                        [](const ButtonUpdate::Style&) {}},
               u->change);
  } else if (auto* u = update.get_if<ToggleUpdate>()) {
    (u->selector == 0 ? v.state : v.enabled) = u->value;
  } else if (auto* u = update.get_if<SliderUpdate>()) {
    // Only the member the selector names is read; the other one carries no meaning in that update.
    if (u->selector == 0) {
      v.number = u->number;
    } else {
      v.enabled = u->flag;
    }
  } else if (auto* u = update.get_if<PickerUpdate>()) {
    std::visit(Overload{[&](const PickerUpdate::SelectedIndex& c) {
                          set_index(v, static_cast<std::int64_t>(c.index));
                        },
                        [&](const PickerUpdate::Options& c) { v.options = c.options; },
                        [&](const PickerUpdate::Enabled& c) { v.enabled = c.enabled; }},
               u->change);
    // Runs after every picker change, since the text depends on both index and options. With index
    // 2, replacing three options by the single option "x" leaves the index at 2 and empties the
    // text; selecting index 0 afterwards makes it "x".
    picker_text(v);
  } else if (auto* u = update.get_if<TextAreaUpdate>()) {
    if (const auto* text = std::get_if<TextAreaUpdate::Text>(&u->change)) v.text = text->text;
  } else if (auto* u = update.get_if<ProgressUpdate>()) {
    std::visit(Overload{[&](const ProgressUpdate::Indeterminate&) {
                          v.state = 1;
                          v.number = 0;
                        },
                        [&](const ProgressUpdate::Value& c) {
                          v.state = 0;
                          v.number = c.value;
                        },
                        [](const ProgressUpdate::Tint&) {},
                        [](const ProgressUpdate::Active&) {}},
               u->change);
  } else if (auto* u = update.get_if<TextFieldUpdate>()) {
    std::visit(Overload{[&](const TextFieldUpdate::SetText& c) { v.text = c.text; },
                        [&](const TextFieldUpdate::Enabled& c) { v.enabled = c.enabled; },
                        [](const auto&) {}},
               u->change);
  } else if (auto* u = update.get_if<NavMenuUpdate>()) {
    // Only the selection is mirrored; the row lists live in the backend.
    if (auto* c = std::get_if<NavMenuUpdate::Selection>(&u->change))
      set_index(v, c->index.value_or(-1));
  }
}

// True only for an update that turns the enabled flag on. Disabling, changing a value or updating
// a type without a branch here all give false: a toggle update {1, 0} is false, {1, 1} is true.
bool enables_control(const AnyValue& update) {
  if (auto* u = update.get_if<ButtonUpdate>()) {
    auto* e = std::get_if<ButtonUpdate::Enabled>(&u->change);
    return e && e->enabled;
  }
  if (auto* u = update.get_if<ToggleUpdate>()) return u->selector == 1 && u->value != 0;
  if (auto* u = update.get_if<SliderUpdate>()) return u->selector == 1 && u->flag != 0;
  if (auto* u = update.get_if<PickerUpdate>()) {
    auto* e = std::get_if<PickerUpdate::Enabled>(&u->change);
    return e && e->enabled;
  }
  if (auto* u = update.get_if<TextFieldUpdate>()) {
    auto* e = std::get_if<TextFieldUpdate::Enabled>(&u->change);
    return e && e->enabled;
  }
  return false;
}

// Returns an update, not a full set of properties, so nothing but the enabled flag changes. Passed
// to mirror_update, the result for "orv.toggle" and true is {1, 1} and sets enabled to 1. Other
// kinds get an empty AnyValue.
AnyValue builtin_kind_props(std::string_view kind, bool enabled) {
  std::uint8_t flag = enabled ? 1 : 0;
  if (kind == "orv.button") return AnyValue::of(ButtonUpdate{ButtonUpdate::Enabled{enabled}});
  if (kind == "orv.toggle") return AnyValue::of(ToggleUpdate{1, flag});
  // The trailing 0 is the slider's number, which selector 1 leaves unread, so the slider's
  // position is not reset.
  if (kind == "orv.slider") return AnyValue::of(SliderUpdate{1, flag, 0});
  if (kind == "orv.picker") return AnyValue::of(PickerUpdate{PickerUpdate::Enabled{enabled}});
  if (kind == "orv.text_field")
    return AnyValue::of(TextFieldUpdate{TextFieldUpdate::Enabled{enabled}});
  return {};
}

}  // namespace orv_core::tree
