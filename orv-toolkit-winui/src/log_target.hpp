#pragma once
// The log target of the backend's own messages.

namespace orv_toolkit_winui {

inline constexpr const char* kLogTarget = "orv_toolkit_winui";

}  // namespace orv_toolkit_winui
