#pragma once
// The status item (a notification-area icon with a menu) and the policy of
// keeping the application running after its last window closes.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orv/core/menu/menu_item.hpp"

namespace orv_core::status {

enum class KeepRunning : std::uint8_t {
  Auto = 0,    // while at least one status item exists
  Always = 1,
  Never = 2,
};

// One notification-area icon as the tree hands it to the backend (a list of
// them is the whole set: icons not in it go away).
struct NoStatusIcon {
  bool operator==(const NoStatusIcon&) const = default;
};
using StatusIcon = std::variant<NoStatusIcon, menu::SymbolIcon, menu::NamedIcon>;
struct StatusItem {
  std::string id;
  std::string title;
  std::string subtitle;  // shown in place of the title when not empty
  StatusIcon icon;
  menu::MenuItems menu;
  bool template_image = false;  // an image icon takes the theme's colour
  std::uint64_t command = 0;    // passed back with the icon's own click
  bool operator==(const StatusItem&) const = default;
};
using StatusItemList = std::vector<StatusItem>;

// The status item's commands: kind 1 quits, any other carries a menu action.
inline constexpr std::uint8_t kQuitCommand = 1;

KeepRunning keep_running_policy();
void set_keep_running_policy(KeepRunning policy);
std::size_t status_item_count();
// Whether the policy keeps the application alive with no window left.
bool keeps_running();
// Sends the keep-running flag when the policy asks for one (the window-ready
// sequence calls it once the menu bar is set). None, 0 or 1: what was sent.
void apply_keep_running();
std::optional<bool> keep_running_sent();

// A command from the status item's menu.
void status_item_command(std::uint8_t kind, std::uint64_t action_id);

}  // namespace orv_core::status
