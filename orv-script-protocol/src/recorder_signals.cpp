/*
 * Hands out a flag and a counter as signals, each created on a thread's first call and reused by
 * later calls on that thread.
 */
#include "orv/script_protocol/recorder_signals.hpp"

#include <optional>

#include "orv/reactive/scope.hpp"

namespace orv_script_protocol {
namespace {

template <class T>
orv_reactive::Signal<T> thread_signal(std::optional<orv_reactive::Signal<T>>& cell, T initial) {
  if (!cell) {
    // Created under the root scope, so the cached signal does not belong to whichever scope
    // happened to ask first.
    cell = orv_reactive::with_scope(orv_reactive::Scope::root(),
                                    [&] { return orv_reactive::Signal<T>::create(initial); });
  }
  return *cell;
}

}  // namespace

orv_reactive::Signal<bool> recorder_active_signal() {
  thread_local std::optional<orv_reactive::Signal<bool>> cell;
  return thread_signal(cell, false);
}

orv_reactive::Signal<std::uint64_t> recorder_revision_signal() {
  thread_local std::optional<orv_reactive::Signal<std::uint64_t>> cell;
  // T is spelled out because a plain 0 would deduce int and clash with the cell's type.
  return thread_signal<std::uint64_t>(cell, 0);
}

}  // namespace orv_script_protocol
