#pragma once
// The runtime's fixed fault texts, raised as orv::Panic, and the step that
// ends every signal write.

#include "orv/reactive/runtime.hpp"

namespace orv_reactive::detail {

// A typed read of `node` (`no_node` when it is gone) that found no value of
// its type: the value is held for writing, gone, or of another type.
[[noreturn]] void fault_signal_read(const ReactiveNode& node, const SourceLocation& created_at);
// Faults when the node's value is held for writing: a read from inside the
// signal's own write, which even the reads that answer none for a missing
// value report.
void fault_if_held_for_writing(const ReactiveNode& node, const SourceLocation& created_at);
[[noreturn]] void fault_write_during_read();
[[noreturn]] void fault_disposed_memo(const SourceLocation& created_at);
[[noreturn]] void fault_memo_type();
// A memo asked for its own value while computing it, directly or through
// memos it reads: no order of computing can settle it.
[[noreturn]] void fault_memo_cycle(const SourceLocation& created_at);
// A typed read of a memo that found no value of its type: the memo is gone
// or without value, or of another type.
[[noreturn]] void fault_memo_read(const ReactiveNode& node, const SourceLocation& created_at);

// Notifies the node's dependants and calls the flush waker when the write
// handed it out. Runs after the value is released.
void finish_write(Runtime& runtime, ReactiveId id, bool changed);

}  // namespace orv_reactive::detail
