#pragma once
// Binding signals: a signal holding a shared object through which a piece
// reads and writes another signal. The piece reads the holder untracked, so
// its owner can swap what the piece is bound to by writing the holder, while
// reading through the object is tracked as a read of the bound signal.

#include <cstdint>
#include <memory>
#include <utility>

#include "orv/pieces/sources/key_set_source.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::sources {

template <class T>
class SignalBinding {
 public:
  explicit SignalBinding(orv_reactive::Signal<T> bound) : bound_(std::move(bound)) {}
  T get() const { return bound_.get(); }
  T get_untracked() const { return bound_.get_untracked(); }
  void set(T value) const { bound_.set(std::move(value)); }

 private:
  orv_reactive::Signal<T> bound_;
};

using IndexPair = std::pair<std::uint64_t, std::uint64_t>;
using SharedPairBinding = std::shared_ptr<const SignalBinding<IndexPair>>;

// Each makes the holding signal under the current scope.
orv_reactive::Signal<SharedPairBinding> pair_binding_signal(orv_reactive::Signal<IndexPair> bound);
orv_reactive::Signal<SharedKeySetSource> key_set_binding_signal(orv_reactive::Signal<KeySet> bound);

}  // namespace orv_pieces::sources
