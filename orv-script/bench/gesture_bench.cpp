// Gesture playback per event: a drag step of 1,000 steps (1,002 events,
// each delivered and followed by a drain) against the same 1,002 events
// delivered straight to the same node, in one run over the FakeBackend.

#include <benchmark/benchmark.h>

#include <utility>

#include "../tests/installed_tree.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/script/step_executor.hpp"

namespace {

using orv_core::tree::NodeId;

struct Counter final : orv_core::tree::NodeHandler {
  std::uint64_t seen = 0;
  void handle(const orv_core::tree::NativeEvent&) override { ++seen; }
};

struct Pad {
  Pad() {
    node = tree.add("orv.button", "pad");
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { t.add_handler(node, counter); });
  }
  orv_script::testing::InstalledTree tree;
  NodeId node;
  std::shared_ptr<Counter> counter = std::make_shared<Counter>();
};

orv_core::tree::NativeEvent drag_event(double x, std::uint8_t phase) {
  return {orv_core::tree::event_kind::drag,
          orv_core::tree::AnyValue::of(orv_core::tree::DragEvent{{x, x / 2}, {x, x / 2}, phase})};
}

// The same 1,002 events the step delivers, sent straight to the node.
void BM_DirectDeliveries(benchmark::State& state) {
  Pad pad;
  for (auto _ : state) {
    orv_core::shell::send_node_event(pad.node.to_word(), drag_event(0, 0));
    for (int k = 1; k <= 1000; ++k) orv_core::shell::send_node_event(pad.node.to_word(), drag_event(k, 1));
    orv_core::shell::send_node_event(pad.node.to_word(), drag_event(1000, 2));
    orv_reactive::Runtime::current().drain();
  }
  if (std::cmp_not_equal(pad.counter->seen, state.iterations() * 1002)) state.SkipWithError("events were lost");
  state.SetItemsProcessed(state.iterations() * 1002);
}
BENCHMARK(BM_DirectDeliveries)->Unit(benchmark::kMicrosecond);

void BM_DragStepOf1000(benchmark::State& state) {
  Pad pad;
  const orv_script_protocol::steps::Drag drag{.id = "pad", .from = {0, 0}, .to = {1000, 500}, .steps = 1000};
  for (auto _ : state) {
    const auto outcome = orv_script::StepExecutor::execute(drag, 1);
    if (!outcome.ok) state.SkipWithError("the drag failed");
  }
  if (std::cmp_not_equal(pad.counter->seen, state.iterations() * 1002)) state.SkipWithError("events were lost");
  state.SetItemsProcessed(state.iterations() * 1002);
}
BENCHMARK(BM_DragStepOf1000)->Unit(benchmark::kMicrosecond);

}  // namespace
