#pragma once
// The status item (a notification-area icon with a menu) and the policy of
// keeping the application running after its last window closes.

#include <cstdint>
#include <optional>

namespace orv_core::status {

enum class KeepRunning : std::uint8_t {
  Auto = 0,    // while at least one status item exists
  Always = 1,
  Never = 2,
};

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
