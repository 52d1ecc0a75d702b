#pragma once
// The bodies behind the process-wide callbacks (windows, the application,
// system settings) and the navigation, inspector and loaded-control
// callbacks. Each runs inside the FFI guard.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_winui {

// The main window the content-size query asks about; set by start-up.
void set_main_window(OrvHostWindow* window);
OrvHostWindow* main_window();

extern "C" {
void on_present_result(std::uint64_t request, std::int32_t kind, std::int32_t value,
                       const char* text);
void on_main_resized(std::int32_t width, std::int32_t height);
void on_quit_request();
void on_window2_resized(std::uint64_t window, std::int32_t width, std::int32_t height);
void on_window2_close(std::uint64_t window);
void on_window2_active(std::uint64_t window, std::int32_t active);
void on_title_bar_inset(std::uint64_t window, double inset);
void on_window_state(std::uint64_t window, std::int32_t state);
void on_lifecycle(std::int32_t code);
void on_menu_command(std::uint64_t command);
void on_status_item(std::int32_t exit_flag, std::uint64_t command);
void on_toolbar_search(std::uint64_t item, std::int32_t kind, std::int32_t value, const char* text);
void on_forwarded_args(const char* bytes, std::int32_t length);
void on_pointer_mode(std::int32_t mode);
void on_appearance_changed();
void on_reduce_motion_setting();
void on_text_scale_setting();

void on_nav_selected(std::uint64_t context, std::int32_t index);
void on_nav_content_resized(std::uint64_t context, std::int32_t which, std::int32_t width,
                            std::int32_t height);
void on_nav_back(std::uint64_t context);
void on_tab_event(std::uint64_t context, std::int32_t action, std::int32_t index, const char* text);
void on_inspector_resized(std::uint64_t context, std::int32_t side, std::int32_t width,
                          std::int32_t height);
void on_control_loaded(std::uint64_t context);
}

}  // namespace orv_toolkit_winui
