/*
 * Checks that content built late still registers its toolbar where the first build did. A probe
 * writes down the toolbar scope it is built in, and the tests compare that with the scope that was
 * open when the cell was filled or the declaration was first built. The guard's block ends before
 * the late build, so the owner and placement found there can come only from what was recorded.
 */
#include "orv/pieces/nav/page_toolbar_cell.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "orv/core/toolbar/toolbar_scope.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_pieces::nav {
namespace {

namespace core = orv_core::toolbar;
namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

struct Seen {
  NodeId owner;
  std::uint8_t placement;
  core::Showing showing;
};

// Records the toolbar scope it is built in.
struct ScopeProbe {
  std::shared_ptr<std::vector<Seen>> seen;
  NodeId build(BuildCtx ctx) && {
    seen->push_back({core::toolbar_scope_node().second, core::toolbar_scope_style(), core::toolbar_scope_showing()});
    return build_native_node(ctx, "orv.label", tree::AnyValue::of(tree::LabelProps{}));
  }
};

// The harness stands first because the nodes below are built under its root, and members are
// initialised in the order they are declared.
struct CellFixture {
  PieceHarness h;
  NodeId owner = build_native_node(h.root_ctx(), "orv.label", tree::AnyValue::of(tree::LabelProps{}));
  NodeId page = build_native_node(h.root_ctx(), "orv.container", tree::AnyValue::of(tree::ContainerProps{}));
  core::Showing showing = std::make_shared<const std::function<bool()>>([] { return true; });
  std::shared_ptr<std::vector<Seen>> seen = std::make_shared<std::vector<Seen>>();
  // The source makes a new probe at each call, but all of them share one list, so the list grows
  // by one entry per build.
  PieceSource probe() const {
    return [seen = seen]() -> AnyPiece { return ScopeProbe{seen}; };
  }
};

TEST(PageToolbarCell, ALaterViewBuildRegistersWhereTheFirstBuildDid) {
  on_fresh_thread([] {
    CellFixture f;
    const auto wide = Signal<bool>::create(false);
    NavShowDeclaration show{wide, 600, [wide] { return wide.get(); }, f.probe(), f.probe()};
    const auto outside = core::toolbar_scope_node();
    {
      const core::ToolbarScopeGuard scope(core::ToolbarScope{f.owner, core::current_window(), nullptr, f.showing, 2});
      // The flag starts false, so this builds the fallback and leaves one entry.
      nav_show_build(std::move(show), {f.page});
    }
    ASSERT_EQ(f.seen->size(), 1u);

    // Long after the scope closed, the page grows wide enough for the view.
    PieceHarness::send(f.page, event_kind::resized, tree::AnyValue::of(tree::SizeReport{700, 500}));
    EXPECT_FALSE(wide.get_untracked()) << "the view needs 200 beyond the threshold";
    // With a threshold of 600 the view needs 800: 700 was too narrow, and exactly 800 is enough.
    PieceHarness::send(f.page, event_kind::resized, tree::AnyValue::of(tree::SizeReport{800, 500}));
    EXPECT_TRUE(wide.get_untracked());
    ASSERT_EQ(f.seen->size(), 2u) << "the other view is built";
    EXPECT_EQ(f.seen->back().owner, f.owner);
    EXPECT_EQ(f.seen->back().placement, 2);
    // This compares shared pointers, so it must be the same condition object, not one that merely
    // answers alike.
    EXPECT_EQ(f.seen->back().showing, f.showing) << "with the first build's condition";
    EXPECT_EQ(core::toolbar_scope_node(), outside) << "and the scope is closed again";
  });
}

TEST(PageToolbarCell, AnEmptyCellOrOneWithoutOwnerBuildsInTheCurrentScope) {
  on_fresh_thread([] {
    CellFixture f;
    const auto outside = core::toolbar_scope_node().second;
    // Two ways to have no owner: here the cell holds no snapshot, and below it holds one taken
    // while no scope was open.
    const PageToolbarCell empty = std::make_shared<std::optional<ToolbarSnapshot>>();
    toolbar_cell_build(empty, f.probe(), f.h.root_ctx());
    const PageToolbarCell unowned = std::make_shared<std::optional<ToolbarSnapshot>>(toolbar_snapshot());
    EXPECT_FALSE((*unowned)->owner) << "no scope was open";
    toolbar_cell_build(unowned, f.probe(), f.h.root_ctx());
    ASSERT_EQ(f.seen->size(), 2u);
    EXPECT_EQ(f.seen->at(0).owner, outside);
    EXPECT_EQ(f.seen->at(1).owner, outside);
  });
}

TEST(PageToolbarCell, TheSplitFormBuildsBothPanesInTheRecordedScope) {
  on_fresh_thread([] {
    CellFixture f;
    PageToolbarCell cell;
    {
      const core::ToolbarScopeGuard scope(core::ToolbarScope{f.owner, core::current_window(), nullptr, f.showing, 3});
      // The snapshot must be taken while the guard lives, as the split is built after the guard
      // has gone.
      cell = std::make_shared<std::optional<ToolbarSnapshot>>(toolbar_snapshot());
    }
    const NodeId split = toolbar_cell_build(cell, NavSplitDeclaration{f.probe(), f.probe(), 300, 1}, f.h.root_ctx());
    EXPECT_EQ(f.h.children(split).size(), 2u);
    ASSERT_EQ(f.seen->size(), 2u);
    for (const Seen& s : *f.seen) EXPECT_EQ((std::pair{s.owner, s.placement}), (std::pair{f.owner, std::uint8_t{3}}));
  });
}

}  // namespace
}  // namespace orv_pieces::nav
