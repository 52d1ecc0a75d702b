// Creating, attaching and removing many nodes: nodes per second, and the
// heap bytes the tree holds per node.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "orv/core/tree/tree.hpp"
#include "quiet_backend.hpp"

namespace {

std::atomic<std::int64_t> live_bytes{0};

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  live_bytes += static_cast<std::int64_t>(size);
  return static_cast<char*>(p) + 16;
}
// Where this replacement is inlined into library code, g++ 12 pairs the
// free with the operator new call it sees and reports a mismatch that is
// not there: the matching operator new above allocates with malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - 16;
  live_bytes -= static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(base));
  std::free(base);
}
#pragma GCC diagnostic pop
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace orv_core::tree {
namespace {

using bench::QuietBackend;

constexpr int kNodes = 10000;

// groups × leaves native leaves under non-native groups.
void create_attach_remove(benchmark::State& state, int groups) {
  auto backend = std::make_unique<QuietBackend>();
  NativeHandle root_view = backend->make_root_view();
  Tree tree(std::move(backend), root_view, 800, 600);
  NodeId root = tree.main_root();
  int leaves = kNodes / groups;
  std::int64_t bytes = -1;
  for (auto _ : state) {
    std::int64_t before = live_bytes.load();
    std::vector<NodeId> tops;
    for (int g = 0; g < groups; ++g) {
      NodeId group = root;
      if (groups > 1) {
        group = tree.create_node("orv.container", {}, layout::native_leaf_layout(), {}, false, false,
                                 Scope::root());
        tree.append_child(root, group);
        tops.push_back(group);
      }
      for (int i = 0; i < leaves; ++i) {
        NodeId leaf = tree.create_node("orv.button", {}, layout::native_leaf_layout(), {}, true,
                                       false, Scope::root());
        tree.append_child(group, leaf);
        if (groups == 1) tops.push_back(leaf);
      }
    }
    // The first round grows the arena and tables; later ones reuse them.
    if (bytes < 0) bytes = live_bytes.load() - before;
    for (NodeId top : tops) tree.remove_node(top);
    tree.layout_if_dirty();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
  state.counters["bytes_per_node"] = static_cast<double>(bytes) / kNodes;
}

void BM_FlatSiblings(benchmark::State& state) { create_attach_remove(state, 1); }
void BM_HundredGroups(benchmark::State& state) { create_attach_remove(state, 100); }

BENCHMARK(BM_FlatSiblings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredGroups)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv_core::tree
