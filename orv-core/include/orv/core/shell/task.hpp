#pragma once
// UI-thread tasks: pollable computations without a result, numbered per
// thread from 1 and polled only on the UI thread. A task's waker carries only
// its id; waking posts a poll of that id through the main poster, so a task
// may be woken from any thread and is never polled re-entrantly.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orv/async/waker.hpp"
#include "orv/base/borrow_cell.hpp"

namespace orv_core::shell {

struct Done {};
inline constexpr Done done{};
using TaskPoll = orv_async::Poll<Done>;

class Task {
 public:
  virtual ~Task() = default;
  virtual TaskPoll poll(const orv_async::Waker& waker) = 0;
  // Clean-up that may fault, run when the executor shuts down for each
  // task its table holds; the destructor itself must not throw. A task
  // being polled at that moment is not in the table: like a task cancelled
  // during its poll, it is only dropped when the poll returns.
  virtual void cancel() {}
};
using BoxedTask = std::unique_ptr<Task>;

// The per-thread executor (a member of CoreState). A table entry whose task
// is null belongs to a task being polled further up the stack.
struct TaskExecutor {
  orv::BorrowCell<std::unordered_map<std::uint64_t, BoxedTask>> table;
  orv::BorrowCell<std::vector<std::uint64_t>> repoll;
  std::uint64_t next_task = 1;
  bool shut_down = false;
};

// Polls `task` once at once; answers its id, or 0 when no task was made
// (after shutdown, or while the thread's shell state is gone).
std::uint64_t spawn_boxed_task(BoxedTask task);

template <class F>
class FnTask final : public Task {
 public:
  explicit FnTask(F f) : f_(std::move(f)) {}
  TaskPoll poll(const orv_async::Waker& waker) override { return f_(waker); }

 private:
  F f_;
};

// Spawns a callable `TaskPoll(const Waker&)` as a task.
template <class F>
  requires std::is_invocable_r_v<TaskPoll, F&, const orv_async::Waker&>
std::uint64_t spawn_task(F f) {
  return spawn_boxed_task(std::make_unique<FnTask<F>>(std::move(f)));
}

// Removes the task; a poll in progress drops it when it returns pending.
void cancel_task(std::uint64_t id);
// Polls the task once, or again at once when it was woken meanwhile.
void poll_task(std::uint64_t id);
// The waker a task is polled with: posts poll_task(id) to the UI thread.
orv_async::Waker task_waker(std::uint64_t id);
// Cancels and drops every task, once; a fault of one cancel is logged and
// the others still run. Later spawns return 0.
void shutdown_tasks();
bool task_exists(std::uint64_t id);

}  // namespace orv_core::shell
