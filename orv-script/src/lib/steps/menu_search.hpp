#pragma once
// Finding a menu command the way a script names it: by identifier, by
// title or message key (or the standard command a key names), narrowed by
// the titles of the submenus directly around it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orv/core/menu/menu_item.hpp"

namespace orv_script::input {

struct MenuPathSegment {
  std::string written;   // as the step gave it
  std::string resolved;  // the same text read as a message key
};

struct MenuSelector {
  std::string title;  // empty matches no title
  std::optional<std::string> command_key;
  std::optional<std::string> item_id;
  std::vector<MenuPathSegment> path;
};

struct MenuMatch {
  std::uint64_t action = 0;
  bool enabled = true;
  std::vector<std::string> ancestors;  // enclosing submenu titles, outermost first
};

// Every command that fits, in menu order (depth first); a path of n
// segments must equal the n innermost enclosing titles.
std::vector<MenuMatch> find_menu_items(std::span<const orv_core::menu::MenuItem> items,
                                       const MenuSelector& selector);
// Each match's enclosing titles joined by " ▸ ".
std::vector<std::string> format_menu_paths(std::span<const MenuMatch> matches);

}  // namespace orv_script::input
