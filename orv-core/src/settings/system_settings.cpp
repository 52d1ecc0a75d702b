/*
 * Supplies theme, dark mode, text scale, reduced motion, layout direction and standard edit
 * actions, caching what it can per thread. Signals are created when first needed, and the refresh
 * functions push new backend values into them so that their readers update. When the backend gives
 * no answer to a dark mode or motion refresh, the earlier values stay. Some values come from
 * environment variables instead.
 */
#include "orv/localization_ui/app_locale.hpp"
#include "orv/core/settings/system_settings.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "orv/base/utf8.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/thread_record.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_core::settings {
namespace {

using orv_reactive::Signal;

// A third value beside 0 and 1, which makes the next layout_is_rtl consult ORV_LOCALE.
constexpr std::uint8_t kRtlUndetermined = 2;

struct SettingsState {
  std::optional<Signal<orv_spec::ThemePalette>> theme;
  std::optional<Signal<bool>> dark_mode;
  std::optional<Signal<bool>> reduce_motion_signal;
  std::optional<orv_reactive::Trigger> text_scale_changed;
  bool reported_reduce_motion = false;
  std::uint8_t rtl = kRtlUndetermined;
  std::array<std::uint64_t, 6> standard_actions{};  // cut … select all, undo, redo; 0 none
};

SettingsState& state() { return shell::thread_record<SettingsState>(); }

// Each signal gets a detached scope of its own: it lives as long as the
// thread and belongs to no window.
template <class T>
Signal<T> detached_signal(T value) {
  return orv_reactive::with_scope(orv_reactive::Scope::new_detached(),
                                  [&] { return Signal<T>::create(std::move(value)); });
}

// Also hands the palette to orv_spec, so a caller that ignores the result still relies on this
// call.
orv_spec::ThemePalette current_palette() {
  orv_spec::ThemePalette palette = shell::try_system_palette().value_or(orv_spec::theme_palette());
  orv_spec::set_theme_palette(palette);
  return palette;
}

Signal<bool> dark_mode_signal() {
  SettingsState& s = state();
  // The backend is asked only for the first value; later ones come through refresh_appearance.
  if (!s.dark_mode) {
    const bool dark = shell::backend_call([](tree::NodeOps& t) { return t.is_dark_mode(); });
    s.dark_mode = detached_signal(dark);
  }
  return *s.dark_mode;
}

// Only the exact text "1" counts; "true" or "01" leaves the switch off.
bool env_is_one(const char* name) {
  const char* value = std::getenv(name);
  return value && std::strcmp(value, "1") == 0;
}

bool reduce_motion_override() {
  static const bool on = reduce_motion_from_env();  // once per process
  return on;
}

// The first call for a slot registers its action and later calls return the same id, dropping the
// action they pass. The slot must be below 6.
std::uint64_t standard_action(std::size_t slot, std::function<void()> action) {
  std::uint64_t& id = state().standard_actions[slot];
  if (id == 0) id = menu::register_action(std::move(action));
  return id;
}

}  // namespace

orv_spec::ThemePalette system_theme() {
  SettingsState& s = state();
  if (!s.theme) s.theme = detached_signal(current_palette());
  return s.theme->get();
}

// Unlike system_theme, this creates neither the record nor the signal, so it also works when the
// thread's record is gone.
orv_spec::ThemePalette drawing_theme() {
  const SettingsState* s = shell::thread_record_if_alive<SettingsState>();
  return s && s->theme ? s->theme->get() : orv_spec::theme_palette();
}

bool system_dark_mode() { return dark_mode_signal().get(); }

void refresh_appearance() {
  const std::optional<bool> dark = shell::try_is_dark_mode();
  if (!dark) return;
  SettingsState& s = state();
  if (s.dark_mode) s.dark_mode->set(*dark);
  else s.dark_mode = detached_signal(*dark);
  // Fetched even when no theme signal exists, because current_palette also updates the palette
  // held by orv_spec.
  const orv_spec::ThemePalette palette = current_palette();
  if (s.theme) s.theme->set(palette);
}

void set_color_scheme(std::optional<bool> dark) {
  // The backend's scheme byte: 0 light, 1 dark, 2 the system's.
  shell::backend_set_color_scheme(!dark ? 2 : (*dark ? 1 : 0));
  // Brings the signals up to date with the new scheme before returning, as far as the backend
  // answers.
  refresh_appearance();
}

double system_text_scale(const text::TextFont& font) {
  if (shell::core_state_slot() != shell::SlotState::alive || !shell::tree_installed()) return 1.0;
  SettingsState& s = state();
  // The scale depends on the font, so no single value can be cached; one trigger stands for all
  // fonts and each read asks the backend.
  if (!s.text_scale_changed)
    s.text_scale_changed = orv_reactive::with_scope(orv_reactive::Scope::new_detached(),
                                                    [] { return orv_reactive::Trigger::create(); });
  s.text_scale_changed->track();
  return shell::backend_call(
      [&](tree::NodeOps& t) { return t.text_scale(tree::AnyValue::of(font)); });
}

void notify_text_scale_changed() {
  if (const auto& trigger = state().text_scale_changed) trigger->notify();
  // Text measured at the old scale makes existing layout stale, so all of it is invalidated before
  // the layout pass.
  shell::backend_call([](tree::NodeOps& t) {
    t.invalidate_all_layout();
    t.layout_if_dirty();
  });
}

bool reduce_motion_from_env() {
  return env_is_one("ORV_TEST_FAST") || env_is_one("ORV_REDUCE_MOTION");
}

std::optional<orv_geometry::Tint> app_tint() {
  const char* value = std::getenv("ORV_APP_TINT");
  if (!value || !orv::utf8::is_valid(value)) return std::nullopt;
  return orv_geometry::parse_tint(value);
}

// Reads the plain flag, not the signal, so calling this does not subscribe the reader.
bool system_reduce_motion() { return reduce_motion_override() || state().reported_reduce_motion; }

void refresh_reduce_motion() {
  const bool override_on = reduce_motion_override();
  const std::optional<bool> reported = shell::try_reduce_motion();
  if (!reported) return;
  SettingsState& s = state();
  // The report is stored without the override, while the signal carries both: with the override on
  // and a report of false, the flag is false and the signal true.
  s.reported_reduce_motion = *reported;
  if (s.reduce_motion_signal) s.reduce_motion_signal->set(override_on || *reported);
}

// The direction is worked out once and kept until set_layout_rtl replaces it. A missing, invalid
// or left-to-right locale gives 0.
bool layout_is_rtl() {
  SettingsState& s = state();
  if (s.rtl == kRtlUndetermined) {
    const char* locale = std::getenv("ORV_LOCALE");
    s.rtl = locale && orv::utf8::is_valid(locale) && orv_localization_ui::is_rtl_language(locale) ? 1 : 0;
  }
  return s.rtl == 1;
}

void set_layout_rtl(std::uint8_t rtl) { state().rtl = rtl; }

std::uint64_t edit_command_action(std::uint8_t code) {
  // Codes 0 to 3 are used directly as slots; 4 and 5 belong to undo and redo.
  if (code > 3) return 0;  // no such command
  return standard_action(code, [code] { shell::run_edit_command_hook(code); });
}

std::uint64_t undo_action(bool redo) {
  return standard_action(redo ? 5 : 4, [redo] { shell::run_undo_hook(redo ? 1 : 0); });
}

}  // namespace orv_core::settings
