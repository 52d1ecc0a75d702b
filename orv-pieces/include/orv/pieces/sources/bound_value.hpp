#pragma once
// How a value the user changes through a native control flows back into the
// application. A handler writes the bound signal only when the new value
// differs from what it holds, so an echo of the program's own value raises
// nobody; a value bound through a shared object (a BoundValue held in a
// signal) is read and written through that object with the same rule.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "orv/reactive/runtime.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::sources {

// Writes `value` unless the signal already holds an equal one (read
// untracked: the handler subscribes to nothing). A disposed signal takes the
// write as every write to it: recorded and ignored. True when written.
template <class T, class V>
bool write_if_different(const orv_reactive::Signal<T>& signal, V&& value) {
  const std::optional<T> current = orv_reactive::untrack([&] { return signal.try_get(); });
  if (current && *current == value) return false;
  signal.set(T(std::forward<V>(value)));
  return true;
}

// A value read and written through functions the application supplies.
template <class T>
struct BoundValue {
  std::function<T()> read;
  std::function<void(T)> write;

  // A binding straight onto a signal. The read is the caller's: an effect
  // reading through the binding follows the signal, while a handler's
  // write-if-different reads it untracked.
  static std::shared_ptr<const BoundValue> of(orv_reactive::Signal<T> signal) {
    return std::make_shared<const BoundValue>(BoundValue{
        [signal] { return signal.get(); }, [signal](T v) { signal.set(std::move(v)); }});
  }
};

template <class T>
using SharedBoundValue = std::shared_ptr<const BoundValue<T>>;

// Reads the binding the holder keeps, untracked, and writes through it only
// when `value` differs from what it reads (a NaN always differs). True when
// written; an empty holder writes nothing.
template <class T>
bool set_if_changed(const orv_reactive::Signal<SharedBoundValue<T>>& holder, T value) {
  return orv_reactive::untrack([&] {
    const SharedBoundValue<T> binding = holder.get_untracked();
    if (!binding || !binding->read || !binding->write) return false;
    if (binding->read() == value) return false;
    binding->write(std::move(value));
    return true;
  });
}

}  // namespace orv_pieces::sources
