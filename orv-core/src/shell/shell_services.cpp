/*
 * Connects the menu, the toolbar, autodrive, the status item and opened files to the running
 * shell. on_window_ready calls it once the root view is built and laid out, and the consumers set
 * here then receive their events from the pump.
 */
#include "orv/core/shell/shell_services.hpp"

#include "orv/core/autodrive/autodrive.hpp"
#include "orv/core/documents/opened_files.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/core/status/status_item.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"

namespace orv_core::shell {

void install_shell_services() {
  // A payload of any other type is dropped without an action.
  set_event_consumer(event_kind::menu_action, [](BackendEvent& event) {
    if (const auto* id = event.payload.get_if<std::uint64_t>()) menu::dispatch_menu_action(*id);
  });
  set_event_consumer(event_kind::toolbar_event, [](BackendEvent& event) {
    if (const auto* toolbar = event.payload.get_if<toolbar::ToolbarEventPayload>())
      toolbar::toolbar_event(toolbar->native_id, toolbar->event);
  });
  // A runner set before this point is kept.
  if (!start_services().run_autodrive) {
    start_services().run_autodrive = [](std::string_view commands) {
      autodrive::ShellAutodriveHost host;
      autodrive::run_autodrive(commands, host);
    };
  }
  menu::install_launcher_menu();
  status::apply_keep_running();  // the status follows the launcher menu
  documents::post_opened_files(documents::collect_open_args());
}

}  // namespace orv_core::shell
