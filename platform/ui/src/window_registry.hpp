#pragma once
// The open windows of the process (UI thread), for system-wide messages.

#include <vector>

namespace orv_ui {
class Window;
std::vector<Window*>& open_windows();
}
