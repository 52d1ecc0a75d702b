// What the shell's wrapper adds to every tree operation: backend_call of a
// query that does nothing (the thread's tree borrowed and given back, then
// the pump check and the deferred calls), against the same query made
// through the tree's NodeOps interface directly.

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <utility>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"
#include "quiet_backend.hpp"

namespace orv_core::shell {
namespace {

using tree::NodeId;
using tree::NodeOps;

std::unique_ptr<tree::Tree> quiet_tree() {
  auto owned = std::make_unique<bench::QuietBackend>();
  const NativeHandle root_view = owned->make_root_view();
  return std::make_unique<tree::Tree>(std::move(owned), root_view, 800, 600);
}

void BM_BackendCallOfANoOp(benchmark::State& state) {
  // Shell state is per thread: a thread of its own starts and ends it clean.
  std::thread([&] {
    install_tree(quiet_tree());
    const NodeId root = backend_call([](NodeOps& t) { return t.main_root(); });
    for (auto _ : state) benchmark::DoNotOptimize(backend_call([&](NodeOps& t) { return t.contains(root); }));
    install_tree(std::unique_ptr<tree::Tree>());
  }).join();
}
BENCHMARK(BM_BackendCallOfANoOp);

void BM_DirectCallOfTheSameNoOp(benchmark::State& state) {
  const std::unique_ptr<tree::Tree> owned = quiet_tree();
  NodeOps& t = *owned;
  const NodeId root = t.main_root();
  for (auto _ : state) {
    benchmark::DoNotOptimize(&t);  // keeps the call virtual, as through the wrapper
    benchmark::DoNotOptimize(t.contains(root));
  }
}
BENCHMARK(BM_DirectCallOfTheSameNoOp);

}  // namespace
}  // namespace orv_core::shell
