#include "orv/travel/app.hpp"

#include "orv/base/log.hpp"
#include "orv/core/logger/logger.hpp"
#include "orv/core/shell/app_localization.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/travel/map_canvas.hpp"
#include "orv/travel/texts.hpp"

namespace orv_travel {

orv_spec::AppConfig app_config() {
  orv_spec::AppConfig config = orv_spec::app_config_default();
  std::vector<std::string> supported;
  for (const orv_localization::Catalog& catalog : app_catalogs()) supported.emplace_back(catalog.locale);
  config.locales = orv_spec::LocaleConfig{"en", std::move(supported)};
  config.title_callback = [](std::string& title) { title = app_window_title(); };
  config.window_size = {1040, 860};
  config.min_size = orv_spec::WindowSize{320, 400};
  config.version = "0.2.0";
  return config;
}

std::string app_window_title() { return message("app_title").resolve(); }

orv_core::shell::RootView app_root_view(std::function<void(const AppState&)> made) {
  return [made = std::move(made)](orv_core::tree::NodeId parent) {
    const AppState state = AppState::create();
    if (made) made(state);
    root_view(state).build({parent});
  };
}

// The shell schedules the autodrive script 800 ms after the window is
// ready, right after building the root view. Posted from here, the delayed
// quit is scheduled after that script, with the same delay, so the loop
// runs the script first and ends on its next turn, through the shell's
// quit-all step (the status item's Quit).
orv_core::shell::RootView quitting_after_autodrive(orv_core::shell::RootView root_view) {
  return [root_view = std::move(root_view)](orv_core::tree::NodeId parent) {
    root_view(parent);
    orv_core::shell::main_poster_call([] {
      orv_core::shell::app_post_delayed(orv_core::shell::kAutodriveDelayMs,
                                        [] { orv_core::windows::quit_from_status_item(); });
    });
  };
}

int app_main(orv_core::shell::BackendStart& backend, orv_core::shell::RootView root_view) {
  // The map's warning below comes before run_app: it too honours ORV_LOG
  // and reads like every later line.
  orv_core::logger::log_init();
  orv_core::shell::set_app_catalogs(app_catalogs());
  // Without its data the map says it is unavailable; the rest of the
  // application works as before.
  if (const auto installed = install_map_canvas(); !installed)
    ORV_LOG(orv::log::warn, "orv_travel", "orv-travel: {}", installed.error());
  orv_core::shell::run_app(app_config(), backend, root_view ? std::move(root_view) : app_root_view());
  return 0;
}

}  // namespace orv_travel
