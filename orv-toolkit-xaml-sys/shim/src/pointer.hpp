#pragma once
// What the pointer does window-wide: the cursor of the element under it and
// the kind of pointer the user is using.

#include <cstdint>
#include <optional>
#include <string>

#include "orv/ui/element.hpp"
#include "orv/ui/window.hpp"

namespace orv_toolkit_xaml_sys::shim {

// Watches presses and moves anywhere under `root` (handled ones too): the
// cursor, the pointer kind, and the tooltip of the element the pointer
// rests on.
void watch_pointer(orv_ui::Element& root);
// The tooltip text of `element` was set or cleared: a tooltip it shows now
// shows the new text, or closes.
void tooltip_changed(const orv_ui::Element& element);
// An element was hidden or a dialog opened: a tooltip shown or due for an
// element the pointer can no longer rest on closes.
void recheck_tooltips();
// The text of the tooltip the window shows now, if any.
std::optional<std::string> shown_tooltip(orv_ui::Window& window);
// 1 mouse and keyboard, 0 touch, 2 pen: the remembered pointer kind.
int32_t primary_pointer();
void reset_pointer_kind();

}  // namespace orv_toolkit_xaml_sys::shim
