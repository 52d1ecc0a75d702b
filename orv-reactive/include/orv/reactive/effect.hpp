#pragma once
// Effects run their body once at creation and again, from the drain, after
// a source they read in their last run changed. Batches hold the drain back
// until the outermost batch ends.

#include <optional>
#include <type_traits>
#include <utility>

#include "orv/reactive/runtime.hpp"

namespace orv_reactive {
namespace detail {

// Runs as a body without arguments (see `NodeCode::run`), and as node code
// of any other use.
template <class F>
struct EffectBody {
  F body;
  void operator()() { body(); }
  StepResult operator()(MemoStep, NodeValue&) {
    body();
    return StepResult::unchanged;
  }
};

}  // namespace detail

class Effect {
 public:
  Effect() = default;

  // Creates the effect under the current scope and runs it at once (also
  // inside a drain or a batch); the reads of that run are its sources.
  template <class F>
  static Effect create(F body, EffectOrder order, SourceLocation location = SourceLocation::current()) {
    return Effect(
        Runtime::current().create_effect(NodeCode(detail::EffectBody<F>{std::move(body)}), order, location));
  }
  template <class F>
  static Effect create(F body, SourceLocation location = SourceLocation::current()) {
    return create(std::move(body), EffectOrder::normal, location);
  }

  ReactiveId id() const { return id_; }
  bool is_alive() const { return Runtime::current().is_alive(id_); }

 private:
  explicit Effect(ReactiveId id) : id_(id) {}
  ReactiveId id_{};
};

// Runs `f` with flushing held back; when the outermost batch ends with work
// queued, drains at once. On a fault only the depth is lowered.
template <class F>
decltype(auto) batch(F&& f) {
  Runtime& runtime = Runtime::current();
  struct Depth {
    Runtime& runtime;
    explicit Depth(Runtime& r) : runtime(r) { runtime.begin_batch(); }
    ~Depth() { runtime.end_batch(); }
  };
  if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
    {
      Depth depth(runtime);
      std::forward<F>(f)();
    }
    runtime.finish_batch();
  } else {
    auto result = [&] {
      Depth depth(runtime);
      return std::forward<F>(f)();
    }();
    runtime.finish_batch();
    return result;
  }
}

// Inside a drain or a batch, queues `f` to run once at the end of the current
// drain round and answers none; otherwise hands `f` back to run at once.
template <class F>
std::optional<std::decay_t<F>> run_after_turn(F&& f) {
  Runtime& runtime = Runtime::current();
  if (!runtime.in_turn()) return std::optional<std::decay_t<F>>(std::forward<F>(f));
  runtime.queue_turn_end(OneShot(std::forward<F>(f)));
  return std::nullopt;
}

}  // namespace orv_reactive
