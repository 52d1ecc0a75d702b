/*
 * Exercises the cells of a tree piece in two ways: by calling the tree's cell methods directly on
 * a fixture, and through the driver that a fake native tree calls on an installed shell. A cell is
 * made, then bound, which records it, then laid out, cleaned up and reused, until its piece is
 * removed or configured again. A wrapping text whose height follows its width, with a count of its
 * measurements, shows which width was used and whether a layout was repeated. Driver cases run on
 * a fresh thread, because shell state is per thread.
 */
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/layout_pass.hpp"
#include "orv/core/list/tree_rows.hpp"
#include "orv/testing/fake_native_tree.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"
#include "tree_fixture.hpp"

namespace orv_core::list {
namespace {

using tree::NodeId;
using tree::NodeOps;

// Text of 600 units that wraps to the width it is offered, 10 high a line;
// counts how often it was measured.
class WrappingText final : public layout::NodeLayout {
 public:
  explicit WrappingText(int& measures) : measures_(measures) {}
  layout::Size measure(layout::LayoutCx&, std::span<const NodeId>,
                       layout::Proposal p) const override {
    ++measures_;
    const double width = p.width.value_or(600);
    // The text needs 600 / width lines, rounded up: 300 gives 2 lines and 20, 250 gives 2.4, so 3
    // lines and 30, and 800 gives one line of 10. The width answered stops at 600.
    return {std::fmin(width, 600), std::ceil(600 / width) * 10};
  }
  void place(layout::LayoutCx&, std::span<const NodeId>, layout::Rect) const override {}

 private:
  int& measures_;
};

// A configured tree-piece node inside a group, and one cell of it made by
// the tree for native cell `handle`, holding a wrapping text with an
// element id.
struct TreeCellsFixture : tree::TreeFixture {
  // The piece sits below `outer` so that a case can change something on an ancestor. It must be
  // configured before cells can be made for it; an unconfigured node answers nullopt.
  TreeCellsFixture() {
    outer = group(root);
    piece = view(outer, "orv.tree");
    tree->tree_configure(piece, TreeConfig{});
    handle = fake->make_root_view("tree_cell");
  }
  // Makes and binds the cell; `scope` is the content's.
  void bind(orv_reactive::Scope scope = {}) {
    // The same number serves as the cell's handle, by which later calls find it, and as the view
    // the cell node is put on.
    std::optional<tree::CellNode> made = tree->tree_make_cell(piece, handle, handle);
    ASSERT_TRUE(made && made->fresh);
    cell = made->node;
    // The content belongs to the root scope and not to `scope`, so disposing `scope` does not
    // account for its removal; it goes as a child of the cell.
    content = tree->create_node("orv.container", {}, std::make_shared<WrappingText>(measures), {},
                                false, false, tree::Scope::root());
    tree->append_child(cell, content);
    tree->set_element_id(content, "row.title");
    setter = std::make_shared<const std::function<void(std::uint64_t)>>(
        [this](std::uint64_t key) { shown_key = key; });
    // Until this call the tree has no record of the cell, and calls by handle, such as
    // `tree_row_value`, have nothing to find.
    tree->tree_bind_row(piece, handle, cell, {scope, setter});
  }
  // A missing frame reads as -1 throughout, which no expected frame here equals.
  layout::Rect frame(NodeId id) { return tree->frame(id).value_or(layout::Rect{-1, -1, -1, -1}); }

  NodeId outer, piece, cell, content;
  std::uint64_t handle = 0;
  int measures = 0;
  KeySetter setter;
  std::uint64_t shown_key = 0;
};

TEST_F(TreeCellsFixture, AFreshCellIsADetachedRootOnTheNativeCell) {
  // The fixture's own views were made earlier; clearing lets the check below see only what
  // `tree_make_cell` asks for.
  fake->clear_calls();
  std::optional<tree::CellNode> made = tree->tree_make_cell(piece, handle, handle);
  ASSERT_TRUE(made && made->fresh);
  EXPECT_EQ(tree->kind(made->node), "orv.list_cell");
  EXPECT_EQ(tree->native_view(made->node), handle);
  EXPECT_EQ(tree->parent(made->node), std::nullopt);
  EXPECT_EQ(tree->cell_root_owner(made->node), std::nullopt) << "no record before binding";
  EXPECT_TRUE(fake->calls_of("create_view").empty()) << "the native tree made the view";

  NodeId unconfigured = view(root, "orv.tree");
  EXPECT_EQ(tree->tree_make_cell(unconfigured, handle, handle), std::nullopt);
}

TEST_F(TreeCellsFixture, BoundCellsAreOwnedByTheirTreeNode) {
  bind();
  EXPECT_EQ(tree->cell_root_owner(cell), piece);
  EXPECT_EQ(tree->cell_root_owner(content), std::nullopt) << "only cell roots are owned";
  // Upward walks go on from the cell to the tree node and its ancestors.
  fake->clear_calls();
  // The cell has no parent, so the direction set on `outer` reaches it only through the owner
  // recorded at binding.
  tree->set_layout_direction(outer, 1);
  EXPECT_TRUE(tree->is_rtl(content));
  EXPECT_THAT(fake->calls_of("set_flow_direction"),
              ::testing::Contains(fmt::format("set_flow_direction({}, orv.list_cell, true)", handle)));
}

TEST_F(TreeCellsFixture, ACellIsMeasuredAgainOnlyWhenItsWidthChanges) {
  bind();
  EXPECT_EQ(tree->tree_row_value(piece, handle), 0) << "not laid out yet";
  tree->tree_set_row_value(piece, handle, 300);
  EXPECT_EQ(tree->tree_row_value(piece, handle), 20);
  EXPECT_EQ(frame(cell), (layout::Rect{0, 0, 300, 20}));
  // One layout may measure the text more than once, so later checks compare with the count so far
  // and not with 1.
  const int once = measures;
  tree->tree_set_row_value(piece, handle, 300);
  EXPECT_EQ(measures, once);
  tree->tree_set_row_value(piece, handle, 200);
  EXPECT_GT(measures, once);
  EXPECT_EQ(tree->tree_row_value(piece, handle), 30);
  EXPECT_FALSE(tree->node(cell)->needs_layout);
}

TEST_F(TreeCellsFixture, AFixedHeightWinsAndChangingItMeasuresAgain) {
  bind();
  tree->tree_row_update(piece, handle, 200, 50);
  EXPECT_EQ(tree->tree_row_value(piece, handle), 50);
  EXPECT_EQ(frame(cell), (layout::Rect{0, 0, 200, 50}));
  // The text is 30 high at width 200, which leaves 20 of the 50 spare, 10 above and 10 below.
  EXPECT_EQ(frame(content), (layout::Rect{0, 10, 200, 30})) << "centred in the spare height";
  const int measured = measures;
  tree->tree_row_update(piece, handle, 200, 50);
  EXPECT_EQ(measures, measured);
  tree->tree_row_update(piece, handle, 200, 60);
  EXPECT_GT(measures, measured);
  EXPECT_EQ(tree->tree_row_value(piece, handle), 60);
}

TEST_F(TreeCellsFixture, WithoutAnOfferedWidthTheTreeFrameThenTheWindowDecides) {
  bind();
  tree->tree_layout_row(piece, handle);
  EXPECT_EQ(frame(cell).width, 800) << "the main window's width";
  // Gives the piece a frame of its own, which now comes before the window's 800.
  layout::LayoutPass::place_node(*tree, piece, {0, 0, 250, 100}, 0, 0, false);
  tree->tree_layout_row(piece, handle);
  EXPECT_EQ(frame(cell), (layout::Rect{0, 0, 250, 30}));
  // An offered width is remembered and wins over the piece's 250, also in the `tree_layout_row`
  // that follows.
  tree->tree_set_row_value(piece, handle, 600);
  tree->tree_layout_row(piece, handle);
  EXPECT_EQ(frame(cell), (layout::Rect{0, 0, 600, 10}));
}

TEST_F(TreeCellsFixture, CleanupHidesElementIdsUntilTheCellIsReused) {
  bind();
  ASSERT_EQ(tree->find_by_element_id("row.title"), content);
  tree->tree_row_cleanup(piece, handle);
  EXPECT_EQ(tree->find_by_element_id("row.title"), std::nullopt);
  // Cleaning up keeps the cell's nodes, so the count taken here must still hold after the reuse.
  const std::size_t nodes = tree->node_count();
  std::optional<tree::CellNode> reused = tree->tree_make_cell(piece, handle, handle);
  ASSERT_TRUE(reused);
  EXPECT_FALSE(reused->fresh);
  EXPECT_EQ(reused->node, cell);
  // The setter given at binding comes back with the reused cell, so the caller can tell the
  // content its new key.
  EXPECT_EQ(reused->setter, setter);
  EXPECT_EQ(tree->node_count(), nodes) << "no node is made for a reused cell";
  EXPECT_EQ(tree->find_by_element_id("row.title"), content);
}

TEST_F(TreeCellsFixture, RemovingTheTreeNodeRemovesItsCells) {
  bool disposed = false;
  // The scope hangs on the root and not on the piece, so that only its cell's removal disposes it
  // here.
  orv_reactive::Scope scope = orv_reactive::Scope::new_child_of(orv_reactive::Scope::root());
  scope.on_cleanup([&] { disposed = true; });
  bind(scope);
  tree->remove_node(piece);
  EXPECT_FALSE(tree->contains(cell));
  EXPECT_FALSE(tree->contains(content));
  EXPECT_TRUE(disposed) << "the content's scope goes with its cell";
  for (const tree::PendingRelease& release : tree->pending_releases())
    EXPECT_NE(release.view, handle) << "the native tree owns its cells' views";
  tree->tree_set_row_value(piece, handle, 300);  // a removed node's cells are unknown
  EXPECT_EQ(tree->tree_row_value(piece, handle), 0);
}

TEST_F(TreeCellsFixture, ReconfiguringRemovesTheEarlierCells) {
  bind();
  tree->tree_configure(piece, TreeConfig{});
  EXPECT_FALSE(tree->contains(cell));
  EXPECT_EQ(tree->find_by_element_id("row.title"), std::nullopt);
}

TEST_F(TreeCellsFixture, TheLayoutPassLaysOutCellsThatNeedIt) {
  bind();
  tree->layout_if_dirty();  // no hooks installed: the defaults read the tree
  EXPECT_EQ(frame(cell), (layout::Rect{0, 0, 800, 10}));
  const int measured = measures;
  // Nothing has changed in size, so without this the second pass would have no reason to measure.
  tree->invalidate_all_layout();
  tree->layout_if_dirty();
  EXPECT_GT(measures, measured) << "forgotten widths measure again";
  EXPECT_FALSE(tree->node(cell)->needs_layout);
}

// ---- through the driver, as the native tree calls it ----

TEST(TreeCellDriver, MakesReusesAndSizesCellsThroughTheShell) {
  testing::on_fresh_thread([] {
    testing::InstalledTree t;
    NodeId piece = t.add("orv.tree");
    int builds = 0, measures = 0;
    std::vector<std::uint64_t> keys_shown;
    TreeConfig config;
    // Three rows at the root and none below them, which gives the keys 10, 11 and 12.
    config.child_count = [](bool has_parent, std::uint64_t) -> std::uint64_t { return has_parent ? 0 : 3; };
    config.child_key = [](bool, std::uint64_t, std::uint64_t i) { return 10 + i; };
    config.row_builder = [&](std::uint64_t key, NodeId cell) {
      // A build records its key here and a reuse records it through the setter, so `keys_shown`
      // gives both in order while `builds` counts only the first kind.
      ++builds;
      keys_shown.push_back(key);
      // Builders run with the tree free, so they can use the wrappers.
      shell::backend_call([&](NodeOps& ops) {
        NodeId text = ops.create_node("orv.container", {}, std::make_shared<WrappingText>(measures),
                                      {}, false, false, orv_reactive::Scope::current());
        ops.append_child(cell, text);
        ops.set_element_id(text, "row.title");
      });
      auto setter = std::make_shared<const std::function<void(std::uint64_t)>>(
          [&](std::uint64_t k) { keys_shown.push_back(k); });
      return BuiltContent{orv_reactive::Scope::new_child(), setter};
    };
    // Configuring comes before the lookup, because the driver is found by the piece's view and
    // `at` throws if there is none.
    shell::backend_call([&](NodeOps& ops) { ops.tree_configure(piece, std::move(config)); });
    auto view = shell::backend_call([&](NodeOps& ops) { return ops.native_view(piece); });
    orv::testing::FakeNativeTree native(t.fake->tree_drivers.at(*view),
                                        [&] { return t.fake->make_root_view("tree_cell"); });
    auto find = [](std::string_view id) {
      return shell::backend_call([&](NodeOps& ops) { return ops.find_by_element_id(id); });
    };

    EXPECT_THAT(native.children(), ::testing::ElementsAre(10, 11, 12));
    const std::uint64_t cell = native.show(10, 300);
    EXPECT_EQ(native.height_of(10), 20);
    EXPECT_TRUE(find("row.title"));

    native.hide(10);
    EXPECT_FALSE(find("row.title"));
    // Hiding frees the cell, so row 11 takes it over: same native handle, same content, new key,
    // and the id can be found again. At 200 the text needs 3 lines.
    EXPECT_EQ(native.show(11, 200), cell) << "the recycled cell";
    EXPECT_EQ(builds, 1) << "reused content is not built again";
    EXPECT_THAT(keys_shown, ::testing::ElementsAre(10, 11));
    EXPECT_EQ(native.height_of(11), 30);
    EXPECT_TRUE(find("row.title"));

    native.show(11, 200, 44);
    EXPECT_EQ(native.height_of(11), 44);

    // While the tree is in use the entries do nothing and answer none.
    shell::with_tree([&](NodeOps&) {
      // `with_tree` holds the tree for the whole block, so the driver cannot get at it: no cell is
      // built for 12 and its height stays unknown.
      native.show(12, 300);
      EXPECT_EQ(native.height_of(12), std::nullopt);
    });
    EXPECT_EQ(builds, 1);
  });
}

// A tree piece with one root row, key 10, whose cells `build` fills, shown
// by a native tree.
struct OneRowTreePiece {
  explicit OneRowTreePiece(TreeRowBuilder build) {
    TreeConfig config;
    config.child_count = [](bool has_parent, std::uint64_t) -> std::uint64_t { return has_parent ? 0 : 1; };
    config.child_key = [](bool, std::uint64_t, std::uint64_t i) { return 10 + i; };
    config.row_builder = std::move(build);
    shell::backend_call([&](NodeOps& ops) { ops.tree_configure(piece, std::move(config)); });
    auto view = shell::backend_call([&](NodeOps& ops) { return ops.native_view(piece); });
    // The callback captures `this`, so the object must not be moved while `native` can ask for
    // cells.
    native = std::make_unique<orv::testing::FakeNativeTree>(
        installed.fake->tree_drivers.at(*view), [this] { return installed.fake->make_root_view("tree_cell"); });
  }
  testing::InstalledTree installed;
  NodeId piece = installed.add("orv.tree");
  std::unique_ptr<orv::testing::FakeNativeTree> native;
};

// A fresh cell's own scope, the owner of its node, goes with the cell: it
// holds what the row builder made, and the builder's scope with it.
TEST(TreeCellDriver, ACellsScopeGoesWhenItsTreePieceIsConfiguredAgain) {
  testing::on_fresh_thread([] {
    orv_reactive::Scope built;
    OneRowTreePiece t([&](std::uint64_t, NodeId) {
      built = orv_reactive::Scope::new_child();
      return BuiltContent{built, nullptr};
    });
    const NodeId piece = t.piece;
    const std::uint64_t handle = t.native->show(10, 300);

    // The owner is read while the cell still exists; after the piece is configured again its
    // record is gone.
    const orv_reactive::Scope owner = shell::backend_call([&](NodeOps& ops) {
      auto& tree = dynamic_cast<tree::Tree&>(ops);
      return tree.node(tree.tree_cell(piece, handle)->cell)->owner;
    });
    ASSERT_TRUE(owner.is_alive());
    ASSERT_TRUE(built.is_alive());

    shell::backend_call([&](NodeOps& ops) { ops.tree_configure(piece, TreeConfig{}); });
    // Disposal may be put off until the tree is free, so both scopes are checked after the
    // deferred calls.
    shell::run_deferred_calls();
    EXPECT_FALSE(built.is_alive()) << "the builder's scope";
    EXPECT_FALSE(owner.is_alive()) << "the cell's own scope";
  });
}

// A fresh cell is not recorded until its content is bound: when the
// builder faults, or its handlers remove the tree piece meanwhile, nothing
// would ever remove the cell node or dispose what the builder made.
TEST(TreeCellDriver, AFreshCellThatIsNeverBoundLeavesNothingBehind) {
  for (bool faults : {true, false}) {
    SCOPED_TRACE(faults ? "the builder faults" : "the builder removes the tree piece");
    testing::on_fresh_thread([faults] {
      orv_reactive::Scope built;
      // Declared before `t` because the builder refers to it; it gets its value below, before
      // `show` runs the builder.
      NodeId piece;
      OneRowTreePiece t([&, faults](std::uint64_t, NodeId cell) {
        built = orv_reactive::Scope::current();
        shell::backend_call([&](NodeOps& ops) {
          // The node is added before either ending, so there is something that could be left
          // behind.
          ops.append_child(cell, ops.create_node("orv.container", {}, nullptr, {}, false, false,
                                                 orv_reactive::Scope::current()));
          if (!faults) ops.remove_node(piece);
        });
        if (faults) throw std::runtime_error("row model changed under the builder");
        return BuiltContent{built, nullptr};
      });
      piece = t.piece;
      orv::testing::FakeNativeTree& native = *t.native;
      auto count = [] {
        return shell::backend_call([](NodeOps& ops) { return dynamic_cast<tree::Tree&>(ops).node_count(); });
      };
      const std::size_t before = count();
      if (faults)
        EXPECT_THROW(native.show(10, 300), std::runtime_error);
      else
        native.show(10, 300);
      shell::run_deferred_calls();
      // The count taken before includes the piece, so its own removal explains the one node fewer.
      EXPECT_EQ(count(), before - (faults ? 0 : 1)) << "neither the cell nor its content is kept";
      EXPECT_FALSE(built.is_alive());
    });
  }
}

// A row's clean-ups may use the tree, as pieces' do: when the tree piece is
// removed or configured again inside a tree call, they run once it is free.
TEST(TreeCellDriver, ContentCleanUpsThatUseTheTreeRunOnceTheTreeIsFree) {
  for (bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "the tree piece is removed" : "the tree piece is configured again");
    testing::on_fresh_thread([remove] {
      int cleaned = 0;
      OneRowTreePiece t([&](std::uint64_t, NodeId) {
        orv_reactive::Scope::current().on_cleanup([&] {
          // This needs the tree to be free, so it has to wait until the removal or the new
          // configuration is over; the count goes up only once the call has returned.
          shell::backend_call([](NodeOps& ops) { ops.main_root(); });
          ++cleaned;
        });
        return BuiltContent{orv_reactive::Scope::current(), nullptr};
      });
      t.native->show(10, 300);
      const NodeId piece = t.piece;
      EXPECT_NO_THROW(shell::backend_call([&](NodeOps& ops) {
        if (remove)
          ops.remove_node(piece);
        else
          ops.tree_configure(piece, TreeConfig{});
      }));
      shell::run_deferred_calls();
      EXPECT_EQ(cleaned, 1);
    });
  }
}

}  // namespace
}  // namespace orv_core::list
