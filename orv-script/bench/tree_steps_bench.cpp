// The steps that read the whole tree, on trees of 100 to 10,000 native
// nodes each with an element id: the accessibility audit of every node,
// one element found by id (assert_visible) and the mounted id families.
// The audit and the lookup scan the tree, so each should cost about ten
// times more per ten times the nodes, no faster.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <thread>

#include "steps/step_fixture.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;

// `count` labels with ids "trip:row-<n>" (one family) in one column, laid
// out once.
struct WideTree : testing::StepFixture {
  explicit WideTree(std::int64_t count) {
    fake->native_sizes["orv.label"] = {100, 20};
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
      for (std::int64_t i = 0; i < count; ++i) {
        const auto node = t.create_node("orv.label", {}, orv_core::layout::native_leaf_layout(), {}, true, false,
                                        orv_reactive::Scope::root());
        t.append_child(stack, node);
        t.set_element_id(node, fmt::format("trip:row-{}", i));
      }
      t.layout_if_dirty();
    });
  }
};

template <class Step>
void run(benchmark::State& state, Step step) {
  std::thread([&] {
    WideTree tree(state.range(0));
    for (auto _ : state) {
      auto answer = run_step_on_ui_thread(step, 1);
      if (!answer.ok) state.SkipWithError(answer.error.value_or("failed").c_str());
      benchmark::DoNotOptimize(answer);
    }
  }).join();
  state.SetComplexityN(state.range(0));
}

void BM_AuditEveryNode(benchmark::State& state) { run(state, steps::A11yAudit{}); }
void BM_AssertVisibleOneNode(benchmark::State& state) {
  run(state, steps::AssertVisible{fmt::format("trip:row-{}", state.range(0) / 2)});
}
void BM_MountedIdFamilies(benchmark::State& state) { run(state, steps::IdMounted{}); }

#define ORV_TREE_SIZES RangeMultiplier(10)->Range(100, 10'000)->Unit(benchmark::kMicrosecond)->Complexity()
BENCHMARK(BM_AuditEveryNode)->ORV_TREE_SIZES;
BENCHMARK(BM_AssertVisibleOneNode)->ORV_TREE_SIZES;
BENCHMARK(BM_MountedIdFamilies)->ORV_TREE_SIZES;

}  // namespace
}  // namespace orv_script
