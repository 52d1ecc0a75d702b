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
namespace detail {

// Holds a value kept in the node for reading while a `with` closure runs
// over a copy of it: a write meanwhile faults as one during a read of a
// cell does. A node disposed meanwhile has no count left to lower.
class NodeRead {
 public:
  explicit NodeRead(ReactiveNode& node) : node_{&node, node.version} { ++node.reads; }
  NodeRead(const NodeRead&) = delete;
  NodeRead& operator=(const NodeRead&) = delete;
  ~NodeRead() {
    if (ReactiveNode* node = node_.get()) --node->reads;
  }

 private:
  NodeRef node_;
};

// Holds a value kept in the node for writing while the write changes a copy
// of it, which goes into the node once the change is over; until then typed
// reads find no value. The copy, not the node, is what user code changes,
// so a node disposed or a value replaced meanwhile loses nothing else: the
// write then stores nothing, and a write that faults leaves the old value.
template <class T>
class NodeWrite {
 public:
  NodeWrite(ReactiveNode& node, const T& value)
      : node_{&node, node.version}, value_(value), type_(node.value.begin_write()) {}
  NodeWrite(const NodeWrite&) = delete;
  NodeWrite& operator=(const NodeWrite&) = delete;
  ~NodeWrite() {
    if (NodeValue* held = still_held()) held->end_write(type_);
  }

  T& value() { return value_; }
  void commit() {
    if (NodeValue* held = still_held()) {
      held->store(value_);
      node_.node = nullptr;
    }
  }

 private:
  NodeValue* still_held() const {
    ReactiveNode* node = node_.node ? node_.get() : nullptr;
    return node && node->value.held_for_writing() && !node->value.cell() ? &node->value : nullptr;
  }
  NodeRef node_;
  T value_;
  TypeId type_;
};

}  // namespace detail

template <class T>
class Signal {
 public:
  using value_type = T;

  // Names nothing; every read faults and every write is ignored.
  Signal() = default;

  static Signal create(T initial, SourceLocation location = SourceLocation::current()) {
    Runtime& runtime = Runtime::current();
    ReactiveId id = runtime.create_node(NodeKind::signal, runtime.current_scope(), location);
    if constexpr (kKeptInNode<T>)
      runtime.value_of(id)->store(initial);
    else
      runtime.set_cell(id, make_rc<TypedCell<T>>(std::move(initial)));
    return Signal(id, location);
  }

  // A handle over an existing node, for code that keeps ids untyped.
  static Signal from_id(ReactiveId id, SourceLocation created_at) { return Signal(id, created_at); }

  ReactiveId id() const { return id_; }
  const SourceLocation& created_at() const { return created_at_; }
  friend bool operator==(const Signal& a, const Signal& b) { return a.id_ == b.id_; }

  // Tracked read: calls `f` with the value, held for reading meanwhile (a
  // value kept in the node is passed as a copy).
  template <class F>
  auto with(F&& f) const {
    ReactiveNode& node = Runtime::thread_read_node(id_);
    const T* value = node.value.get_if<T>();
    if (!value) detail::fault_signal_read(node, created_at_);
    return call_held(node, *value, std::forward<F>(f));
  }

  // As `with`, but none (false for a closure without result) where `with`
  // would fault.
  template <class F>
  auto try_with(F&& f) const {
    using Result = std::invoke_result_t<F, const T&>;
    using Answer = std::conditional_t<std::is_void_v<Result>, bool, std::optional<std::decay_t<Result>>>;
    ReactiveNode& node = Runtime::thread_read_node(id_);
    const T* value = node.value.get_if<T>();
    if (!value) {
      detail::fault_if_held_for_writing(node, created_at_);
      return Answer{};
    }
    auto call = [&](const T& current) {
      if constexpr (std::is_void_v<Result>) {
        std::forward<F>(f)(current);
        return true;
      } else {
        return Answer(std::forward<F>(f)(current));
      }
    };
    return call_held(node, *value, call);
  }

  template <class F>
  auto with_untracked(F&& f) const {
    return untrack([&] { return with(std::forward<F>(f)); });
  }

  T get() const {
    if constexpr (std::is_trivially_copyable_v<T>) {
      // Copying the value runs no code that could replace or drop it, so the
      // read needs neither a reference to a cell nor a read hold.
      const ReactiveNode& node = Runtime::thread_read_node(id_);
      const T* value = node.value.get_if<T>();
      if (!value) [[unlikely]]
        detail::fault_signal_read(node, created_at_);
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
      using std::swap;  // a type's own swap, where it has one
      swap(current, value);  // the old value is dropped after the write
      return true;
    });
  }

  // Replaces the value only when it differs; true when it did.
  bool set_if_changed(T value) const
    requires std::equality_comparable<T>
  {
    return write([&](T& current) {
      if (current == value) return false;
      using std::swap;
      swap(current, value);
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

  // Calls `f` with `value`, the node's, held for reading meanwhile: a value
  // kept in the node is passed as a copy and read-held in the node, one in a
  // cell by reference with the cell held.
  template <class F>
  static auto call_held(ReactiveNode& node, const T& value, F&& f) {
    if constexpr (kKeptInNode<T>) {
      const T copy = value;
      detail::NodeRead read(node);
      return std::forward<F>(f)(copy);
    } else {
      Rc<ValueCell> cell(node.value.cell());
      CellRead read(*cell);
      return std::forward<F>(f)(value);
    }
  }

  // `change(value)` answers whether the value changed. A gone node or a value
  // of another type is left alone and nobody is notified.
  template <class Change>
  bool write(Change&& change) const {
    Runtime& runtime = Runtime::current();
    ReactiveNode* node = runtime.node_for_write(id_);
    if (!node) return false;
    bool changed = false;
    if constexpr (kKeptInNode<T>) {
      if (const T* current = node->value.get_if<T>()) {
        detail::NodeWrite<T> hold(*node, *current);
        changed = change(hold.value());
        hold.commit();
      }
    } else {
      Rc<ValueCell> cell(node->value.cell());
      if (T* current = cell_value<T>(cell.get())) {
        try {
          CellWrite hold(*cell);
          changed = change(*current);
        } catch (...) {
          // The value is changed in place: a change that faults may have
          // left part of itself behind, which the dependants must hear of.
          detail::finish_write(runtime, id_, true);
          throw;
        }
      }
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
    const std::uint64_t* count = Runtime::thread_read_node(counter_.id()).value.get_if<std::uint64_t>();
    return count ? *count : 0;
  }

 private:
  explicit Trigger(Signal<std::uint64_t> counter) : counter_(counter) {}
  Signal<std::uint64_t> counter_;
};

}  // namespace orv_reactive
