#pragma once
// Replaceable callbacks kept in signals (a suggestion provider, an action,
// a value provider). The holder is read untracked, so replacing the
// callback re-runs nobody; the callback itself runs in the caller's tracking
// context, so what it reads becomes the caller's dependency.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "orv/reactive/runtime.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::sources {

template <class Signature>
using SharedCallback = std::shared_ptr<const std::function<Signature>>;

// Calls the callback the signal holds; a disposed holder is the
// disposed-signal fault. An empty holder makes no call (and answers the
// result type's default).
template <class R, class... Params, class... Args>
R invoke_signal_callback(const orv_reactive::Signal<SharedCallback<R(Params...)>>& holder,
                         Args&&... args) {
  const SharedCallback<R(Params...)> callback = holder.get_untracked();
  if (!callback || !*callback) {
    if constexpr (std::is_void_v<R>) return;
    else return R{};
  }
  return (*callback)(std::forward<Args>(args)...);
}

// The same for a holder that may be gone: none when it is, no call made.
template <class R, class... Params, class... Args>
  requires(!std::is_void_v<R>)
std::optional<R> try_invoke_signal_callback(
    const orv_reactive::Signal<SharedCallback<R(Params...)>>& holder, Args&&... args) {
  const std::optional<SharedCallback<R(Params...)>> callback =
      orv_reactive::untrack([&] { return holder.try_get(); });
  if (!callback || !*callback || !**callback) return std::nullopt;
  return (**callback)(std::forward<Args>(args)...);
}

}  // namespace orv_pieces::sources
