#pragma once
// What the window does for combo boxes and auto-suggest boxes: keys and
// presses on them and their open lists, and painting those lists.

#include "orv/ui/drop_down_list.hpp"
#include "orv/ui/element.hpp"
#include "orv/ui/input.hpp"

typedef struct _cairo cairo_t;

namespace orv_ui {

class Window;

// Runs a change of an auto-suggest box's text that `reason` explains; a
// user's edit opens the list when there are suggestions.
template <class Edit>
void edit_with_reason(Element& box, TextChangeReason reason, Edit edit);
void set_text_change_reason(Element& box, TextChangeReason reason);
void after_user_edit(Element& box);

// Keys on a focused combo box or auto-suggest box; answers whether the key
// was used.
bool drop_down_key(Element& box, const KeyData& key);
// Closes an open list unchanged, as Escape does; nothing for anything else.
void close_drop_down_list(Element& box);
// A press at `position` (window coordinates) goes first to the rows of the
// open lists: one there chooses its row; answers whether one did.
bool press_list_row(Window& window, Point position);
// A press elsewhere on what `hit` names closes the open lists of other
// boxes. A combo box's list is light-dismissed: answers whether one closed,
// whose layer then takes the press. A suggestion list only follows the
// typing, and lets the press through.
bool close_lists_outside(Window& window, Element* hit);
// A press that went through on a combo box opens or closes its list.
void press_list_owner(Window& window, Element* hit);
// A turn of the wheel over an open list that the window is too low for
// scrolls its rows; answers whether the list took the turn.
bool wheel_list_rows(Window& window, const PointerData& wheel);
void paint_drop_down_lists(Window& window, cairo_t* cr);
// Where `box`'s open list draws, in its coordinates; empty while none does.
Rect open_list_box(const Element& box);

template <class Edit>
void edit_with_reason(Element& box, TextChangeReason reason, Edit edit) {
  if (box.kind() != Kind::auto_suggest_box) return edit();
  set_text_change_reason(box, reason);
  edit();
  set_text_change_reason(box, TextChangeReason::programmatic_change);
  if (reason == TextChangeReason::user_input) after_user_edit(box);
}

}  // namespace orv_ui
