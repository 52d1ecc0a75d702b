#include "orv/toolkit_winui/input_controls.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "orv/core/settings/system_settings.hpp"
#include "orv/toolkit_winui/control_callbacks.hpp"
#include "orv/toolkit_winui/own_writes.hpp"
#include "orv/toolkit_winui/registry_operations.hpp"
#include "orv/toolkit_winui/shim_text.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::tree::PickerUpdate;
using orv_core::tree::TextFieldUpdate;

constexpr double kMinimumStep = 1e-9;

std::int32_t flag(bool on) { return on ? 1 : 0; }

// Positions and indices past the shim's 32-bit range stop at its end.
std::int32_t shim_index(std::uint64_t value) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>(value, INT32_MAX));
}

std::optional<ContextWord> field_context(ElementHandle* field) {
  const auto fields = winui_state().field_nodes.borrow("text fields already borrowed");
  const auto it = fields->find(field);
  if (it == fields->end()) return std::nullopt;
  return it->second;
}

// The field's enabled flag as the shim should show it, and the record kept
// only while it differs from an enabled field's.
void apply_field_enabling(ElementHandle* field, FieldEnabling enabling) {
  {
    auto records = winui_state().field_enabling.borrow_mut("field enabling already borrowed");
    if (enabling.asked && !enabling.held) records->erase(field);
    else records->insert_or_assign(field, enabling);
  }
  orv_xaml_set_enabled(field, flag(enabling.asked && !enabling.held));
}

FieldEnabling field_enabling_of(ElementHandle* field) {
  const auto records = winui_state().field_enabling.borrow("field enabling already borrowed");
  const auto it = records->find(field);
  return it == records->end() ? FieldEnabling{} : it->second;
}

// The program's text, shown by the field: its echo is no edit of the user's.
void write_field_text(ElementHandle* field, const std::string& text) {
  if (const std::optional<ContextWord> context = field_context(field)) note_field_write(*context, text);
  orv_xaml_text_field_set_text(field, to_shim_text(text).c_str());
}

// Keeps the text from a field held disabled, which would show it in clear;
// false when the field is not held.
bool withhold_field_text(ElementHandle* field, const std::string& text) {
  auto records = winui_state().field_enabling.borrow_mut("field enabling already borrowed");
  const auto it = records->find(field);
  if (it == records->end() || !it->second.held) return false;
  it->second.withheld = text;
  return true;
}

}  // namespace

void set_field_enabled(ElementHandle* field, bool enabled) {
  FieldEnabling enabling = field_enabling_of(field);
  enabling.asked = enabled;
  apply_field_enabling(field, enabling);
}

void hold_field_disabled(ElementHandle* field, bool held) {
  FieldEnabling enabling = field_enabling_of(field);
  if (!held && !enabling.held) return;  // nothing to release
  enabling.held = held;
  std::optional<std::string> withheld;
  if (!held) withheld = std::exchange(enabling.withheld, std::nullopt);
  apply_field_enabling(field, enabling);
  if (withheld) write_field_text(field, *withheld);
}

bool is_text_field(ElementHandle* element) { return field_context(element).has_value(); }

void take_layout_direction(ElementHandle* control) {
  if (orv_core::settings::layout_is_rtl()) orv_xaml_set_flow_direction(control, 1);
}

ElementHandle* create_toggle(const orv_core::tree::ToggleProps& props, ContextWord context) {
  ElementHandle* toggle = props.check_box ? orv_xaml_checkbox_new(flag(props.on), context, on_toggle_changed)
                                          : orv_xaml_toggle_new(flag(props.on), context, on_toggle_changed);
  orv_xaml_enable_focus(toggle, context, on_focus);
  orv_xaml_set_enabled(toggle, flag(props.enabled));
  take_layout_direction(toggle);
  return toggle;
}

void update_toggle(ElementHandle* toggle, const orv_core::tree::ToggleUpdate& update) {
  if (update.selector == 1) {
    orv_xaml_set_enabled(toggle, flag(update.value));
  } else {
    orv_xaml_toggle_set_on(toggle, flag(update.value));
  }
}

double slider_step(const orv_core::tree::SliderProps& props) {
  const double step = props.step_present == 1 ? props.step : (props.maximum - props.minimum) / 1000;
  return step >= kMinimumStep ? step : kMinimumStep;  // NaN fails the test too
}

ElementHandle* create_slider(const orv_core::tree::SliderProps& props, ContextWord context) {
  ElementHandle* slider = orv_xaml_slider_new(props.value, props.minimum, props.maximum, slider_step(props),
                                              context, on_slider_changed);
  orv_xaml_enable_focus(slider, context, on_focus);
  orv_xaml_set_enabled(slider, flag(props.enabled));
  take_layout_direction(slider);
  return slider;
}

void update_slider(ElementHandle* slider, const orv_core::tree::SliderUpdate& update) {
  if (update.selector == 1) {
    orv_xaml_set_enabled(slider, flag(update.flag));
  } else {
    orv_xaml_slider_set_value(slider, update.number);
  }
}

ElementHandle* create_text_field(const orv_core::tree::TextFieldProps& props, ContextWord context) {
  // The shim keeps one key handler for every field; setting it again is harmless.
  orv_xaml_set_field_key_handler(on_field_key);
  ElementHandle* field = orv_xaml_text_field_new(to_shim_text(props.text).c_str(),
                                                 to_shim_text(props.placeholder).c_str(), context,
                                                 on_field_text_changed);
  orv_xaml_enable_focus(field, context, on_focus);
  set_field_enabled(field, props.enabled);
  if (props.plain) orv_xaml_text_field_set_plain(field);
  // A field starts left-aligned: only the other sides need a call.
  const bool rtl = orv_core::settings::layout_is_rtl();
  const std::uint8_t alignment = props.alignment == 3 ? 0 : props.alignment;
  if (alignment == 0 && rtl) orv_xaml_label_set_alignment(field, 2);
  if (alignment == 1) orv_xaml_label_set_alignment(field, 1);
  if (alignment == 2 && !rtl) orv_xaml_label_set_alignment(field, 2);
  // Right to left, the field is a right-to-left paragraph too, aligned from
  // its reading start, as the direction the tree gives a field turns it.
  if (rtl) orv_xaml_label_set_direction(field, 1, alignment);
  winui_state().field_nodes.borrow_mut("text fields already borrowed")->insert_or_assign(field, context);
  return field;
}

void update_text_field(ElementHandle* field, const TextFieldUpdate& update) {
  std::visit(
      [&](const auto& change) {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, TextFieldUpdate::SetText>) {
          if (change.from_edit) return;  // the field already shows it
          // Left plain while meant secure, the field would show it in clear.
          if (withhold_field_text(field, change.text)) return;
          write_field_text(field, change.text);
        } else if constexpr (std::is_same_v<T, TextFieldUpdate::Placeholder>) {
          orv_xaml_text_field_set_placeholder(field, to_shim_text(change.text).c_str());
        } else if constexpr (std::is_same_v<T, TextFieldUpdate::Enabled>) {
          set_field_enabled(field, change.enabled);
        } else if constexpr (std::is_same_v<T, TextFieldUpdate::Select>) {
          orv_xaml_text_field_select(field, shim_index(change.start), shim_index(change.end));
        }  // a field label is not shown inside this platform's fields
      },
      update.change);
}

ElementHandle* create_picker(const orv_core::tree::PickerProps& props, ContextWord context) {
  const std::string options = to_shim_text(join_items(props.options, '\n'));
  ElementHandle* picker = orv_picker_xaml_new(props.style, options.c_str(), shim_index(props.selected), context,
                                              on_index_selected);
  if (!props.enabled) orv_picker_xaml_set_enabled(picker, 0);
  take_layout_direction(picker);
  return picker;
}

void update_picker(ElementHandle* picker, const PickerUpdate& update) {
  // A refill or a new index moves the control's selection, which it reports.
  const OwnWrite own;
  std::visit(
      [&](const auto& change) {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, PickerUpdate::SelectedIndex>) {
          orv_picker_xaml_set_selected(picker, shim_index(change.index));
        } else if constexpr (std::is_same_v<T, PickerUpdate::Options>) {
          orv_picker_xaml_set_options(picker, to_shim_text(join_items(change.options, '\n')).c_str());
        } else {
          orv_picker_xaml_set_enabled(picker, flag(change.enabled));
        }
      },
      update.change);
}

}  // namespace orv_toolkit_winui
