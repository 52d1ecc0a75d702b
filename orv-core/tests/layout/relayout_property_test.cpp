// Relayout places only what changed; this checks that the frames it leaves
// are the frames a full layout from scratch gives, over random trees of
// stacks (baseline-aligned rows among them) and flows and random changes
// of a leaf's size or of its baseline alone. Measurements are cached by the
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

struct LeafLook {
  Size size;
  std::optional<double> baseline;
};

class ResizableLeaf final : public NodeLayout {
 public:
  explicit ResizableLeaf(std::shared_ptr<LeafLook> look) : look_(std::move(look)) {}
  Size measure(LayoutCx&, std::span<const NodeId>, Proposal) const override { return look_->size; }
  void place(LayoutCx&, std::span<const NodeId>, Rect) const override {}
  std::optional<double> baseline(LayoutCx&, std::span<const NodeId>, double, double) const override {
    return look_->baseline;
  }

 private:
  std::shared_ptr<LeafLook> look_;
};

constexpr int kFirstLeafKind = 6;

SharedLayout container(int kind) {
  switch (kind) {
    case 0: return stack_layout({3, StackAlignment::Center, true});
    case 1: return stack_layout({2, StackAlignment::End, false});
    case 2: return flow_layout({4, 1, 1, false});
    case 3: return flow_layout({2, 2, 0, true});
    case 4: return padding_layout({1, 2, 3, 4});
    default: return stack_layout({1, StackAlignment::Baseline, true});
  }
}

// A tree to build twice: once changed step by step, once from scratch in
// its final state.
struct Recipe {
  struct Node {
    std::size_t parent;  // index into the nodes; 0 is the top container
    int kind;            // container kinds 0 to 5, leaves 6 (native) and 7
    bool expands;
    LeafLook look;       // leaves only
  };
  std::vector<Node> nodes;
  int top_kind = 1;  // a container kind
  bool rtl = false;
};

struct Built {
  LayoutFixture f;
  std::vector<NodeId> ids;
  std::vector<std::shared_ptr<LeafLook>> looks;

  explicit Built(const Recipe& r) {
    if (r.rtl) f.right_to_left();
    ids.push_back(f.node(f.root, container(r.top_kind)));
    looks.push_back(nullptr);
    for (std::size_t i = 1; i < r.nodes.size(); ++i) {
      const Recipe::Node& n = r.nodes[i];
      LayoutTraits traits;
      traits.expand_width = n.expands;
      NodeId parent = ids[n.parent];
      if (n.kind >= kFirstLeafKind) {
        looks.push_back(std::make_shared<LeafLook>(n.look));
        // A native leaf's baseline is the backend's: the other kind of leaf
        // answers its own.
        ids.push_back(f.node(parent, std::make_shared<ResizableLeaf>(looks.back()), traits,
                             n.kind == kFirstLeafKind, "orv.label"));
      } else {
        looks.push_back(nullptr);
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

// Any value of [low, high) from the first case on: rapidcheck scales its
// ranges with a case's size, which would leave early cases all zeros,
// without leaves or rows that align baselines.
int any_in(int low, int high) { return *rc::gen::resize(100, rc::gen::inRange(low, high)); }

Size random_size() { return {double(any_in(0, 60)), double(any_in(0, 30))}; }

std::optional<double> random_baseline() {
  if (any_in(0, 4) == 0) return std::nullopt;
  return double(any_in(0, 30));
}

LeafLook random_look() { return {random_size(), random_baseline()}; }

RC_GTEST_PROP(RelayoutProperty, IncrementalFramesEqualAFreshLayout, ()) {
  Recipe recipe;
  recipe.nodes.push_back({0, 1, false, {}});
  std::vector<std::size_t> containers{0};
  std::vector<std::size_t> leaves;
  const int count = *rc::gen::inRange(1, 40);
  for (int i = 0; i < count; ++i) {
    Recipe::Node n{containers[*rc::gen::inRange<std::size_t>(0, containers.size())],
                   any_in(0, kFirstLeafKind + 2), any_in(0, 4) == 0, random_look()};
    (n.kind >= kFirstLeafKind ? leaves : containers).push_back(recipe.nodes.size());
    recipe.nodes.push_back(n);
  }
  // At least one leaf to resize.
  leaves.push_back(recipe.nodes.size());
  recipe.nodes.push_back({containers[*rc::gen::inRange<std::size_t>(0, containers.size())],
                          kFirstLeafKind, false, random_look()});
  recipe.top_kind = any_in(0, kFirstLeafKind);
  recipe.rtl = *rc::gen::arbitrary<bool>();

  Built changed(recipe);
  const int changes = *rc::gen::inRange(1, 6);
  for (int i = 0; i < changes; ++i) {
    std::size_t leaf = leaves[*rc::gen::inRange<std::size_t>(0, leaves.size())];
    // Content may change at the same size and sit on another baseline.
    LeafLook& look = recipe.nodes[leaf].look;
    if (*rc::gen::arbitrary<bool>()) look.size = random_size();
    else look.baseline = random_baseline();
    *changed.looks[leaf] = look;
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
