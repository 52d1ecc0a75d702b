// Relayout places only what changed; this checks that the frames it leaves
// are the frames a full layout from scratch gives, over random trees of
// stacks and flows and random leaf resizes. Measurements are cached by the
// proposal taken to a tenth of a unit, so a relayout may answer a proposal
// with the measurement of one that differs by less than that: frames agree
// to within the cache's resolution, not bit for bit.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <cmath>

#include "layout/layout_fixture.hpp"

namespace orv_core::layout {
namespace {

class ResizableLeaf final : public NodeLayout {
 public:
  explicit ResizableLeaf(std::shared_ptr<Size> size) : size_(std::move(size)) {}
  Size measure(LayoutCx&, std::span<const NodeId>, Proposal) const override { return *size_; }
  void place(LayoutCx&, std::span<const NodeId>, Rect) const override {}

 private:
  std::shared_ptr<Size> size_;
};

SharedLayout container(int kind) {
  switch (kind) {
    case 0: return stack_layout({3, StackAlignment::Center, true});
    case 1: return stack_layout({2, StackAlignment::End, false});
    case 2: return flow_layout({4, 1, 1, false});
    case 3: return flow_layout({2, 2, 0, true});
    default: return padding_layout({1, 2, 3, 4});
  }
}

// A tree to build twice: once changed step by step, once from scratch in
// its final state.
struct Recipe {
  struct Node {
    std::size_t parent;  // index into the nodes; 0 is the top stack
    int kind;            // container kinds 0 to 4, 5 and 6 leaves
    bool expands;
    Size size;           // leaves only
  };
  std::vector<Node> nodes;
  bool rtl = false;
};

struct Built {
  LayoutFixture f;
  std::vector<NodeId> ids;
  std::vector<std::shared_ptr<Size>> sizes;

  explicit Built(const Recipe& r) {
    if (r.rtl) f.right_to_left();
    ids.push_back(f.node(f.root, stack_layout({0, StackAlignment::Start, false})));
    sizes.push_back(nullptr);
    for (std::size_t i = 1; i < r.nodes.size(); ++i) {
      const Recipe::Node& n = r.nodes[i];
      LayoutTraits traits;
      traits.expand_width = n.expands;
      NodeId parent = ids[n.parent];
      if (n.kind >= 5) {
        sizes.push_back(std::make_shared<Size>(n.size));
        ids.push_back(f.node(parent, std::make_shared<ResizableLeaf>(sizes.back()), traits, true, "orv.label"));
      } else {
        sizes.push_back(nullptr);
        ids.push_back(f.node(parent, container(n.kind), traits));
      }
    }
    f.tree->layout_if_dirty();
  }
  std::vector<Rect> frames() {
    std::vector<Rect> out;
    for (NodeId id : ids) out.push_back(f.frame(id));
    return out;
  }
};

Size random_size() { return {double(*rc::gen::inRange(0, 60)), double(*rc::gen::inRange(0, 30))}; }

RC_GTEST_PROP(RelayoutProperty, IncrementalFramesEqualAFreshLayout, ()) {
  Recipe recipe;
  recipe.nodes.push_back({0, 1, false, {}});
  std::vector<std::size_t> containers{0};
  std::vector<std::size_t> leaves;
  const int count = *rc::gen::inRange(1, 40);
  for (int i = 0; i < count; ++i) {
    Recipe::Node n{containers[*rc::gen::inRange<std::size_t>(0, containers.size())],
                   *rc::gen::inRange(0, 7), *rc::gen::inRange(0, 4) == 0, random_size()};
    (n.kind >= 5 ? leaves : containers).push_back(recipe.nodes.size());
    recipe.nodes.push_back(n);
  }
  // At least one leaf to resize.
  leaves.push_back(recipe.nodes.size());
  recipe.nodes.push_back({containers[*rc::gen::inRange<std::size_t>(0, containers.size())], 5,
                          false, random_size()});
  recipe.rtl = *rc::gen::arbitrary<bool>();

  Built changed(recipe);
  const int changes = *rc::gen::inRange(1, 6);
  for (int i = 0; i < changes; ++i) {
    std::size_t leaf = leaves[*rc::gen::inRange<std::size_t>(0, leaves.size())];
    recipe.nodes[leaf].size = random_size();
    *changed.sizes[leaf] = recipe.nodes[leaf].size;
    changed.f.tree->invalidate_layout(changed.ids[leaf]);
    changed.f.tree->layout_if_dirty();
  }
  Built fresh(recipe);
  const std::vector<Rect> incremental = changed.frames();
  const std::vector<Rect> from_scratch = fresh.frames();
  constexpr double kCacheResolution = 0.1;
  const auto close = [&](double a, double b) { return std::abs(a - b) <= kCacheResolution; };
  for (std::size_t i = 0; i < incremental.size(); ++i) {
    const Rect& a = incremental[i];
    const Rect& b = from_scratch[i];
    RC_ASSERT(close(a.x, b.x) && close(a.y, b.y) && close(a.width, b.width) &&
              close(a.height, b.height));
  }
}

}  // namespace
}  // namespace orv_core::layout
