#pragma once
// What an element tells assistive technology: the automation properties it
// was given and the state of the control it is, read together as a peer.

#include <optional>
#include <string>

#include "orv/ui/element.hpp"

namespace orv_ui {

struct AutomationPeer {
  std::string name, automation_id, help_text, item_status, control_type;
  int heading_level = 0;  // 0: not a heading, else 1..9
  bool raw_view = false;  // hidden from screen readers
  std::optional<bool> toggled;  // toggles: on, off, or no value when unset
  std::optional<double> range_value, range_minimum, range_maximum;  // sliders and progress
  std::optional<bool> enabled;  // controls only
  // Window coordinates; none while the element or an ancestor is collapsed,
  // it lies in a closed popup or it is in no window.
  std::optional<Rect> bounds;
};

AutomationPeer automation_peer(const Element& e);

// The name a control takes from `content`: a text block's own text, else the
// first text shown under it; read whether or not `content` itself shows.
std::string name_from_content(const Element& content);

}  // namespace orv_ui
