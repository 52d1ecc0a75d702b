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

  StepResult operator()(MemoStep step, Rc<ValueCell>& cell) {
    if constexpr (kPlain) {
      return store_plain(cell, compute_());
    } else {
      if (step == MemoStep::compute) {
        kept_.emplace(compute_());
        return StepResult::kept;
      }
      return store(cell);
    }
  }

 private:
  // Comparing, copying and dropping such a value runs no code of its own, so
  // it is stored in the step that computes it.
  static constexpr bool kPlain = std::is_scalar_v<T>;

  // A node's cell is never null; before the first value it holds no type.
  static StepResult store_plain(Rc<ValueCell>& cell, T value) {
    if (T* current = cell_value<T>(*cell)) [[likely]] {
      if (*current == value) return StepResult::unchanged;
      if (cell->ref_count() == 1) [[likely]] {
        *current = value;
        return StepResult::changed;
      }
    }
    return store_in_new_cell(cell, value);
  }
  // The first value, or one that readers of the old cell must not see.
  [[gnu::noinline]] static StepResult store_in_new_cell(Rc<ValueCell>& cell, T value) {
    cell = make_rc<TypedCell<T>>(value);
    return StepResult::changed;
  }

  StepResult store(Rc<ValueCell>& cell) {
    if constexpr (std::equality_comparable<T>) {
      if (const T* value = cell_value<T>(*cell)) {
        bool equal;
        {
          CellRead read(*cell);
          equal = *value == *kept_;
        }
        if (equal) {
          kept_.reset();
          return StepResult::unchanged;
        }
      }
    }
    if (cell->ref_count() == 1) {
      if (T* value = cell_value<T>(*cell)) {
        *value = std::move(*kept_);
        kept_.reset();
        return StepResult::changed;
      }
    }
    // The old cell goes after the node holds the new one.
    Rc<ValueCell> old = std::exchange(cell, make_rc<TypedCell<T>>(std::move(*kept_)));
    kept_.reset();
    return StepResult::changed;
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
      // As for signals: a plain copy cannot replace or drop the cell.
      ValueCell* cell = Runtime::thread_read_memo_value(id_);
      const T* value = cell_value<T>(*cell);
      if (!value) [[unlikely]]
        detail::fault_memo_read(*cell, created_at_);
      return *value;
    } else {
      return with([](const T& value) { return value; });
    }
  }

  // As `get`, but calls `f` with the value where it is instead of copying it
  // out. The cell is held meanwhile: a recompute that `f` sets off stores
  // into a new cell and leaves the value `f` sees alone.
  template <class F>
  auto with(F&& f) const {
    Rc<ValueCell> cell = Runtime::current().read_memo_cell(id_);
    if (!cell) detail::fault_disposed_memo(created_at_);
    CellRead read(*cell);
    const T* value = cell_value<T>(*cell);
    if (!value) detail::fault_memo_type();
    return std::forward<F>(f)(*value);
  }

 private:
  Memo(ReactiveId id, SourceLocation created_at) : id_(id), created_at_(created_at) {}

  ReactiveId id_{};
  SourceLocation created_at_{};
};

}  // namespace orv_reactive
