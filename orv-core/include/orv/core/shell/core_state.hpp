#pragma once
// The shell's per-thread record: the installed tree, the queue of backend
// events and its flags, the deferred calls, and the state of every shell
// module. Each module borrows only its own component, and nothing keeps a
// pointer into the record across calls.

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>
#include <memory>
#include <optional>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/backend/backend_values.hpp"
#include "orv/core/frame/frame_clock.hpp"
#include "orv/core/gesture/gesture_state.hpp"
#include "orv/core/shell/step_modifiers.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_core::tree {
class NodeOps;
struct NativeEvent;
}  // namespace orv_core::tree

namespace orv_core::shell {

using orv_reactive::OneShot;

// The installed tree. Once installed it lives until the process ends (or a
// new tree replaces it): the thread-exit teardown does not destroy it but
// keeps it for the process, because native views and callbacks may still
// refer to it.
struct TreeSlot {
  tree::NodeOps* tree = nullptr;
  void (*destroy)(tree::NodeOps*) = nullptr;
};

using CodeHook = std::shared_ptr<const std::function<void(std::uint8_t)>>;
using SharedActionObserver =
    std::shared_ptr<const std::function<void(std::uint64_t node, const tree::NativeEvent&)>>;
using SharedEventConsumer = std::shared_ptr<const std::function<void(BackendEvent&)>>;
using SharedEventSource = std::shared_ptr<const std::function<std::vector<BackendEvent>()>>;

struct CoreState {
  orv::BorrowCell<TreeSlot> tree;
  orv::BorrowCell<std::vector<OneShot>> deferred_calls;
  orv::BorrowCell<std::deque<BackendEvent>> events;
  orv::BorrowCell<SharedActionObserver> action_observer;
  std::unordered_map<std::uint8_t, SharedEventConsumer> consumers;
  SharedEventSource event_source;
  std::optional<orv_reactive::Signal<bool>> primary_pointer_signal;
  // (height class, width class) per window root.
  std::unordered_map<std::uint64_t, std::pair<std::uint8_t, std::uint8_t>> size_classes;
  bool events_pending = false;
  bool pumping = false;
  std::uint64_t pump_count = 0;
  std::optional<std::uint64_t> focused_node;
  StepModifiers step_modifiers;

  frame::FrameClock frame_clock;
  orv::BorrowCell<gesture::GestureState> gestures;
  TaskExecutor tasks;
  orv::BorrowCell<std::vector<urls::UrlHandler>> open_urls;  // consulted newest first

  orv::BorrowCell<CodeHook> undo_hook;          // 0 undo, 1 redo
  orv::BorrowCell<CodeHook> edit_command_hook;  // 0 cut, 1 copy, 2 paste, 3 select all
};

enum class SlotState : std::uint8_t { not_created, alive, destroyed };

// This thread's record, created on first use. Faults once the thread's
// storage has been torn down.
CoreState& core_state();
// The record when alive, without creating it; null otherwise. For code that
// may run while the thread ends.
CoreState* core_state_ptr();
SlotState core_state_slot();

}  // namespace orv_core::shell
