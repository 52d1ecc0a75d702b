// One-node edits in big trees, at 1,000 and 10,000 nodes: inserting a native
// leaf at the front of a wide stack (and removing it again), moving the
// first child to the back, and relayouts of a deep chain once a direction
// override is set. Each touches the stack or the chain once, so ten times
// the nodes should cost about ten times more, no faster.

#include <benchmark/benchmark.h>

#include <memory>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/tree/tree.hpp"
#include "quiet_backend.hpp"

namespace orv_core::layout {
namespace {

using bench::QuietBackend;

class FixedLeaf final : public NodeLayout {
 public:
  Size measure(LayoutCx&, std::span<const NodeId>, Proposal) const override { return {10, 20}; }
  void place(LayoutCx&, std::span<const NodeId>, Rect) const override {}
};

struct Trees {
  Trees() {
    auto owned = std::make_unique<QuietBackend>();
    NativeHandle root_view = owned->make_root_view();
    tree = std::make_unique<tree::Tree>(std::move(owned), root_view, 1600, 1200);
  }
  NodeId container(bool native = false) {
    return tree->create_node("orv.container", {}, stack_layout({2, StackAlignment::Start, false}), {}, native,
                             false, orv_reactive::Scope::root());
  }
  NodeId leaf() {
    return tree->create_node("orv.label", {}, std::make_shared<FixedLeaf>(), {}, true, false,
                             orv_reactive::Scope::root());
  }
  std::unique_ptr<tree::Tree> tree;
};

struct WideStack : Trees {
  explicit WideStack(std::int64_t count) {
    top = container();
    tree->append_child(tree->main_root(), top);
    for (std::int64_t i = 0; i < count; ++i) tree->append_child(top, leaf());
    tree->layout_if_dirty();
  }
  NodeId top;
};

void BM_InsertAtFrontOfWideStack(benchmark::State& state) {
  WideStack w(state.range(0));
  for (auto _ : state) {
    const NodeId id = w.leaf();
    w.tree->insert_child(w.top, id, 0);
    w.tree->layout_if_dirty();
    w.tree->remove_node(id);
    w.tree->layout_if_dirty();
  }
}
BENCHMARK(BM_InsertAtFrontOfWideStack)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_MoveFirstChildToBack(benchmark::State& state) {
  WideStack w(state.range(0));
  for (auto _ : state) {
    std::vector<NodeId> children = w.tree->node(w.top)->children;
    std::rotate(children.begin(), children.begin() + 1, children.end());
    w.tree->set_children(w.top, std::move(children));
    w.tree->layout_if_dirty();
  }
}
BENCHMARK(BM_MoveFirstChildToBack)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A chain of containers with a leaf at its end, right to left from the top.
struct DirectedChain : Trees {
  explicit DirectedChain(std::int64_t depth) {
    NodeId parent = tree->main_root();
    for (std::int64_t i = 0; i < depth; ++i) {
      const NodeId id = container();
      tree->append_child(parent, id);
      if (i == 0) tree->set_layout_direction(id, 1);
      parent = id;
    }
    end = leaf();
    tree->append_child(parent, end);
    tree->layout_if_dirty();
  }
  NodeId end;
};

void BM_RelayoutDirectedChain(benchmark::State& state) {
  DirectedChain c(state.range(0));
  for (auto _ : state) {
    c.tree->invalidate_layout(c.end);
    c.tree->layout_if_dirty();
  }
}
BENCHMARK(BM_RelayoutDirectedChain)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv_core::layout
