#pragma once
// Elements that hold their children in parts of their own: a navigation
// element (a content page, or stacked pages behind a header and a back
// button), its navigation menu, and an inspector (a content side and a pane
// side). Creation records each arrangement; attaching and detaching a child
// follow it. Everything else attaches in node order (native_children).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {

ElementHandle* create_nav(const orv_core::tree::NavProps& props, ContextWord context);
// Hosted by the navigation element created just before it, when there is
// one (a placeholder is the menu's element); else a stand-alone list.
ElementHandle* create_nav_menu(const orv_core::tree::NavMenuItems& items, ContextWord context);
// A list or tree created after a navigation element takes that navigation
// (none is left for a later menu); the page it hosted directly, if any,
// becomes the navigation's content.
void take_pending_nav_for_collection();
ElementHandle* create_inspector(const orv_core::tree::InspectorProps& props, ContextWord context);
ElementHandle* create_inspector_pane(const orv_core::tree::InspectorPaneProps& props, ContextWord context);

void update_nav(ElementHandle* nav, const orv_core::tree::NavUpdate& update);
void update_nav_menu(ElementHandle* menu, const orv_core::tree::NavMenuUpdate& update);
// The user chose a row of the navigation's menu.
void note_nav_menu_choice(Element nav, std::int32_t row);
// After a theme change, each navigation menu whose icon tints now resolve
// otherwise, in the theme its window shows, is given its rows again, with
// the row on screen still selected; the others are left alone.
void refresh_nav_menus_for_theme();
// The same for one element, when it is a navigation host.
void refresh_nav_menu_for_theme(Element nav);

// Each page element of a navigation host with whether it shows: only the
// selected page (the last one when the selection is past the end).
std::vector<std::pair<Element, bool>> nav_visibility_plan(const NavHost& host);

// True when `parent` hosts children in parts and took or gave up `child`.
bool attach_hosted(Element parent, Element child, std::size_t index);
bool detach_hosted(Element parent, Element child);
// The shim rebuilt `old_child` as `new_child` in its place: the navigation
// page or inspector side that held the old element holds the new one.
void replace_hosted_child(Element old_child, Element new_child);

}  // namespace orv_toolkit_winui
