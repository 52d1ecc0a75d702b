#pragma once
// Settings of the application as a whole: the taskbar button's badge and
// progress, the window icon, the jump list and opening URLs with the
// desktop's opener. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "orv_xaml.h"
#include "platform/os/shell.hpp"

namespace orv_toolkit_xaml_sys::shim {

void set_alert_badge(int32_t kind, int32_t count);
void set_app_progress(int32_t state, double value);
void set_app_icon(OrvHostWindow* window, const char* path);
// The small icon the last set_app_icon loaded, or null.
platform_os::IconRef app_small_icon();
// Applies the stored badge and progress once the main window exists.
void apply_taskbar_state();
void set_jump_list(const char* app_id, const char* lines);
std::vector<platform_os::JumpTask> parse_jump_list(const char* lines);
// Only http, https and mailto URLs are handed to the opener.
bool is_openable_url(std::string_view url);
void open_url(const char* url);
// Whether the system is recent enough for window materials: they are never
// applied by this host, so no system counts.
int32_t later_os_build();
void clear_window_settings();

}  // namespace orv_toolkit_xaml_sys::shim
