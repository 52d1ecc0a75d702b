#pragma once
// What a window's focus, pointer and popups ask of the elements in its
// tree: which flyouts close as their owners lose the focus or leave the tree.

#include <vector>

#include "calendar.hpp"
#include "drop_down_list.hpp"
#include "orv/ui/element.hpp"
#include "z_order.hpp"

namespace orv_ui {

// Closes the list or calendar flyout each owner has open, unchanged, as
// Escape does. Callers hold what they close: a Closed handler may change
// the tree.
inline void close_flyouts(const std::vector<Ref<Element>>& owners) {
  for (const Ref<Element>& owner : owners) {
    close_drop_down_list(*owner);
    close_calendar_flyout(*owner);
  }
}

// Controls whose list or calendar drops over the window.
inline bool opens_flyout(const Element& e) {
  return e.kind() == Kind::combo_box || e.kind() == Kind::auto_suggest_box || e.kind() == Kind::calendar_date_picker;
}

// Light-dismiss flyouts close when the focus leaves their owner: those of
// `from` and its ancestors that do not hold `to` (all of them for none).
inline void close_flyouts_left(Element& from, const Element* to) {
  std::vector<Ref<Element>> left;
  for (Element* owner = &from; owner && !within(to, owner); owner = owner->parent()) left.push_back(Ref<Element>(owner));
  close_flyouts(left);
}

}  // namespace orv_ui
