#pragma once
// Controls that open a list or calendar of their own: while it is open, the
// control closes it on Escape, so a surface around it (a dialog, a popover,
// a sheet) leaves that Escape to the control and closes on the next one.

#include "orv/ui/element.hpp"

namespace orv_ui {

inline bool shows_own_flyout(const Element& e) {
  return e.get_bool(Prop::is_drop_down_open) || e.get_bool(Prop::is_suggestion_list_open) ||
         e.get_bool(Prop::is_calendar_open);
}

}  // namespace orv_ui
