#include "orv/toolkit_winui/winui_backend.hpp"

// The operations whose native side arrives with later view modules (visual
// state reads, the jump list's dynamic entries, sharing); until then the
// backend answers as one without them: nothing changes and reads answer
// empty.

namespace orv_toolkit_winui {

orv_core::NativeVisualState WinuiBackend::query_view(orv_core::NativeHandle /*view*/) { return {}; }
void WinuiBackend::set_jump_list(const orv_core::LauncherShortcutItems& /*items*/) {}
void WinuiBackend::share(const orv_core::ShareItems& /*items*/,
                         std::optional<orv_core::NativeHandle> /*anchor*/) {}

}  // namespace orv_toolkit_winui
