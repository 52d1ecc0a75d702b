#pragma once
// The bars a window hosts above its content: the menu bar and the toolbar.
// The window layout places them; menus and toolbars fill them. UI thread.

#include "orv/ui/element.hpp"
#include "orv/ui/window.hpp"

namespace orv_toolkit_xaml_sys::shim {

struct WindowBars {
  orv_ui::Ref<orv_ui::Element> menu_bar;
  orv_ui::Ref<orv_ui::Element> toolbar;
};

// Null when the window hosts neither.
WindowBars* bars_of(const orv_ui::Window* window);
WindowBars& bars_for(const orv_ui::Window* window);
void forget_bars(const orv_ui::Window* window);
void clear_window_bars();

}  // namespace orv_toolkit_xaml_sys::shim
