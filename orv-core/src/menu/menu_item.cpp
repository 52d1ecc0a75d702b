#include "orv/core/menu/menu_item.hpp"

namespace orv_core::menu {

void for_each_command_id(std::span<const MenuItem> items,
                         const std::function<void(const std::string&)>& visit) {
  // Submenus nest without bound: a work stack instead of recursion.
  std::vector<std::span<const MenuItem>> work{items};
  while (!work.empty()) {
    std::span<const MenuItem> level = work.back();
    work.pop_back();
    for (std::size_t i = 0; i < level.size(); ++i) {
      if (const MenuCommand* command = level[i].as_command(); command && command->id) {
        visit(*command->id);
      } else if (const MenuSubmenu* submenu = level[i].as_submenu()) {
        // Finish this level after the submenu: keep document order.
        work.push_back(level.subspan(i + 1));
        work.push_back(submenu->children);
        break;
      }
    }
  }
}

}  // namespace orv_core::menu
