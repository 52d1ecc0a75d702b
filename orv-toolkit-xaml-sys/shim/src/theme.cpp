/*
 * Decides between light and dark, writes the result to window roots, and serves theme colours, the
 * accent palette and the system's text scale and animation settings. The appearance mode, palette,
 * callbacks and watch tokens sit in one static state; an override outranks the stored mode, and
 * the system setting is asked last. A new mode is stored first and then pushed to the windows,
 * after which the followers run, so a follower already reads the new decision. Both watchers take
 * one path: a settings change is compared, a notification is posted, and the callback is loaded
 * again when the post runs.
 */
#include "theme.hpp"

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "host.hpp"
#include "island.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/settings.hpp"
#include "posting.hpp"
#include "records.hpp"
#include "windows.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::Prop;

// The starting dictionary is depth 0 and only a greater depth than this ends the search, so depths
// 0 to 12 are visited. The bound also ends a cycle of merged dictionaries.
constexpr int kMaxDepth = 12;

struct ThemeState {
  // Holds 0, 1 or 2 only: set_appearance_mode turns other values into 0.
  uint32_t app_mode = 0;
  std::optional<OrvXamlAccentPalette> palette;
  // Atomic because the thread a settings change arrives on reads it while another may store. Posts
  // carry the slot's address, so the slot must outlive them; the static state sees to that.
  std::atomic<OrvXamlNotifyCallback> on_text_scale{nullptr};
  std::atomic<OrvXamlNotifyCallback> on_reduce_motion{nullptr};
  std::optional<orv_ui::SettingsWatchToken> text_scale_watch;
  std::optional<orv_ui::SettingsWatchToken> reduce_motion_watch;
};

ThemeState& state() {
  static ThemeState s;
  return s;
}

std::vector<std::function<void()>>& theme_followers() {
  static std::vector<std::function<void()>> followers;
  return followers;
}

// The mode the roots request: the override, else the appearance mode.
uint32_t effective_mode() {
  switch (theme_override()) {
    case ThemeOverride::light: return 1;
    case ThemeOverride::dark: return 2;
    default: return state().app_mode;
  }
}

// `dark` comes apart from `mode` because mode 0 still needs a background: on a dark system the
// theme is then inherit, yet the background is 0xFF202020. Light gives 0xFFF3F3F3.
void apply_root_theme(orv_ui::Element& root, uint32_t mode, bool dark) {
  root.set(Prop::requested_theme,
           orv_ui::enum_value(mode == 1   ? orv_ui::Theme::light
                              : mode == 2 ? orv_ui::Theme::dark
                                          : orv_ui::Theme::inherit));
  uint8_t level = dark ? 0x20 : 0xF3;
  root.set(Prop::background, orv_ui::solid({0xFF, level, level, level}));
}

// A window's own theme wins over the application's.
void apply_window_theme(orv_ui::Element& root, int32_t window_theme) {
  // The two scales differ: a window theme of 1 is dark and becomes mode 2, while other values
  // become mode 1, light. Callers filter out negative values first.
  apply_root_theme(root, window_theme == 1 ? 2 : 1, window_theme == 1);
}

std::optional<uint32_t> color_of(const orv_ui::Value& value) {
  if (auto* color = std::get_if<orv_ui::Color>(&value)) return color->to_argb();
  // An empty brush reference and a brush that is not a solid colour both give no colour.
  if (auto* brush = std::get_if<orv_ui::BrushRef>(&value); brush && *brush)
    if (auto* solid = std::get_if<orv_ui::SolidBrush>(brush->get())) return solid->color.to_argb();
  return std::nullopt;
}

// Posts the callback from whatever thread the change arrived on.
void post_notify(std::atomic<OrvXamlNotifyCallback>& slot) {
  // Checked here to spare a useless post and again when the post runs, since the callback may have
  // been replaced or cleared in between.
  if (!slot.load()) return;
  post([](void* data) {
         auto* s = static_cast<std::atomic<OrvXamlNotifyCallback>*>(data);
         if (OrvXamlNotifyCallback callback = s->load()) callback();
       },
       &slot);
}

// Stores the callback; the first call subscribes, once, to the changes
// `changed` picks out.
template <class Changed>
void watch(std::atomic<OrvXamlNotifyCallback>& slot,
           std::optional<orv_ui::SettingsWatchToken>& token, OrvXamlNotifyCallback handler,
           Changed changed) {
  // Stored before subscribing, so a change that arrives at once finds the handler. Later calls
  // only swap the callback; a null one silences it and leaves the subscription in place.
  slot.store(handler);
  if (token) return;
  token = orv_ui::watch_system_settings(
      [&slot, changed](const orv_ui::SystemSettings& before, const orv_ui::SystemSettings& after) {
        if (changed(before, after)) post_notify(slot);
      });
}

}  // namespace

void apply_application_theme(orv_ui::Element& root) {
  apply_root_theme(root, effective_mode(), is_dark_theme());
}

bool theme_override_in_force() { return effective_mode() != 0; }

bool is_dark_theme() {
  switch (theme_override()) {
    case ThemeOverride::light: return false;
    case ThemeOverride::dark: return true;
    default: break;
  }
  if (state().app_mode != 0) return state().app_mode == 2;
  return orv_ui::system_settings().dark;
}

void set_appearance_mode(uint32_t mode) {
  state().app_mode = mode == 1 || mode == 2 ? mode : 0;
  apply_theme_to_windows();
}

void apply_theme_to_windows() {
  Host& h = host();
  const uint32_t mode = effective_mode();
  const bool dark = is_dark_theme();
  if (h.main_record && h.main_record->window && h.main_record->root_canvas)
    apply_root_theme(*h.main_record->root_canvas, mode, dark);
  for (auto& [window, record] : h.windows.secondary)
    if (record->root_canvas) apply_root_theme(*record->root_canvas, mode, dark);
  for (auto& [window, slot] : h.windows.slots) {
    // A negative value means the window has no theme of its own. This loop follows the two above
    // so that, on a root they also wrote, the window's own theme is the one that stays.
    if (slot.entry.window_theme < 0) continue;
    if (auto* root = window->content()) apply_window_theme(*root, slot.entry.window_theme);
  }
  // Runs last, when the roots are already written. A follower must not call follow_theme from
  // here: growing the vector can invalidate this loop.
  for (const auto& follower : theme_followers()) follower();
}

void follow_theme(std::function<void()> follower) { theme_followers().push_back(std::move(follower)); }

int32_t element_is_dark(ElementHandle* element) {
  orv_ui::Element* e = element_of(element);
  if (e && e->window())
    if (WindowSlot* slot = slot_of(e->window()); slot && slot->entry.window_theme >= 0)
      return slot->entry.window_theme == 1;
  return is_dark_theme();
}

std::optional<uint32_t> find_theme_color(const orv_ui::ResourceDictionary* dictionary, bool dark,
                                         const char* key, int depth) {
  if (!dictionary || !key || depth > kMaxDepth) return std::nullopt;
  static const std::array<const char*, 2> kDark{"Dark", "Default"};
  static const std::array<const char*, 1> kLight{"Light"};
  const std::string name = key;
  // One theme name is searched completely, merged dictionaries included, before the next. For a
  // dark lookup, a colour merged deep into "Dark" therefore beats one held directly by "Default".
  auto search_theme = [&](const char* theme) -> std::optional<uint32_t> {
    const orv_ui::ResourceDictionary* themed = dictionary->find_theme_dictionary(theme);
    if (!themed) return std::nullopt;
    // An entry under this key that holds no colour does not end the search; the merged
    // dictionaries are still tried.
    if (const orv_ui::Value* value = themed->own(name))
      if (auto color = color_of(*value)) return color;
    for (const auto& merged : themed->merged())
      if (auto color = find_theme_color(merged.get(), dark, key, depth + 1)) return color;
    return std::nullopt;
  };
  if (dark) {
    for (const char* theme : kDark)
      if (auto color = search_theme(theme)) return color;
  } else {
    for (const char* theme : kLight)
      if (auto color = search_theme(theme)) return color;
  }
  for (const auto& merged : dictionary->merged())
    if (auto color = find_theme_color(merged.get(), dark, key, depth + 1)) return color;
  return std::nullopt;
}

int32_t theme_color(const char* key, int32_t dark, uint32_t* out_color) {
  // Found means written: without a place to write, nothing is found.
  if (!key || !out_color) return 0;
  auto color = find_theme_color(&orv_ui::application_resources(), dark != 0, key);
  if (!color) return 0;
  *out_color = *color;
  return 1;
}

void set_theme_palette(const OrvXamlAccentPalette* palette) {
  // Null keeps the palette set before. The new values reach the resources only when
  // install_theme_palette runs.
  if (palette) state().palette = *palette;
}

void install_theme_palette() {
  const auto& palette = state().palette;
  if (!palette) return;
  const std::pair<const char*, uint32_t> entries[] = {
      {"SystemAccentColor", palette->accent},        {"SystemAccentColorLight1", palette->light1},
      {"SystemAccentColorLight2", palette->light2},  {"SystemAccentColorLight3", palette->light3},
      {"SystemAccentColorDark1", palette->dark1},    {"SystemAccentColorDark2", palette->dark2},
      {"SystemAccentColorDark3", palette->dark3}};
  // The alpha byte is forced on, so 0x00336699 is stored as 0xFF336699.
  for (auto [key, color] : entries)
    orv_ui::application_resources().set(key, orv_ui::Color::argb(color | 0xFF000000u));
}

double system_text_scale() { return orv_ui::system_settings().text_scale; }
int32_t reduce_motion() { return orv_ui::system_settings().animations_enabled ? 0 : 1; }

void watch_text_scale(OrvXamlNotifyCallback handler) {
  ThemeState& s = state();
  watch(s.on_text_scale, s.text_scale_watch, handler,
        [](const orv_ui::SystemSettings& a, const orv_ui::SystemSettings& b) {
          return a.text_scale != b.text_scale;
        });
}

void watch_reduce_motion(OrvXamlNotifyCallback handler) {
  ThemeState& s = state();
  watch(s.on_reduce_motion, s.reduce_motion_watch, handler,
        [](const orv_ui::SystemSettings& a, const orv_ui::SystemSettings& b) {
          return a.animations_enabled != b.animations_enabled;
        });
}

// Clearing the tokens lets a later watch call subscribe again, and clearing the callbacks makes a
// notification still in the queue do nothing. The followers are kept.
void reset_theme_state() {
  ThemeState& s = state();
  if (s.text_scale_watch) orv_ui::unwatch_system_settings(*s.text_scale_watch);
  if (s.reduce_motion_watch) orv_ui::unwatch_system_settings(*s.reduce_motion_watch);
  s.text_scale_watch.reset();
  s.reduce_motion_watch.reset();
  s.on_text_scale.store(nullptr);
  s.on_reduce_motion.store(nullptr);
  s.app_mode = 0;
  s.palette.reset();
}

}  // namespace orv_toolkit_xaml_sys::shim
