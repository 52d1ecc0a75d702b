#pragma once
// One toolbar item's text as the backend writes it: fifteen tab separated
// fields (kind, id, command, enabled, value, glyph, image, label, tooltip,
// search text, placeholder, suggestions, vector icon, placement, display),
// and for a menu button ("M") or a segmented control ("G") the nested lines
// that follow up to an "X" line. Missing fields read as empty, numbers that
// do not parse as 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv_toolkit_xaml_sys::shim::toolbar_model {

struct Segment {
  std::string glyph, image, label;
  friend bool operator==(const Segment&, const Segment&) = default;
};

struct Item {
  std::string kind, id;
  uint64_t command = 0;
  bool enabled = true;
  int32_t value = 0;
  std::string glyph, image, label, tooltip, search_text, placeholder, suggestions, vector_icon, placement, display;
  std::string menu;               // "M": the nested menu model lines
  std::vector<Segment> segments;  // "G"
  friend bool operator==(const Item&, const Item&) = default;
};

std::vector<Item> parse(std::string_view text);

// Where a placement word puts an item: container 0 the content panel, 1 the
// primary commands, 2 the secondary ones; and its overflow placement value.
struct Placement {
  int container = 1;
  int value = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};
Placement placement_of(std::string_view word);

// The display rule: "title" drops the icon; an item with an icon hides its
// label in the content panel or with "icon".
struct Display {
  bool icon = false;
  bool label_collapsed = false;
};
Display display_of(Item& item);

}  // namespace orv_toolkit_xaml_sys::shim::toolbar_model
