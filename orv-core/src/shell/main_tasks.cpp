#include "orv/core/shell/main_tasks.hpp"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "orv/base/log.hpp"
#include "orv/base/panic.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/reactive/effect.hpp"

namespace orv_core::shell {
namespace {

constexpr std::string_view kDeferredInUse = "orv: the deferred calls are already in use";

void set_hook(orv::BorrowCell<CodeHook>& slot, std::function<void(std::uint8_t)> hook) {
  CodeHook replaced;
  auto held = slot.borrow_mut();
  replaced = std::exchange(*held, hook ? std::make_shared<const std::function<void(std::uint8_t)>>(
                                             std::move(hook))
                                       : nullptr);
}

// Calls the hook with its slot released, so it may replace itself.
bool run_hook(orv::BorrowCell<CodeHook>& slot, std::uint8_t code) {
  CodeHook hook = *slot.borrow();
  if (!hook) return false;
  call_in_batch_with_code(*hook, code);
  return true;
}

// Whether no reactive turn, effect or build is running on the thread.
bool reactive_turn_idle(const orv_reactive::Runtime& runtime) {
  return !runtime.in_turn() && !runtime.running_code() && runtime.observer_depth() == 0 &&
         runtime.current_scope() == runtime.root_scope();
}

}  // namespace

void reset_reactive_turn() {
  orv_reactive::Runtime& runtime = orv_reactive::Runtime::current();
  // A guard inside a running turn (the callbacks of a frame share one
  // batch; a native callback made during an effect's backend call) caught a
  // fault that has unwound to a runtime that turn still uses: a reset would
  // drop the effects the turn has queued.
  if (reactive_turn_idle(runtime)) runtime.reset_turn_state();
}

void contain_fault(std::string_view target, std::string_view what, const std::function<void()>& f) {
  orv_reactive::Runtime& runtime = orv_reactive::Runtime::current();
  const std::uint32_t batches = runtime.batch_depth();
  const std::size_t observers = runtime.observer_depth();
  const orv_reactive::ReactiveId scope = runtime.current_scope();
  const bool idle = reactive_turn_idle(runtime);
  try {
    f();
  } catch (...) {
    const std::string cause = orv::describe_exception(std::current_exception(), "unknown panic");
    ORV_LOG(orv::log::warn, target,
            "{} panicked and was contained — the app continues, but reactive/UI state may be "
            "inconsistent until the next interaction. Cause: {}",
            what, cause);
    if (idle) {
      runtime.reset_turn_state();
      return;
    }
    // Inside a running turn or build (an effect or a build whose backend
    // call pumped, or ran deferred calls) a reset would cut that run short:
    // the effect would lose the sources it reads next, the effects queued
    // behind it would never run, and the build would go on under the root
    // scope. Only what the faulting call left behind is undone.
    while (runtime.observer_depth() > observers) runtime.pop_observer();
    while (runtime.batch_depth() > batches) runtime.end_batch();
    runtime.current_scope_slot() = scope;
  }
}

void run_main_task(OneShot call) {
  contain_fault("orv_core", "a posted main-thread task", [&] { call(); });
}

void run_or_defer(OneShot call) {
  if (core_state_slot() == SlotState::destroyed) return;
  if (core_state().tree.is_borrowed())
    defer_call(std::move(call));
  else
    run_main_task(std::move(call));
}

void defer_call(OneShot call) {
  core_state().deferred_calls.borrow_mut(kDeferredInUse)->push_back(std::move(call));
}

void run_deferred_calls() {
  CoreState& state = core_state();
  for (;;) {
    std::vector<OneShot> calls;
    calls.swap(*state.deferred_calls.borrow_mut(kDeferredInUse));
    if (calls.empty()) return;
    for (OneShot& call : calls) run_main_task(std::move(call));
  }
}

void call_in_batch(const std::function<void()>& f) { orv_reactive::batch([&] { f(); }); }

void call_in_batch_with_code(const std::function<void(std::uint8_t)>& f, std::uint8_t code) {
  orv_reactive::batch([&] { f(code); });
}

void set_undo_hook(std::function<void(std::uint8_t)> hook) {
  set_hook(core_state().undo_hook, std::move(hook));
}
void set_edit_command_hook(std::function<void(std::uint8_t)> hook) {
  set_hook(core_state().edit_command_hook, std::move(hook));
}
void run_undo_hook(std::uint8_t code) { run_hook(core_state().undo_hook, code); }
bool try_run_undo_hook(std::uint8_t code) { return run_hook(core_state().undo_hook, code); }
void run_edit_command_hook(std::uint8_t code) { run_hook(core_state().edit_command_hook, code); }

}  // namespace orv_core::shell
