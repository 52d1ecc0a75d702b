#pragma once
// The binding effect that keeps one property of a built node in step with a
// computed value: each run computes the value tracked, and only when it
// differs from the value applied last applies it untracked and keeps it.
// Values compare with ==, so a NaN never equals anything and is applied on
// every run.

#include <optional>
#include <utility>

#include "orv/reactive/effect.hpp"

namespace orv_pieces {

// `seed` is the value the node was built with (the first run then applies
// nothing unless the value has changed since), or none to have the first
// run apply. The effect lives under the current scope.
template <class T, class Compute, class Apply>
orv_reactive::Effect bind_effect(
    Compute compute, Apply apply, std::optional<T> seed,
    orv_reactive::SourceLocation location = orv_reactive::SourceLocation::current()) {
  return orv_reactive::Effect::create(
      [compute = std::move(compute), apply = std::move(apply),
       applied = std::move(seed)]() mutable {
        T value = compute();
        if (applied && *applied == value) return;
        orv_reactive::untrack([&] { apply(value); });
        applied = std::move(value);
      },
      orv_reactive::EffectOrder::normal, location);
}

}  // namespace orv_pieces
