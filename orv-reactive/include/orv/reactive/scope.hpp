#pragma once
// Scopes own the nodes and child scopes created while they are current, with
// clean-ups and one context value per type. Disposing a scope removes what it
// owns, children first, then runs its clean-ups.

#include <memory>
#include <utility>

#include "orv/base/scope_guard.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_reactive {

class Scope {
 public:
  Scope() = default;
  explicit Scope(ReactiveId id) : id_(id) {}

  static Scope current() { return Scope(Runtime::current().current_scope()); }
  static Scope root() { return Scope(Runtime::current().root_scope()); }
  static Scope new_child() { return new_child_of(current()); }
  static Scope new_child_of(Scope parent) { return Scope(Runtime::current().create_child_scope(parent.id_)); }
  static Scope new_detached() { return Scope(Runtime::current().create_detached_scope()); }

  ReactiveId id() const { return id_; }
  friend bool operator==(Scope, Scope) = default;

  bool is_alive() const { return Runtime::current().scope(id_) != nullptr; }
  void dispose() const { Runtime::current().dispose_scope(id_); }

  // Runs once when the scope is disposed; dropped uncalled on a gone scope.
  template <class F>
  void on_cleanup(F&& cleanup) const {
    Runtime::current().add_cleanup(id_, OneShot(std::forward<F>(cleanup)));
  }

  // Stores the scope's context value of type T, replacing an earlier one.
  template <class T>
  void provide_context(T value) const {
    provide_shared_context<T>(std::make_shared<T>(std::move(value)));
  }
  // Stores a shared object, for contexts used through an interface type T.
  template <class T>
  void provide_shared_context(std::shared_ptr<T> value) const {
    Runtime::current().provide_context(id_, type_id<T>(), std::move(value));
  }

  // The nearest context of type T on this scope or an ancestor, or null.
  template <class T>
  std::shared_ptr<T> use_context() const {
    const ContextEntry* entry = Runtime::current().find_context(id_, type_id<T>());
    return entry ? std::static_pointer_cast<T>(entry->value) : nullptr;
  }
  template <class T>
  bool has_context() const {
    return Runtime::current().find_context(id_, type_id<T>()) != nullptr;
  }

 private:
  ReactiveId id_{};
};

// Runs `f` with `scope` current (alive or not) and restores the previous
// scope afterwards, also when `f` faults.
template <class F>
decltype(auto) with_scope(Scope scope, F&& f) {
  orv::Restore<ReactiveId> current(Runtime::current().current_scope_slot(), scope.id());
  return std::forward<F>(f)();
}

}  // namespace orv_reactive
