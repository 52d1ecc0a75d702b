#pragma once
// Each window's toolbar: a command bar named "orv_toolbar" above the
// content, filled one item text at a time by the backend, with its items'
// clicks, toggles, segment choices and search input reported back. UI
// thread only.

#include <cstdint>

#include "orv/ui/command_bar.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

void toolbar_insert(void* window, int32_t is_secondary, int32_t position, const char* text);
void toolbar_remove(void* window, const char* id);
void toolbar_display(void* window, int32_t is_secondary);
int32_t toggle_sidebar();
void toolbar_focus(void* window, const char* id);
void toolbar_set_checked(void* window, const char* id, int32_t checked);
void toolbar_set_enabled(void* window, const char* id, int32_t enabled);
void toolbar_set_label(void* window, const char* id, const char* label, const char* tooltip);
void toolbar_set_menu_selection(void* window, const char* id, int32_t index);
void toolbar_set_search_suggestions(void* window, const char* id, const char* suggestions);
void toolbar_set_search_text(void* window, const char* id, const char* text);

// The window's command bar, or null (test support and layout).
orv_ui::CommandBar* toolbar_of(void* window);
orv_ui::Element* toolbar_item(void* window, const char* id);
// A window record that goes takes its toolbar with it, so a record made
// later at the same address starts without one.
void forget_toolbar(void* window);
void clear_toolbars();

}  // namespace orv_toolkit_xaml_sys::shim
