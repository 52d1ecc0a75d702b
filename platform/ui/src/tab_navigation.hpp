#pragma once
// Keyboard focus navigation: the elements Tab visits and their order, and
// the keys that move focus among a list's items.

#include <cstdint>
#include <vector>

#include "orv/ui/window.hpp"

namespace orv_ui {

// Where Tab (Shift+Tab when `back`) takes the focus from `from`, which may be
// null or no stop at all. The stops are visited in tree order (the reading
// order in either flow direction) and wrap: inside the last open popup that
// holds a stop (a dialog or a flyout keeps the focus), else in the modal
// layer on top, else in the window's content. A closed popup, a combo box's items (its list shows them) and all
// items of a list but one (its selected item, else its first) are left out:
// a list is one stop, its items take the arrow keys. Null when there is no stop.
Element* next_tab_stop(const Window& window, const Element* from, bool back);

// The first tab stop at or below `root`, in tab order; null when none.
Element* first_tab_stop(Element& root);

// Scrolls the scroll viewers around `e` just enough to show it whole (or
// its start, when it is larger than the view), as keyboard focus does;
// inside a popup, only those within the popup.
void bring_into_view(Element& e);

// Up, Down, Home and End on a focused list item move the focus among the
// list's enabled items, and so do Left and Right in a horizontal list, in
// its reading direction; Enter and Space select the focused one. Answers
// whether the key did either.
bool list_item_key(Window& window, Element& item, std::uint32_t key);

}  // namespace orv_ui
