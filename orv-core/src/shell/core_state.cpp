#include "orv/core/shell/core_state.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include "orv/base/panic.hpp"

namespace orv_core::shell {
namespace {

// The state is trivially destructible, so reading it stays valid while the
// thread's other storage is being torn down.
thread_local SlotState t_state = SlotState::not_created;

// The trees of ended threads, which live until the process ends (see
// TreeSlot): held where the process still reaches them, instead of lost
// with the thread's record.
struct KeptTrees {
  std::mutex mutex;
  std::vector<TreeSlot> trees;
};

void keep_until_exit(TreeSlot tree) {
  static KeptTrees* const kept = new KeptTrees;
  std::lock_guard lock(kept->mutex);
  kept->trees.push_back(std::move(tree));
}

struct Holder {
  std::unique_ptr<CoreState> record;
  ~Holder() {
    t_state = SlotState::destroyed;
    if (record) {
      if (auto slot = record->tree.try_borrow_mut(); slot && (*slot)->tree)
        keep_until_exit(std::exchange(**slot, TreeSlot{}));
    }
    // Components are dropped with the slot marked destroyed, so their drops
    // (tasks, subscriptions) see no shell state and skip their work.
    record.reset();
  }
};
thread_local Holder t_holder;

CoreState& create() {
  auto record = std::make_unique<CoreState>();
  // A nested first access during construction would have stored its own
  // record; ours replaces it.
  t_holder.record = std::move(record);
  t_state = SlotState::alive;
  return *t_holder.record;
}

}  // namespace

CoreState& core_state() {
  if (t_state == SlotState::alive) [[likely]]
    return *t_holder.record;
  if (t_state == SlotState::destroyed)
    orv::panic("orv: the thread's shell state was used after the thread ended");
  return create();
}

CoreState* core_state_ptr() {
  return t_state == SlotState::alive ? t_holder.record.get() : nullptr;
}

SlotState core_state_slot() { return t_state; }

}  // namespace orv_core::shell
