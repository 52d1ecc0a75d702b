#include "orv/core/shell/task.hpp"

#include <algorithm>

#include "orv/base/log.hpp"
#include "orv/base/panic.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/reactive/poster.hpp"

namespace orv_core::shell {
namespace {

constexpr std::string_view kTableInUse = "orv: the task table is already in use";
constexpr std::string_view kRepollInUse = "orv: the task re-poll list is already in use";

// Removes every occurrence; true when there was one.
bool take_repoll(TaskExecutor& tasks, std::uint64_t id) {
  auto repoll = tasks.repoll.borrow_mut(kRepollInUse);
  return std::erase(*repoll, id) > 0;
}

}  // namespace

std::uint64_t spawn_boxed_task(BoxedTask task) {
  if (core_state_slot() == SlotState::destroyed) return 0;
  TaskExecutor& tasks = core_state().tasks;
  if (tasks.shut_down) return 0;
  const std::uint64_t id = tasks.next_task++;
  BoxedTask replaced;  // dropped after the table is released
  {
    auto table = tasks.table.borrow_mut(kTableInUse);
    replaced = std::exchange((*table)[id], std::move(task));
  }
  replaced.reset();
  poll_task(id);
  return id;
}

void poll_task(std::uint64_t id) {
  CoreState* state = core_state_ptr();
  if (!state || state->tasks.shut_down) return;
  TaskExecutor& tasks = state->tasks;
  BoxedTask task;
  {
    auto table = tasks.table.borrow_mut(kTableInUse);
    const auto it = table->find(id);
    if (it == table->end()) return;  // finished or cancelled
    if (!it->second) {
      // Being polled further up the stack: it woke itself, or something it
      // called woke it. That poll runs once more before it returns.
      tasks.repoll.borrow_mut(kRepollInUse)->push_back(id);
      return;
    }
    task = std::move(it->second);
  }
  const orv_async::Waker waker = task_waker(id);
  for (;;) {
    bool ready = false;
    try {
      ready = task->poll(waker).is_ready();
    } catch (...) {
      // The fault ends the task. Its entry, left empty, would read as being
      // polled for good, and every later wake would add to the re-poll list.
      take_repoll(tasks, id);
      tasks.table.borrow_mut(kTableInUse)->erase(id);
      task.reset();
      throw;
    }
    const bool woken = take_repoll(tasks, id);
    bool cancelled;
    {
      auto table = tasks.table.borrow_mut(kTableInUse);
      const auto it = table->find(id);
      cancelled = it == table->end();
      if (ready && !cancelled) table->erase(it);
      if (!ready && !cancelled && !woken) {
        it->second = std::move(task);
        return;
      }
    }
    if (ready || cancelled) return;  // `task` drops here, with the table released
  }
}

void cancel_task(std::uint64_t id) {
  CoreState* state = core_state_ptr();
  if (!state) return;
  BoxedTask dropped;  // its clean-up may use the executor again
  {
    auto table = state->tasks.table.borrow_mut(kTableInUse);
    if (const auto it = table->find(id); it != table->end()) {
      dropped = std::move(it->second);
      table->erase(it);
    }
  }
}

bool task_exists(std::uint64_t id) {
  CoreState* state = core_state_ptr();
  return state && state->tasks.table.borrow(kTableInUse)->contains(id);
}

orv_async::Waker task_waker(std::uint64_t id) {
  // The id is the waker's whole data, so every poll hands one out for free.
  return orv_async::Waker([](std::uint64_t task) { orv_reactive::post_to_main([task] { poll_task(task); }); },
                          id);
}

void shutdown_tasks() {
  CoreState* state = core_state_ptr();
  if (!state || state->tasks.shut_down) return;
  state->tasks.shut_down = true;
  std::unordered_map<std::uint64_t, BoxedTask> taken;
  {
    auto table = state->tasks.table.borrow_mut(kTableInUse);
    taken.swap(*table);
  }
  state->tasks.repoll.borrow_mut(kRepollInUse)->clear();
  for (auto& [id, task] : taken) {
    if (!task) continue;  // being polled further up: dropped when that poll returns
    try {
      task->cancel();
    } catch (...) {
      ORV_LOG(orv::log::warn, "orv_core::present",
              "an async task panicked during shutdown; continuing task cleanup");
    }
    task.reset();
  }
}

}  // namespace orv_core::shell
