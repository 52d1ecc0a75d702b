#pragma once
// Memos: derived values computed lazily from the signals and memos they read.
// A memo computes on its first read and again only when read after one of its
// sources changed; a new value equal to the old one is not a change, so its
// dependants stay clean.

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>

#include "orv/reactive/faults.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_reactive {
namespace detail {

template <class T, class F>
class MemoRecord {
 public:
  explicit MemoRecord(F compute) : compute_(std::move(compute)) {}

  StepResult operator()(MemoStep step, NodeValue& value) {
    if constexpr (kPlain) {
      return store_plain(value, compute_());
    } else {
      if (step == MemoStep::compute) {
        kept_.emplace(compute_());
        return StepResult::kept;
      }
      return store(value);
    }
  }

 private:
  // Comparing, copying and dropping such a value runs no code of its own, so
  // it is stored in the step that computes it.
  static constexpr bool kPlain = std::is_scalar_v<T>;

  // Nobody reads a value kept in the node in place but the memo's own code;
  // a cell may have readers that must keep the old value.
  static StepResult store_plain(NodeValue& node_value, T value) {
    if (T* current = node_value.get_if<T>()) [[likely]] {
      if (*current == value) return StepResult::unchanged;
      if (kKeptInNode<T> || node_value.cell()->ref_count() == 1) [[likely]] {
        *current = value;
        return StepResult::changed;
      }
    }
    return store_first(node_value, value);
  }
  // The first value, or one that readers of the old cell must not see.
  [[gnu::noinline]] static StepResult store_first(NodeValue& node_value, T value) {
    if constexpr (kKeptInNode<T>)
      node_value.store(value);
    else
      node_value.store_cell(make_rc<TypedCell<T>>(value));
    return StepResult::changed;
  }

  StepResult store(NodeValue& node_value) {
    if constexpr (std::equality_comparable<T>) {
      if (const T* value = node_value.get_if<T>()) {
        bool equal;
        if constexpr (kKeptInNode<T>) {
          const T old = *value;
          equal = old == *kept_;
        } else {
          CellRead read(*node_value.cell());
          equal = *value == *kept_;
        }
        if (equal) {
          kept_.reset();
          return StepResult::unchanged;
        }
      }
    }
    if constexpr (kKeptInNode<T>) {
      node_value.store(*kept_);
      kept_.reset();
      return StepResult::changed;
    } else {
      ValueCell* cell = node_value.cell();
      if (cell && cell->ref_count() == 1) {
        if (T* value = cell_value<T>(*cell)) {
          *value = std::move(*kept_);
          kept_.reset();
          return StepResult::changed;
        }
      }
      // The old value goes after the node holds the new one.
      NodeValue old = node_value.store_cell(make_rc<TypedCell<T>>(std::move(*kept_)));
      kept_.reset();
      return StepResult::changed;
    }
  }

  struct NoValue {};
  F compute_;
  [[no_unique_address]] std::conditional_t<kPlain, NoValue, std::optional<T>> kept_;
};

}  // namespace detail

template <class T>
class Memo {
 public:
  using value_type = T;

  Memo() = default;

  template <class F>
    requires std::convertible_to<std::invoke_result_t<F&>, T>
  static Memo create(F compute, SourceLocation location = SourceLocation::current()) {
    ReactiveId id =
        Runtime::current().create_memo(NodeCode(detail::MemoRecord<T, F>(std::move(compute))), location);
    return Memo(id, location);
  }

  static Memo from_id(ReactiveId id, SourceLocation created_at) { return Memo(id, created_at); }

  ReactiveId id() const { return id_; }
  const SourceLocation& created_at() const { return created_at_; }

  // Brings the memo up to date, then reads it tracked.
  T get() const {
    if constexpr (std::is_trivially_copyable_v<T>) {
      // As for signals: a plain copy cannot replace or drop the value.
      const ReactiveNode& node = Runtime::thread_read_memo_node(id_);
      const T* value = node.value.get_if<T>();
      if (!value) [[unlikely]]
        detail::fault_memo_read(node, created_at_);
      return *value;
    } else {
      return with([](const T& value) { return value; });
    }
  }

  // As `get`, but calls `f` with the value where it is instead of copying it
  // out. The cell is held meanwhile: a recompute that `f` sets off stores
  // into a new cell and leaves the value `f` sees alone. A value kept in the
  // node is passed as a copy, which a recompute leaves alone as well.
  template <class F>
  auto with(F&& f) const {
    ReactiveNode& node = Runtime::thread_read_memo_node(id_);
    if (!node.holds_value()) detail::fault_disposed_memo(created_at_);
    const T* value = node.value.get_if<T>();
    if constexpr (kKeptInNode<T>) {
      if (!value) detail::fault_memo_type();
      const T copy = *value;
      return std::forward<F>(f)(copy);
    } else {
      Rc<ValueCell> cell(node.value.cell());
      if (!value) detail::fault_memo_type();
      CellRead read(*cell);
      return std::forward<F>(f)(*value);
    }
  }

 private:
  Memo(ReactiveId id, SourceLocation created_at) : id_(id), created_at_(created_at) {}

  ReactiveId id_{};
  SourceLocation created_at_{};
};

}  // namespace orv_reactive
