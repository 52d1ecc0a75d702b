// The host services outside the windows: the taskbar jump list and the
// system share sheet.

#include "orv/base/log.hpp"
#include "orv/platform_windows/share.hpp"
#include "orv/toolkit_winui/resource_paths.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

namespace orv_toolkit_winui {

void WinuiBackend::set_jump_list(const orv_core::LauncherShortcutItems& items) {
  publish_jump_list(jump_list_entries(items));
}

// The sheet is shown for the active window, whatever `anchor` names. Sharing
// answers nothing, so a failure is only logged.
void WinuiBackend::share(const orv_core::ShareItems& items, std::optional<orv_core::NativeHandle> /*anchor*/) {
  const auto* shared = items.get_if<orv_core::ShareLink>();
  if (!shared) return;
  if (auto shown = orv_platform_windows::share_sheet_show(shared->link, shared->title); !shown)
    ORV_LOG(orv::log::warn, "orv_toolkit_winui", "orv-toolkit-winui: the share sheet failed: {}",
            shown.error().message);
}

}  // namespace orv_toolkit_winui
