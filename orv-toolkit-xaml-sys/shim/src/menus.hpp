#pragma once
// Menus from the backend's menu model text: the window menu bars, context
// menus and the menus of toolbar buttons. A chosen item reports its command
// through the menu handler; the exit role closes the main window, the
// close role the window that holds the item. UI thread only.

#include <vector>

#include "menu_model.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/window.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

// The entries of a menu. With `register_punctuation`, accelerators of the
// punctuation keys with modifiers go to the loop's accelerator table.
std::vector<orv_ui::MenuEntry> menu_entries(const std::vector<menu_model::Node>& nodes, bool register_punctuation);
orv_ui::Ref<orv_ui::Element> menu_flyout_from_text(const char* text);

// Replaces the bar named "orv_menubar" in `root`; null for no bar.
orv_ui::Ref<orv_ui::Element> build_menu_bar(orv_ui::Element& root, const char* text, bool register_punctuation);

// What a window's key preview does for its menus, after the accelerator
// table: Alt plus a letter opens the menu with that access key, and the
// menus' own accelerators invoke their items, unless the focus takes text
// (see `focus_takes_text`) or is a text box.
bool run_menu_keys(orv_ui::Window& window, const orv_ui::KeyInput& key, int32_t held_mask);

// The key preview of every window, main or secondary: the accelerator
// table first, whichever window has the key (it holds the main menu bar's
// punctuation keys), then the window's own menus. Repeats match again.
bool preview_window_keys(orv_ui::Window& window, const orv_ui::KeyInput& key);
// For a key the focused text box (or password box, or editable combo box)
// left unhandled: the window's menu accelerators.
bool run_menu_keys_left_by_text_box(orv_ui::Window& window, const orv_ui::KeyInput& key);

void set_app_menu(OrvHostWindow* window, const char* text);
void window_set_menu(OrvWindow2* window, const char* text);
void set_context_menu(ElementHandle* element, const char* text);
void show_context_menu(ElementHandle* element, const char* text);

}  // namespace orv_toolkit_xaml_sys::shim
