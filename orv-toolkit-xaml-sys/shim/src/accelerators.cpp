/*
 * Keeps a process-wide table of commands and searches it in the order they were added, so of two
 * entries with the same key and mask the earlier one runs.
 */
#include "accelerators.hpp"

#include <vector>

#include "host.hpp"
#include "orv/ui/event.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

struct Accelerator {
  int32_t key;
  int32_t mask;
  std::function<void()> command;
};

std::vector<Accelerator> table;

}  // namespace

void add_accelerator(int32_t key, int32_t mask, std::function<void()> command) {
  // An empty function is dropped here, since calling it later would throw.
  if (command) table.push_back({key, mask, std::move(command)});
}

void clear_accelerators() { table.clear(); }
std::size_t accelerator_count() { return table.size(); }

bool run_accelerator(int32_t key, int32_t mask) {
  for (Accelerator& a : table)
    if (a.key == key && a.mask == mask) {
      // A copy: the command may rebuild the table.
      std::function<void()> command = a.command;
      command();
      // Leaves at once, because a rebuilt table invalidates the loop's iterators.
      return true;
    }
  return false;
}

int32_t held_accelerator_mask() {
  // Control with Shift gives 1 | 2 = 3.
  uint32_t held = host().loop->driver().held_modifiers();
  return (held & orv_ui::kModControl ? kAccelControl : 0) | (held & orv_ui::kModShift ? kAccelShift : 0) |
         (held & orv_ui::kModAlt ? kAccelAlt : 0);
}

}  // namespace orv_toolkit_xaml_sys::shim
