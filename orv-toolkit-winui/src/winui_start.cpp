#include "orv/toolkit_winui/winui_start.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "orv/base/log.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/core/colour/mix.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/geometry/oklab.hpp"
#include "orv/spec/asset_roots.hpp"
#include "orv/toolkit_winui/collections.hpp"
#include "orv/toolkit_winui/control_callbacks.hpp"
#include "orv/toolkit_winui/native_renderers.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/gesture_callbacks.hpp"
#include "orv/toolkit_winui/resource_paths.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/ui_language.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"

#include "log_target.hpp"

namespace orv_toolkit_winui {
namespace {

namespace fs = std::filesystem;
using orv_geometry::Rgba;

// 0x00RRGGBB, each channel clamped, scaled and rounded; alpha is not carried.
std::uint32_t palette_word(const Rgba& color) {
  auto channel = [](double value) {
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    return static_cast<std::uint32_t>(std::lround(clamped * 255));
  };
  return channel(color.r) << 16 | channel(color.g) << 8 | channel(color.b);
}

Rgba lightness_shifted(const Rgba& color, double delta) {
  orv_geometry::Oklch lch = orv_geometry::srgb_to_oklch(color);
  lch.l = std::clamp(lch.l + delta, 0.0, 1.0);
  return orv_geometry::oklch_to_srgb(lch);
}

bool same_path(const fs::path& a, const fs::path& b) {
  return a.lexically_normal() == b.lexically_normal();
}

// The application's fonts beside the executable; each failure is logged
// and the next file tried.
void stage_fonts(const fs::path& exe_dir) {
  const fs::path target = exe_dir / "fonts";
  for (const fs::path& source : orv_spec::font_root_files()) {
    if (!source.has_filename()) continue;
    const fs::path destination = target / source.filename();
    if (same_path(destination, source)) continue;
    std::error_code error;
    fs::create_directories(target, error);
    if (!error) fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
    if (error)
      ORV_LOG(orv::log::warn, kLogTarget, "orv-toolkit-winui: could not stage bundled font {}: {}",
              source.string(), error.message());
  }
}

// The image roots' files beside the executable; failures are silent.
void stage_images(const fs::path& exe_dir) {
  const fs::path target = exe_dir / "images";
  for (const std::string& root : set_environment_values({"ORV_IMAGE_ROOT", "ORV_VECTOR_RASTER_ROOT"})) {
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
      if (!it->is_regular_file(error) || !it->path().has_filename()) continue;
      const fs::path destination = target / it->path().filename();
      if (same_path(destination, it->path())) continue;
      std::error_code ignored;
      fs::create_directories(target, ignored);
      fs::copy_file(it->path(), destination, fs::copy_options::overwrite_existing, ignored);
    }
  }
}

// The pieces this backend draws with native controls, registered where
// every program that starts the backend links them.
ORV_REGISTER(orv_spec::RENDERERS, &disclosure_renderer);
ORV_REGISTER(orv_spec::RENDERERS, &colorpicker_renderer);
ORV_REGISTER(orv_spec::RENDERERS, &searchfield_renderer);
ORV_REGISTER(orv_spec::RENDERERS, &combobox_renderer);
ORV_REGISTER(orv_spec::RENDERERS, &datepicker_renderer);
ORV_REGISTER(orv_spec::RENDERERS, &timepicker_renderer);

}  // namespace

OrvXamlAccentPalette accent_palette(const Rgba& first, const Rgba& second) {
  OrvXamlAccentPalette palette{};
  palette.accent = palette_word(first);
  palette.light1 = palette_word(orv_core::colour::mix_oklab(first, second, 0.5));
  palette.light2 = palette_word(second);
  palette.light3 = palette_word(lightness_shifted(second, 0.07));
  palette.dark1 = palette_word(first);
  palette.dark2 = palette_word(lightness_shifted(first, -0.07));
  palette.dark3 = palette_word(lightness_shifted(first, -0.14));
  return palette;
}

OrvXamlChrome chrome_from_config(const orv_spec::AppConfig& config) {
  const orv_spec::BackdropChoice backdrop = orv_spec::backdrop_choice(config.backdrop);
  OrvXamlChrome chrome{};
  chrome.frame_mode = config.frame_mode;
  chrome.backdrop_kind = backdrop.kind;
  chrome.backdrop_type = backdrop.kind == 2 ? backdrop.type : 0;
  chrome.shadow = config.chrome_flag;
  chrome.resizable = config.resizable;
  chrome.placement = config.size_mode.mode <= 2 ? config.size_mode.mode : 0;
  if (chrome.placement == 2) {
    chrome.x = config.size_mode.size.width;
    chrome.y = config.size_mode.size.height;
  }
  return chrome;
}

orv_core::shell::UiLoopPost WinuiStart::loop_post() {
  return {
      .post_main = [](orv_reactive::OneShot call) { post_call(std::move(call)); },
      .post_delayed = [](std::uint32_t delay_ms,
                         orv_reactive::OneShot call) { post_call_delayed(delay_ms, std::move(call)); },
  };
}

void WinuiStart::run(orv_spec::RendererMap renderers, const orv_spec::AppConfig& config,
                     WindowReady ready) {
  auto backend = std::make_unique<WinuiBackend>(std::move(renderers));

  // Before the instance check, so that a later instance can hand over.
  orv_xaml_set_forward_handler(on_forwarded_args);
  const std::string identity = to_shim_text(app_identity_for_shim());
  if (orv_xaml_claim_instance(identity.c_str()) == 0) {
    // The running instance took the command line. This one ends at once,
    // past the exit callbacks: it never ran, so it raises no termination
    // and writes no summary. What it logged is flushed first.
    std::fflush(nullptr);
    (exit_process ? exit_process : [](int code) { std::_Exit(code); })(0);
    return;
  }

  const std::int32_t min_width = config.min_size ? to_shim_int(config.min_size->width) : 0;
  const std::int32_t min_height = config.min_size ? to_shim_int(config.min_size->height) : 0;

  if (const std::optional<orv_geometry::Tint> tint = orv_core::settings::app_tint()) {
    const OrvXamlAccentPalette palette = accent_palette(tint->light, tint->dark);
    orv_xaml_set_theme_palette(&palette);
  }
  orv_xaml_set_chrome_inset_handler(on_title_bar_inset);
  const orv_reactive::Scope language = follow_ui_language();
  const orv::ScopeExit stop_following([language] { language.dispose(); });

  const OrvXamlChrome chrome = chrome_from_config(config);
  const std::string title = to_shim_text(config.window_title.value_or(config.title));
  OrvHostWindow* window =
      orv_xaml_window_new(title.c_str(), to_shim_int(config.window_size.width),
                          to_shim_int(config.window_size.height), min_width, min_height, &chrome);
  if (window == nullptr) {
    ORV_LOG(orv::log::error, kLogTarget,
            "orv-toolkit-winui: could not create the XAML window (see error above)");
    return;  // the ready step is dropped unrun
  }
  backend->main_window = window;
  set_main_window(window);

  if (const std::optional<fs::path> exe_dir = orv_spec::executable_dir()) {
    stage_fonts(*exe_dir);
    stage_images(*exe_dir);
  }
  if (const char* icon = std::getenv("ORV_APP_ICON")) orv_xaml_set_app_icon(window, icon);
  if (config.second_size) {
    orv_xaml_window_set_limits(window, config.min_size ? config.min_size->width : 0,
                               config.min_size ? config.min_size->height : 0,
                               config.second_size->width, config.second_size->height);
  }

  orv_xaml_set_status_item_handler(on_status_item);
  publish_jump_list({});
  orv_xaml_set_menu_handler(on_menu_command);
  orv_xaml_label_link_handler(on_label_link);
  orv_xaml_set_toolbar_search_handler(on_toolbar_search);
  orv_xaml_set_lifecycle_handler(on_lifecycle);
  orv_xaml_set_trace_handler(on_gesture_trace);
  orv_xaml_set_pointer_mode_handler(on_pointer_mode);
  orv_xaml_watch_text_scale(on_text_scale_setting);
  orv_xaml_set_present_handler(on_present_result);
  orv_xaml_set_window_state_handler(on_window_state);

  ElementHandle* root = orv_xaml_window_root(window);
  backend->root_element = root;
  // Synchronously, on the still hidden window: the tree, the first layout
  // and the menu bar are in place before the window shows.
  std::move(ready)(std::move(backend), handle_of(root), config.window_size.width,
                   config.window_size.height);

  orv_xaml_window_on_resize(window, on_main_resized);
  orv_xaml_set_quit_handler(on_quit_request);
  orv_xaml_set_appearance_handler(on_appearance_changed);
  orv_xaml_watch_reduce_motion(on_reduce_motion_setting);
  orv_xaml_set_window2_handlers(on_window2_resized, on_window2_close, on_window2_active);
  orv_xaml_window_show(window);
  orv_xaml_run(window);
}

}  // namespace orv_toolkit_winui
