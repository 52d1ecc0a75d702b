/*
 * Wraps a bound signal in a shared binding object held by a new outer signal: the outer one
 * selects the binding, the inner one carries the value.
 */
#include "orv/pieces/sources/binding_signal.hpp"

namespace orv_pieces::sources {

orv_reactive::Signal<SharedPairBinding> pair_binding_signal(orv_reactive::Signal<IndexPair> bound) {
  return orv_reactive::Signal<SharedPairBinding>::create(
      std::make_shared<const SignalBinding<IndexPair>>(std::move(bound)));
}

orv_reactive::Signal<SharedKeySetSource> key_set_binding_signal(orv_reactive::Signal<KeySet> bound) {
  return orv_reactive::Signal<SharedKeySetSource>::create(signal_key_set_source(std::move(bound)));
}

}  // namespace orv_pieces::sources
