#pragma once
// The code stored in a node: a memo's computation with the equality of its
// value type, or an effect's body. A move-only callable in 32 bytes (one
// pointer to the type's operations and 24 bytes of inline storage, so that
// the usual closure of a few handles needs no allocation), which keeps a node
// within two cache lines.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "orv/reactive/node_value.hpp"

namespace orv_reactive {

// What the runtime asks of a memo's code, with the node's value.
enum class MemoStep : std::uint8_t {
  // Compute the value. A value whose comparison and copy run no code of
  // their own (a number, an enum, a pointer) is stored at once, as `store`
  // would; any other is kept for the `store` step.
  compute,
  // Store the kept value unless it equals the node's (compared while a cell
  // it lives in is held for reading). A value kept in nodes goes into the
  // node; any other into its cell when nobody else holds the cell and it has
  // the memo's type, else into a new cell, so that readers holding the old
  // cell keep the old value.
  store,
};
// What a step did. Effect bodies answer `unchanged`.
enum class StepResult : std::uint8_t { unchanged, changed, kept };

class NodeCode {
 public:
  // The storage is zeroed only so that empty code can be constant-initialized.
  constexpr NodeCode() : storage_{} {}
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, NodeCode> &&
             std::is_invocable_r_v<StepResult, std::decay_t<F>&, MemoStep, NodeValue&>)
  explicit NodeCode(F&& f) {
    using Held = std::decay_t<F>;
    if constexpr (fits_inline<Held>()) {
      ::new (static_cast<void*>(storage_)) Held(std::forward<F>(f));
      ops_ = &kInlineOps<Held>;
    } else {
      *reinterpret_cast<Held**>(storage_) = new Held(std::forward<F>(f));
      ops_ = &kHeapOps<Held>;
    }
  }
  NodeCode(NodeCode&& other) noexcept { take(other); }
  NodeCode& operator=(NodeCode&& other) noexcept {
    if (this != &other) {
      // The old code is destroyed after this one holds the new code.
      NodeCode old(std::move(*this));
      take(other);
    }
    return *this;
  }
  NodeCode(const NodeCode&) = delete;
  NodeCode& operator=(const NodeCode&) = delete;
  ~NodeCode() {
    if (ops_ != &kNoOps) ops_->destroy(storage_);
  }

  explicit operator bool() const { return ops_ != &kNoOps; }
  StepResult operator()(MemoStep step, NodeValue& value) { return ops_->invoke(storage_, step, value); }
  // Runs the code as an effect's body. A callable that also takes no
  // arguments (an effect body) is called so, which spares every run the
  // step, the value and the answer; any other computes into a value of its
  // own that is dropped.
  void run() { ops_->run(storage_); }

 private:
  static constexpr std::size_t kInlineSize = 24;

  struct Ops {
    StepResult (*invoke)(void* storage, MemoStep step, NodeValue& value);
    void (*run)(void* storage);
    // Moves the callable from `from` into the raw storage `to`, leaving
    // `from` raw.
    void (*relocate)(void* from, void* to) noexcept;
    void (*destroy)(void* storage) noexcept;
  };

  // Empty code does nothing and answers `unchanged`, so that callers need
  // no test before a call.
  static constexpr Ops kNoOps{
      [](void*, MemoStep, NodeValue&) { return StepResult::unchanged; },
      [](void*) {},
      [](void*, void*) noexcept {},
      [](void*) noexcept {},
  };

  template <class Held>
  static constexpr bool fits_inline() {
    return sizeof(Held) <= kInlineSize && alignof(Held) <= alignof(std::max_align_t) &&
           alignof(Held) <= 8 && std::is_nothrow_move_constructible_v<Held>;
  }

  template <class Held>
  static void run_as_body(Held& held) {
    if constexpr (std::is_invocable_v<Held&>) {
      held();
    } else {
      NodeValue own;
      held(MemoStep::compute, own);
    }
  }

  template <class Held>
  static constexpr Ops kInlineOps{
      [](void* storage, MemoStep step, NodeValue& value) -> StepResult {
        return (*std::launder(static_cast<Held*>(storage)))(step, value);
      },
      [](void* storage) { run_as_body(*std::launder(static_cast<Held*>(storage))); },
      [](void* from, void* to) noexcept {
        Held* held = std::launder(static_cast<Held*>(from));
        ::new (to) Held(std::move(*held));
        held->~Held();
      },
      [](void* storage) noexcept { std::launder(static_cast<Held*>(storage))->~Held(); },
  };

  template <class Held>
  static constexpr Ops kHeapOps{
      [](void* storage, MemoStep step, NodeValue& value) -> StepResult {
        return (**static_cast<Held**>(storage))(step, value);
      },
      [](void* storage) { run_as_body(**static_cast<Held**>(storage)); },
      [](void* from, void* to) noexcept { *static_cast<Held**>(to) = *static_cast<Held**>(from); },
      [](void* storage) noexcept { delete *static_cast<Held**>(storage); },
  };

  void take(NodeCode& other) noexcept {
    if (!other) return;
    other.ops_->relocate(other.storage_, storage_);
    ops_ = std::exchange(other.ops_, &kNoOps);
  }

  const Ops* ops_ = &kNoOps;
  alignas(8) unsigned char storage_[kInlineSize];
};

}  // namespace orv_reactive
