#include "orv/toolkit_winui/native_renderers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "orv/base/panic.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/geometry/rgba.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/input_controls.hpp"
#include "orv/toolkit_winui/own_writes.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

namespace orv_toolkit_winui {
namespace {

namespace tree = orv_core::tree;
namespace kind = orv_core::tree::event_kind;
using orv_spec::NativeHandle;

constexpr std::uint8_t kInlineCalendarStyle = 2;

// A text with a NUL inside reaches these controls empty, not cut short.
std::string control_text(std::string_view text) {
  return text.find('\0') == std::string_view::npos ? std::string(text) : std::string();
}

template <class Props>
const Props& props_of(const orv::AnyValue& value, const char* message) {
  const auto* props = value.get_if<Props>();
  if (props == nullptr) orv::panic(message);
  return *props;
}

double at_least(double value, double minimum) { return std::isnan(value) ? minimum : std::max(value, minimum); }

// The control's own size, raised to the minimums; a proposed width, where
// the control takes one, replaces the measured width first.
std::pair<double, double> measured(NativeHandle view, std::optional<double> width, double min_width,
                                   double min_height) {
  double w = 0, h = 0;
  orv_xaml_measure(element_of(view), -1, -1, &w, &h);
  return {at_least(width.value_or(w), min_width), at_least(h, min_height)};
}

orv_spec::Renderer renderer(std::string_view kind, auto create, auto update, auto measure) {
  orv_spec::Renderer made;
  made.kind = kind;
  made.create = create;
  made.update = update;
  made.measure = measure;
  return made;
}

::OrvCivilDate shim_date(const orv_spec::OrvCivilDate& date) { return {date.year, date.month, date.day}; }

std::int64_t seconds_of(std::uint8_t hour, std::uint8_t minute, std::uint8_t second) {
  return std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

std::pair<double, double> datetime_measure(NativeHandle view, std::optional<double>) {
  return measured(view, std::nullopt, 120, 32);
}

void set_enabled(NativeHandle view, bool enabled) { orv_xaml_set_enabled(element_of(view), enabled ? 1 : 0); }

}  // namespace

orv_spec::Renderer disclosure_renderer() {
  return renderer(
      "orv.piece.disclosure",
      [](const orv::AnyValue& value, std::uint64_t context) {
        const auto& props = props_of<tree::DisclosureProps>(value, "orv renderer: props are not DisclosureProps");
        ElementHandle* element = orv_xaml_disclosure_new(control_text(props.title).c_str(), props.expanded ? 1 : 0,
                                                         context, disclosure_on_toggle);
        take_layout_direction(element);
        orv_xaml_on_control_loaded(element, context, on_control_loaded);
        return handle_of(element);
      },
      [](NativeHandle view, const orv::AnyValue& value) {
        const auto* change = value.get_if<tree::DisclosureChange>();
        if (change == nullptr) return;
        if (const auto* title = std::get_if<tree::DisclosureChange::Title>(&change->change)) {
          orv_xaml_disclosure_set_header(element_of(view), control_text(title->title).c_str());
        } else {
          orv_xaml_disclosure_expand(element_of(view),
                                     std::get<tree::DisclosureChange::ExpandedState>(change->change).expanded ? 1 : 0);
        }
      },
      [](NativeHandle view, std::optional<double> width) {
        double w = 0, h = 0;
        orv_xaml_disclosure_measure(element_of(view), width.value_or(-1), &w, &h);
        return std::pair{w, h};
      });
}

orv_spec::Renderer colorpicker_renderer() {
  return renderer(
      "orv.piece.colorpicker",
      [](const orv::AnyValue& value, std::uint64_t context) {
        const auto& props = props_of<tree::ColorProps>(value, "orv renderer: props are not ColorProps");
        return handle_of(orv_colorpicker_xaml_new(props.red, props.green, props.blue, props.alpha,
                                                  props.alpha_shown ? 1 : 0, control_text(props.label).c_str(),
                                                  context, colorpicker_on_change));
      },
      [](NativeHandle view, const orv::AnyValue& value) {
        if (const auto* color = value.get_if<orv_geometry::Rgba>())
          orv_colorpicker_xaml_set_color(element_of(view), color->r, color->g, color->b, color->a);
      },
      [](NativeHandle view, std::optional<double>) { return measured(view, std::nullopt, 88, 32); });
}

orv_spec::Renderer searchfield_renderer() {
  return renderer(
      "orv.piece.searchfield",
      [](const orv::AnyValue& value, std::uint64_t context) {
        const auto& props = props_of<tree::SearchProps>(value, "orv renderer: props are not SearchProps");
        return handle_of(orv_search_xaml_new(control_text(props.placeholder).c_str(),
                                             control_text(props.text).c_str(), context, text_choice_on_change));
      },
      [](NativeHandle view, const orv::AnyValue& value) {
        if (const auto* text = value.get_if<std::string>())
          orv_search_xaml_set_text(element_of(view), control_text(*text).c_str());
      },
      [](NativeHandle view, std::optional<double> width) { return measured(view, width, 160, 32); });
}

orv_spec::Renderer combobox_renderer() {
  return renderer(
      "orv.piece.combobox",
      [](const orv::AnyValue& value, std::uint64_t context) {
        const auto& props = props_of<tree::ComboProps>(value, "orv renderer: props are not ComboProps");
        ElementHandle* combo = orv_combo_xaml_new(control_text(join_items(props.items, '\n')).c_str(),
                                                  control_text(props.selected).c_str(),
                                                  control_text(props.placeholder).c_str(), context,
                                                  text_choice_on_change);
        take_layout_direction(combo);
        return handle_of(combo);
      },
      [](NativeHandle view, const orv::AnyValue& value) {
        const auto* change = value.get_if<tree::ComboChange>();
        if (change == nullptr) return;
        if (const auto* items = std::get_if<tree::ComboChange::Items>(&change->change)) {
          orv_combo_xaml_set_items(element_of(view), control_text(join_items(items->items, '\n')).c_str());
        } else {
          orv_combo_xaml_set_text(
              element_of(view), control_text(std::get<tree::ComboChange::SelectedText>(change->change).text).c_str());
        }
      },
      [](NativeHandle view, std::optional<double> width) { return measured(view, width, 120, 32); });
}

orv_spec::Renderer datepicker_renderer() {
  return renderer(
      "orv.piece.datepicker",
      [](const orv::AnyValue& value, std::uint64_t context) {
        const auto& props = props_of<tree::DatePickerProps>(value, "orv renderer: props are not DateProps");
        // An absent bound crosses as a zeroed date beside its presence flag.
        const ::OrvCivilDate none{0, 0, 0};
        ElementHandle* picker = orv_datetime_xaml_date_new(
            props.style == kInlineCalendarStyle ? 1 : 0, shim_date(props.value), props.minimum_present ? 1 : 0,
            props.minimum_present ? shim_date(props.minimum) : none, props.maximum_present ? 1 : 0,
            props.maximum_present ? shim_date(props.maximum) : none, context, datepicker_on_change);
        orv_xaml_set_enabled(picker, props.enabled ? 1 : 0);
        take_layout_direction(picker);
        return handle_of(picker);
      },
      [](NativeHandle view, const orv::AnyValue& value) {
        const auto* change = value.get_if<tree::DatePickerUpdate>();
        if (change == nullptr) return;
        if (const auto* date = std::get_if<tree::DatePickerUpdate::Value>(&change->change)) {
          const OwnWrite own;
          orv_datetime_xaml_date_set(element_of(view), shim_date(date->date));
        } else {
          set_enabled(view, std::get<tree::DatePickerUpdate::Enabled>(change->change).enabled);
        }
      },
      datetime_measure);
}

orv_spec::Renderer timepicker_renderer() {
  return renderer(
      "orv.piece.timepicker",
      [](const orv::AnyValue& value, std::uint64_t context) {
        const auto& props = props_of<tree::TimeProps>(value, "orv renderer: props are not TimeProps");
        ElementHandle* picker = orv_datetime_xaml_time_new(seconds_of(props.hour, props.minute, props.second),
                                                           context, timepicker_on_change);
        orv_xaml_set_enabled(picker, props.enabled ? 1 : 0);
        return handle_of(picker);
      },
      [](NativeHandle view, const orv::AnyValue& value) {
        const auto* change = value.get_if<tree::TimeChange>();
        if (change == nullptr) return;
        if (const auto* time = std::get_if<tree::TimeChange::Value>(&change->change)) {
          const OwnWrite own;
          orv_datetime_xaml_time_set(element_of(view), seconds_of(time->hour, time->minute, time->second));
        } else {
          set_enabled(view, std::get<tree::TimeChange::Enabled>(change->change).enabled);
        }
      },
      datetime_measure);
}

std::string color_text(double red, double green, double blue, double alpha) {
  std::string text;
  for (const double channel : {red, green, blue, alpha}) {
    char buffer[400];  // room for the longest fixed form of a double
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, channel, std::chars_format::fixed);
    if (!text.empty()) text.push_back(' ');
    text.append(buffer, ec == std::errc() ? end : buffer);
  }
  return text;
}

extern "C" void disclosure_on_toggle(std::uint64_t context, std::int32_t expanded) {
  orv_process::ffi_guard([&] {
    emit_native_event(context, native_event(kind::toggled, std::uint8_t{expanded != 0}));
  });
}

extern "C" void colorpicker_on_change(std::uint64_t context, double red, double green, double blue, double alpha) {
  orv_process::ffi_guard([&] {
    emit_native_event(context, native_event(kind::custom, tree::CustomEvent{color_text(red, green, blue, alpha),
                                                                            "colorpicker:value", 0}));
  });
}

extern "C" void text_choice_on_change(std::uint64_t context, const char* text) {
  orv_process::ffi_guard([&] { emit_native_event(context, native_event(kind::text_changed, from_shim_text(text))); });
}

extern "C" void datepicker_on_change(std::uint64_t context, std::int32_t year, std::int32_t month,
                                     std::int32_t day) {
  orv_process::ffi_guard([&] {
    if (OwnWrite::active() || month < 1 || day < 1) return;  // an echo, or no date
    const std::optional<orv_spec::OrvCivilDate> date =
        orv_spec::OrvCivilDate::make(year, static_cast<std::uint32_t>(month), static_cast<std::uint32_t>(day));
    if (!date) return;  // no such day: nothing to report
    emit_native_event(context,
                      native_event(kind::custom, tree::CustomEvent{{}, "datepicker:value",
                                                                   static_cast<double>(date->days_since_epoch())}));
  });
}

extern "C" void timepicker_on_change(std::uint64_t context, std::int64_t seconds) {
  orv_process::ffi_guard([&] {
    if (OwnWrite::active()) return;  // the picker answering the backend's write
    emit_native_event(context,
                      native_event(kind::custom, tree::CustomEvent{{}, "timepicker:value", static_cast<double>(seconds)}));
  });
}

}  // namespace orv_toolkit_winui
