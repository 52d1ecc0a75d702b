/*
 * Walks a menu tree depth first and collects each command that fits a selector, with its action,
 * enabled state and enclosing submenu titles. The recursion shares one vector as a stack of open
 * submenus, so pushes and pops must stay paired. Disabled commands and further matches are kept,
 * which leaves it to the caller to judge ambiguity.
 */
#include "lib/steps/menu_search.hpp"

#include <array>
#include <string_view>

namespace orv_script::input {
namespace {

using orv_core::menu::MenuCommand;
using orv_core::menu::MenuItem;

// A command's role, cast to an index, picks its entry, so the order must follow the role values.
constexpr std::array<std::string_view, 15> kRoleCommands = {
    "orv_cut",   "orv_copy",        "orv_paste",    "orv_select_all", "orv_undo",
    "orv_redo",  "orv_delete",      "orv_about",    "orv_quit",       "orv_preferences",
    "orv_minimize", "orv_close",    "orv_fullscreen", "orv_new_window", "orv_check_for_updates",
};

bool is_candidate(const MenuCommand& command, const MenuSelector& selector) {
  // An identifier decides alone: title and key are not consulted once it is given.
  if (selector.item_id) return command.id == selector.item_id;
  if (!command.title.empty() && command.title == selector.title) return true;
  const auto role = static_cast<std::size_t>(command.role);
  return selector.command_key && role < kRoleCommands.size() && kRoleCommands[role] == *selector.command_key;
}

bool path_fits(const std::vector<std::string>& entered, const std::vector<MenuPathSegment>& path) {
  // This must precede the subtraction, which would wrap for a path longer than the nesting. With
  // "File", "Export" entered and the path "Export", `first` is 1 and only "Export" is compared; an
  // empty path fits anywhere.
  if (path.size() > entered.size()) return false;
  const std::size_t first = entered.size() - path.size();
  for (std::size_t k = 0; k < path.size(); ++k) {
    const std::string& title = entered[first + k];
    if (title != path[k].written && title != path[k].resolved) return false;
  }
  return true;
}

void search(std::span<const MenuItem> items, const MenuSelector& selector, std::vector<std::string>& entered,
            std::vector<MenuMatch>& out) {
  for (const MenuItem& item : items) {
    if (const auto* submenu = item.as_submenu()) {
      entered.push_back(submenu->title);
      search(submenu->children, selector, entered, out);
      entered.pop_back();
    } else if (const MenuCommand* command = item.as_command()) {
      if (is_candidate(*command, selector) && path_fits(entered, selector.path))
        out.push_back({command->action, command->enabled, entered});
    }
  }
}

}  // namespace

std::vector<MenuMatch> find_menu_items(std::span<const MenuItem> items, const MenuSelector& selector) {
  std::vector<MenuMatch> out;
  std::vector<std::string> entered;
  search(items, selector, entered, out);
  return out;
}

std::vector<std::string> format_menu_paths(std::span<const MenuMatch> matches) {
  std::vector<std::string> paths;
  paths.reserve(matches.size());
  for (const MenuMatch& match : matches) {
    // A command at the top level has no ancestors and yields an empty string, keeping one path per
    // match.
    std::string joined;
    for (std::size_t i = 0; i < match.ancestors.size(); ++i) {
      if (i) joined += " \u25B8 ";
      joined += match.ancestors[i];
    }
    paths.push_back(std::move(joined));
  }
  return paths;
}

}  // namespace orv_script::input
