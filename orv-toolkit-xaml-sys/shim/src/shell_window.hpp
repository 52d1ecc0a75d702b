#pragma once
// The hidden window that runs posted work once the main window is gone,
// for an application that keeps running without windows (a tray app).

#include <cstdint>

#include "orv/ui/window.hpp"

namespace orv_toolkit_xaml_sys::shim {

void set_keep_running(int32_t on);
// The hidden window, made on first use; null when it cannot be opened.
orv_ui::Window* shell_window();
// Under the post lock, as the main window goes: the shell window, when one
// was made, takes over the posts. Answers whether it did.
bool shell_takes_over_posts();
void close_shell_window();

}  // namespace orv_toolkit_xaml_sys::shim
