#pragma once
// What this backend renders natively, feature by feature: the fixed answer
// table pieces consult before choosing a native control or a composed one.

#include "orv/core/backend/capability.hpp"

namespace orv_toolkit_winui {

// Pure: `later_os_build` answers the one question that depends on the
// system (a window material needs a recent build).
orv_core::Support winui_capability(orv_core::Cap cap, bool later_os_build);

}  // namespace orv_toolkit_winui
