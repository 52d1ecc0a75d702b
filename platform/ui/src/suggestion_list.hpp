#pragma once
// What the window does for auto-suggest boxes: keys and clicks on their open
// suggestion lists, and painting those lists over everything.

#include "orv/ui/element.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/suggestion_list.hpp"

typedef struct _cairo cairo_t;

namespace orv_ui {

class Window;

// Runs a change of the box's text that `reason` explains; a user's edit
// opens the list when there are suggestions.
template <class Edit>
void edit_with_reason(Element& box, TextChangeReason reason, Edit edit);
void set_text_change_reason(Element& box, TextChangeReason reason);
void after_user_edit(Element& box);

// Down, Up, Enter and Escape on a focused auto-suggest box; answers whether
// the key was used.
bool suggestion_key(Element& box, std::uint32_t key);
// A press at `position` (window coordinates) on an open list: chooses and
// submits the suggestion under it. Answers whether the press hit a list.
bool press_suggestion_list(Window& window, Point position);
// Closes every open list but `keep`'s (a press elsewhere, a focus change).
void close_suggestion_lists(Window& window, const Element* keep);
void paint_suggestion_lists(Window& window, cairo_t* cr);

template <class Edit>
void edit_with_reason(Element& box, TextChangeReason reason, Edit edit) {
  if (box.kind() != Kind::auto_suggest_box) return edit();
  set_text_change_reason(box, reason);
  edit();
  set_text_change_reason(box, TextChangeReason::programmatic_change);
  if (reason == TextChangeReason::user_input) after_user_edit(box);
}

}  // namespace orv_ui
