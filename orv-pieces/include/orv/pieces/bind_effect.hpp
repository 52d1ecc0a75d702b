#pragma once
// The effects that keep built nodes in step with reactive values.
//
// A binding effect computes its value tracked and, only when the value
// differs from the one applied last, applies it untracked and keeps it:
// a run whose value is unchanged costs the computation and one comparison.
// Values compare with ==, so a NaN never equals anything and is applied on
// every run. A fault in the apply keeps the value applied before, so the
// next run compares with what really reached the node.
//
// A watch effect's first run only records its value; later runs call the
// handler, untracked, when the value differs from the one recorded.

#include <memory>
#include <optional>
#include <utility>

#include "orv/reactive/effect.hpp"

namespace orv_pieces {

using orv_reactive::EffectOrder;

namespace detail {
// One run of a binding effect.
template <class T, class Compute, class Apply>
void run_binding(Compute& compute, Apply& apply, std::optional<T>& applied) {
  T value = compute();
  if (applied && *applied == value) return;
  orv_reactive::untrack([&] { apply(std::as_const(value)); });
  applied = std::move(value);
}
}  // namespace detail

// `seed` is the value the node was built with (the first run then applies
// nothing unless the value has changed since), or none to have the first
// run apply. The effect lives under the current scope; late effects run
// after every normal effect of the same drain round.
template <class T, class Compute, class Apply>
orv_reactive::Effect bind_effect(
    Compute compute, Apply apply, std::optional<T> seed, EffectOrder order,
    orv_reactive::SourceLocation location = orv_reactive::SourceLocation::current()) {
  return orv_reactive::Effect::create(
      [compute = std::move(compute), apply = std::move(apply),
       applied = std::move(seed)]() mutable { detail::run_binding(compute, apply, applied); },
      order, location);
}

template <class T, class Compute, class Apply>
orv_reactive::Effect bind_effect(
    Compute compute, Apply apply, std::optional<T> seed,
    orv_reactive::SourceLocation location = orv_reactive::SourceLocation::current()) {
  return bind_effect<T>(std::move(compute), std::move(apply), std::move(seed),
                        EffectOrder::normal, location);
}

// The same with the last value applied held in a cell the node's handler
// shares: a handler that lets the user move the node's own state empties it,
// since the node may no longer show that value, and the next run then
// applies whatever the value is by then, also one written back to where it
// was in the same turn.
template <class T, class Compute, class Apply>
orv_reactive::Effect bind_effect(
    Compute compute, Apply apply, std::shared_ptr<std::optional<T>> applied,
    orv_reactive::SourceLocation location = orv_reactive::SourceLocation::current()) {
  return orv_reactive::Effect::create(
      [compute = std::move(compute), apply = std::move(apply), applied = std::move(applied)]() mutable {
        detail::run_binding(compute, apply, *applied);
      },
      EffectOrder::normal, location);
}

// `recorded` stands for a first run's value when the caller already acted on
// one (a branch built with it): the first run then calls the handler when
// the value has moved on since.
template <class T, class Source, class Handler>
orv_reactive::Effect watch_effect(
    Source source, Handler handler, EffectOrder order, std::optional<T> recorded = std::nullopt,
    orv_reactive::SourceLocation location = orv_reactive::SourceLocation::current()) {
  return orv_reactive::Effect::create(
      [source = std::move(source), handler = std::move(handler),
       recorded = std::move(recorded)]() mutable {
        T value = source();
        std::optional<T> previous = std::exchange(recorded, value);
        if (!previous || *previous == value) return;
        orv_reactive::untrack([&] { handler(std::as_const(value)); });
      },
      order, location);
}

}  // namespace orv_pieces
