/*
 * Builds an 800 by 600 tree over a fake backend and lets a test run layout for the whole tree or
 * measure and place a single node through LayoutPass. Probe leaves write to logs that the fixture
 * also holds, so a test finds what layout asked of a leaf by passing its id to log(). Trait
 * setters combine in traits_with, and check_numbers runs tables of one-number cases, each in a
 * fixture of its own.
 */
#pragma once
// A tree over a FakeBackend with probe behaviours: leaves that answer a
// natural size clipped to what they are offered, record every proposal and
// may carry a baseline.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/layout_hooks.hpp"
#include "orv/core/layout/layout_pass.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv_core::layout {

struct ProbeLog {
  int measures = 0;
  int baselines = 0;
  int places = 0;
  std::vector<Proposal> proposals;
};

class ProbeLayout final : public NodeLayout {
 public:
  ProbeLayout(Size natural, std::optional<double> baseline, std::shared_ptr<ProbeLog> log)
      : natural_(natural), baseline_(baseline), log_(std::move(log)) {}

  // Each axis is clipped separately: a natural 50 by 20 offered width 30 and no height answers 30
  // by 20.
  Size measure(LayoutCx&, std::span<const NodeId>, Proposal p) const override {
    ++log_->measures;
    log_->proposals.push_back(p);
    return {p.width ? std::fmin(natural_.width, *p.width) : natural_.width,
            p.height ? std::fmin(natural_.height, *p.height) : natural_.height};
  }
  void place(LayoutCx&, std::span<const NodeId>, Rect) const override { ++log_->places; }
  std::optional<double> baseline(LayoutCx&, std::span<const NodeId>, double, double) const override {
    ++log_->baselines;
    return baseline_;
  }

 private:
  Size natural_;
  std::optional<double> baseline_;
  // Shared with the fixture, and written through the pointer because the layout methods are const.
  std::shared_ptr<ProbeLog> log_;
};

struct LayoutFixture {
  LayoutFixture() {
    auto backend = std::make_unique<orv::testing::FakeBackend>();
    // Taken before the backend is moved into the tree, which owns it from then on; the pointer is
    // good only while the tree lives.
    fake = backend.get();
    root_view = fake->make_root_view();
    tree = std::make_unique<tree::Tree>(std::move(backend), root_view, 800, 600);
    root = tree->main_root();
  }
  // The hooks are set through a free function and not per tree, so they are reset here to keep
  // right_to_left() from reaching the next test.
  ~LayoutFixture() { set_layout_hooks({}); }

  void right_to_left() {
    set_layout_hooks({.application_rtl = [] { return true; }});
  }

  // A null parent leaves the node detached, so a subtree can be built first and appended later.
  NodeId node(NodeId parent, SharedLayout layout, LayoutTraits traits = {}, bool native = false,
              std::string_view kind = "orv.container", bool boundary = false) {
    NodeId id = tree->create_node(kind, {}, std::move(layout), traits, native, boundary,
                                  orv_reactive::Scope::root());
    if (!parent.is_null()) tree->append_child(parent, id);
    return id;
  }
  // A probe leaf; its log is kept under the returned id.
  NodeId probe(NodeId parent, Size natural, LayoutTraits traits = {},
               std::optional<double> baseline = std::nullopt, bool native = false) {
    auto log = std::make_shared<ProbeLog>();
    NodeId id = node(parent, std::make_shared<ProbeLayout>(natural, baseline, log), traits, native);
    logs.emplace_back(id, log);
    return id;
  }
  // Throws for an id that probe() did not make. The reference stays valid as more probes are
  // added, since each log has its own allocation.
  ProbeLog& log(NodeId id) {
    for (auto& [n, l] : logs)
      if (n == id) return *l;
    throw std::runtime_error("no probe");
  }

  Size measure(NodeId id, Proposal p) { return LayoutPass::measure_node(*tree, id, p); }
  void place(NodeId id, double w, double h) { LayoutPass::place_node(*tree, id, {0, 0, w, h}, 0, 0, false); }
  // A node without a frame answers -1 in all four fields, so a comparison fails instead of reading
  // an empty optional.
  Rect frame(NodeId id) { return tree->frame(id).value_or(Rect{-1, -1, -1, -1}); }
  std::size_t frames_sent() { return fake->calls_of("set_view_frame").size(); }

  orv::testing::FakeBackend* fake = nullptr;
  NativeHandle root_view = 0;
  std::unique_ptr<tree::Tree> tree;
  NodeId root;
  std::vector<std::pair<NodeId, std::shared_ptr<ProbeLog>>> logs;
};

inline const NodeId kDetached = NodeId::null();

inline LayoutTraits traits_with(auto&&... set) {
  LayoutTraits t;
  (set(t), ...);
  return t;
}
inline auto expand_w = [](LayoutTraits& t) { t.expand_width = 1; };
inline auto expand_h = [](LayoutTraits& t) { t.expand_height = 1; };
inline auto spacer = [](LayoutTraits& t) { t.spacer = 1; };
inline auto fill_remaining = [](LayoutTraits& t) { t.fill_remaining_height = 1; };
inline auto transparent = [](LayoutTraits& t) { t.transparent = 1; };
inline auto flush = [](LayoutTraits& t) { t.flush_row = 1; };
// Returns a setter, for use as traits_with(weight(2)).
inline auto weight(double w) {
  return [w](LayoutTraits& t) { t.weight = w; };
}

// One number an edge case fixes, and how to obtain it in a fresh fixture.
struct NumberCase {
  const char* name;
  double expected;
  std::function<double(LayoutFixture&)> actual;
};

inline void check_numbers(const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    LayoutFixture f;
    double got = c.actual(f);
    // NaN equals nothing, itself included, so an expected NaN needs its own check.
    if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(got)) << c.name;
    else EXPECT_DOUBLE_EQ(got, c.expected) << c.name;
  }
}

}  // namespace orv_core::layout
