/*
 * Panics for signal and memo accesses that cannot be answered, and the last step of a signal
 * write. Signal reads come here only after a typed lookup found no value, so the cause is worked
 * out from the node's state. A write calls finish_write once its hold on the value has ended, so
 * that code woken by it can read the signal again.
 */
#include "orv/reactive/faults.hpp"

#include "orv/base/panic.hpp"

namespace orv_reactive::detail {
namespace {

[[noreturn]] void fault_disposed_signal(const SourceLocation& created_at) {
  orv::panic("orv-reactive: read of disposed Signal created at " + format_location(created_at) +
             " (use try_with in closures that can outlive their scope)");
}

[[noreturn]] void fault_read_during_write(const SourceLocation& created_at) {
  orv::panic("orv-reactive: read of the Signal created at " + format_location(created_at) +
             " while it is held for writing (inside its own update closure)");
}

}  // namespace

void fault_signal_read(const ReactiveNode& node, const SourceLocation& created_at) {
  // Must come first: a value held for writing also answers no type, so a read inside the signal's
  // own update closure would otherwise be reported as disposed.
  fault_if_held_for_writing(node, created_at);
  fault_disposed_signal(created_at);
}

// An effect's value never reads as held (see `NodeValue`).
void fault_if_held_for_writing(const ReactiveNode& node, const SourceLocation& created_at) {
  if (node.value.held_for_writing()) fault_read_during_write(created_at);
}

void fault_write_during_read() {
  orv::panic(
      "orv-reactive: wrote to a Signal while a with()/try_with() read of it is still in flight — "
      "the write would be lost. Finish the read closure first (copy the value out with get()) and "
      "write after it returns.");
}

void fault_disposed_memo(const SourceLocation& created_at) {
  orv::panic("orv-reactive: read of disposed Memo created at " + format_location(created_at));
}

void fault_memo_type() { orv::panic("orv-reactive: memo type mismatch"); }

void fault_memo_cycle(const SourceLocation& created_at) {
  orv::panic("orv-reactive: Memo created at " + format_location(created_at) +
             " read its own value while computing it (directly or through the memos it reads)");
}

void fault_memo_read(const ReactiveNode& node, const SourceLocation& created_at) {
  // A node that still holds a value leaves only a type mismatch as the cause.
  if (!node.holds_value()) fault_disposed_memo(created_at);
  fault_memo_type();
}

void finish_write(Runtime& runtime, ReactiveId id, bool changed) {
  // Tests both the waker and the callable in it, as either may be empty.
  if (FlushWaker waker = runtime.notify_changed(id, changed); waker && *waker) (*waker)();
}

}  // namespace orv_reactive::detail
