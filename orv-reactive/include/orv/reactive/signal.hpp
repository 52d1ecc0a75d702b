#pragma once
// Signals: writable reactive values named by small copyable handles. Every
// access checks that the node is alive and holds a value of the handle's
// type; reads subscribe the running memo or effect, writes mark and queue
// what depends on the signal.

#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "orv/reactive/faults.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_reactive {

template <class T>
class Signal {
 public:
  using value_type = T;

  // Names nothing; every read faults and every write is ignored.
  Signal() = default;

  static Signal create(T initial, SourceLocation location = SourceLocation::current()) {
    Runtime& runtime = Runtime::current();
    ReactiveId id = runtime.create_node(NodeKind::signal, runtime.current_scope(), location);
    runtime.set_cell(id, make_rc<TypedCell<T>>(std::move(initial)));
    return Signal(id, location);
  }

  // A handle over an existing node, for code that keeps ids untyped.
  static Signal from_id(ReactiveId id, SourceLocation created_at) { return Signal(id, created_at); }

  ReactiveId id() const { return id_; }
  const SourceLocation& created_at() const { return created_at_; }
  friend bool operator==(const Signal& a, const Signal& b) { return a.id_ == b.id_; }

  // Tracked read: calls `f` with the value, held for reading meanwhile.
  template <class F>
  auto with(F&& f) const {
    Rc<ValueCell> cell = Runtime::current().read_value_cell(id_);
    const T* value = cell_value<T>(cell.get());
    if (!value) detail::fault_signal_read(cell.get(), created_at_);
    CellRead read(*cell);
    return std::forward<F>(f)(*value);
  }

  // As `with`, but none (false for a closure without result) where `with`
  // would fault.
  template <class F>
  auto try_with(F&& f) const {
    using Result = std::invoke_result_t<F, const T&>;
    using Answer = std::conditional_t<std::is_void_v<Result>, bool, std::optional<std::decay_t<Result>>>;
    Rc<ValueCell> cell = Runtime::current().read_value_cell(id_);
    const T* value = cell_value<T>(cell.get());
    if (!value) {
      if (cell) detail::fault_if_held_for_writing(*cell, created_at_);
      return Answer{};
    }
    CellRead read(*cell);
    if constexpr (std::is_void_v<Result>) {
      std::forward<F>(f)(*value);
      return true;
    } else {
      return Answer(std::forward<F>(f)(*value));
    }
  }

  template <class F>
  auto with_untracked(F&& f) const {
    return untrack([&] { return with(std::forward<F>(f)); });
  }

  T get() const {
    if constexpr (std::is_trivially_copyable_v<T>) {
      // Copying the value runs no code that could replace or drop the cell,
      // so the read needs neither a reference to it nor a read hold.
      ValueCell* cell = Runtime::thread_read_value(id_);
      const T* value = cell_value<T>(*cell);
      if (!value) [[unlikely]]
        detail::fault_signal_read(cell, created_at_);
      return *value;
    } else {
      return with([](const T& value) { return value; });
    }
  }
  std::optional<T> try_get() const { return try_with([](const T& value) { return value; }); }
  T get_untracked() const {
    return untrack([&] { return get(); });
  }

  // Replaces the value and notifies, also when the new value equals the old.
  void set(T value) const {
    write([&](T& current) {
      std::swap(current, value);  // the old value is dropped after the write
      return true;
    });
  }

  // Replaces the value only when it differs; true when it did.
  bool set_if_changed(T value) const
    requires std::equality_comparable<T>
  {
    return write([&](T& current) {
      if (current == value) return false;
      std::swap(current, value);
      return true;
    });
  }

  // Changes the value in place; notifies whenever the type matched.
  template <class F>
  void update(F&& f) const {
    write([&](T& current) {
      std::forward<F>(f)(current);
      return true;
    });
  }

 private:
  Signal(ReactiveId id, SourceLocation created_at) : id_(id), created_at_(created_at) {}

  // `change(value)` answers whether the value changed. A gone node or a value
  // of another type is left alone and nobody is notified.
  template <class Change>
  bool write(Change&& change) const {
    Runtime& runtime = Runtime::current();
    Rc<ValueCell> cell = runtime.cell_for_write(id_);
    if (!cell) return false;
    if (cell->read_count() != 0) detail::fault_write_during_read();
    bool changed = false;
    if (T* current = cell_value<T>(*cell)) {
      CellWrite hold(*cell);
      changed = change(*current);
    }
    detail::finish_write(runtime, id_, changed);
    return changed;
  }

  ReactiveId id_{};
  SourceLocation created_at_{};
};

// A value-less change notifier: a signal holding a counter.
class Trigger {
 public:
  Trigger() = default;

  static Trigger create(SourceLocation location = SourceLocation::current()) {
    return Trigger(Signal<std::uint64_t>::create(0, location));
  }

  ReactiveId id() const { return counter_.id(); }
  // The counter itself, for the untracked reads and writes of its value.
  Signal<std::uint64_t> counter() const { return counter_; }

  void notify() const {
    counter_.update([](std::uint64_t& count) { ++count; });
  }
  // Subscribes the running observer; answers the count (0 when gone), never faults.
  std::uint64_t track() const {
    const std::uint64_t* count = cell_value<std::uint64_t>(*Runtime::thread_read_value(counter_.id()));
    return count ? *count : 0;
  }

 private:
  explicit Trigger(Signal<std::uint64_t> counter) : counter_(counter) {}
  Signal<std::uint64_t> counter_;
};

}  // namespace orv_reactive
