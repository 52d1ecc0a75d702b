// List cells driven the way a native list drives them: FakeNativeList calls
// the driver the tree handed the backend, on a tree installed in the shell.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <unordered_map>
#include <memory>
#include <vector>

#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/list/visible_rows.hpp"
#include "orv/core/shell/list_cell_driver.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/rebind_cells.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/tree_direct.hpp"
#include "orv/testing/fake_native_list.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::list {
namespace {

using ::testing::ElementsAre;
using shell::list_apply_rows;
using shell::list_configure;
using tree::NodeOps;

// Content whose height the test sets: a leaf answering the proposed width
// and `height`.
struct SizedLayout final : layout::NodeLayout {
  // The height is shared with the test, so writing `*height` after the leaf is in the tree changes
  // what the next measure answers. The write itself tells the tree nothing: a test that wants a
  // new layout must invalidate one.
  explicit SizedLayout(std::shared_ptr<double> h) : height(std::move(h)) {}
  layout::Size measure(layout::LayoutCx&, std::span<const NodeId>, layout::Proposal p) const override {
    return {p.width.value_or(0), *height};
  }
  void place(layout::LayoutCx&, std::span<const NodeId>, layout::Rect) const override {}
  std::shared_ptr<double> height;
};

// Collects the index native events carry.
struct IndexRecorder final : tree::NodeHandler {
  explicit IndexRecorder(std::vector<std::int64_t>& seen) : seen(seen) {}
  void handle(const tree::NativeEvent& event) override {
    if (const auto* index = event.payload_as<std::int64_t>()) seen.push_back(*index);
  }
  std::vector<std::int64_t>& seen;
};

// Fixture of one case: a row model, an installed tree with a list, and the fake native list that
// drives its cells. The callbacks and clean-ups capture `this`, so the object must stay where it
// was built. Members that clean-ups touch, such as `cleaned`, are declared before `installed` and
// so outlive it.
struct ListRows {
  // The list's rows: their keys, and the content height each builder gives.
  std::vector<std::uint64_t> keys{10, 20, 30};
  std::shared_ptr<double> content_height = std::make_shared<double>(30);
  std::unordered_map<NodeId, std::vector<std::uint64_t>> told;  // cell -> indices its setter got
  std::vector<std::uint64_t> built;                   // rows built fresh
  std::vector<orv_reactive::Scope> scopes;            // scopes cells were built in
  int cleaned = 0;                                    // content clean-ups run

  orv_core::testing::InstalledTree installed;
  NodeId list;
  std::unique_ptr<orv::testing::FakeNativeList> native;
  // Index of the first entry of the fake's `list_updates` that `deliver` has not yet handed over;
  // it only grows, so each update is applied once.
  std::size_t updates_seen = 0;

  // Fills a cell with one leaf and answers what a builder must. It has to run inside a builder,
  // because the leaf, the clean-up and the answer all use the scope current at that moment;
  // `scopes` therefore lists the cells' scopes in the order they were built.
  BuiltContent content(NodeId cell) {
    shell::backend_call([&](NodeOps& t) {
      // The leaf takes its own copy of the `content_height` pointer. Later writes through the
      // pointer reach it, while pointing `content_height` at another double affects only leaves
      // made afterwards.
      NodeId leaf = t.create_node("orv.container", {}, std::make_shared<SizedLayout>(content_height),
                                  {}, false, false, orv_reactive::Scope::current());
      t.append_child(cell, leaf);
    });
    scopes.push_back(orv_reactive::Scope::current());
    // Clean-ups that use the tree, as pieces' clean-ups do.
    orv_reactive::Scope::current().on_cleanup([this] {
      shell::backend_call([](NodeOps& t) { t.main_root(); });
      ++cleaned;
    });
    // Only reuse and rebinding reach `told`; a fresh build shows up in `built` instead. A cell
    // built for row 0 and then reused for row 1 has been told just 1.
    auto setter = std::make_shared<const std::function<void(std::uint64_t)>>(
        [this, cell](std::uint64_t index) { told[cell].push_back(index); });
    return {orv_reactive::Scope::current(), setter};
  }

  ListConfig config() {
    ListConfig c;
    // Count and key are read from `keys` on each call, so a test that changes `keys` changes the
    // list's model at once. `at` throws for a row past the end.
    c.row_count = [this] { return keys.size(); };
    c.row_key = [this](std::uint64_t row) { return keys.at(row); };
    c.row_builder = [this](std::uint64_t row, NodeId cell) {
      built.push_back(row);
      return content(cell);
    };
    return c;
  }

  void configure(ListConfig c) {
    // The node must exist before it is configured, and the driver is looked up by the node's
    // native view afterwards; `at` throws if none is registered for it. Calling this again adds
    // another list node and points `list` and `native` at that one.
    list = installed.add("orv.list");
    list_configure(list, std::move(c));
    native = std::make_unique<orv::testing::FakeNativeList>(
        installed.fake->list_drivers.at(view()));
  }
  NativeHandle view() const {
    return *shell::backend_call([&](NodeOps& t) { return t.native_view(list); });
  }
  // Hands the native list the updates the tree sent it since the last call.
  void deliver() {
    auto& updates = installed.fake->list_updates;
    for (; updates_seen < updates.size(); ++updates_seen) native->apply(updates[updates_seen].second);
  }
  std::size_t height_updates_sent() const {
    std::size_t n = 0;
    for (const auto& [v, update] : installed.fake->list_updates)
      n += std::holds_alternative<ListCellHeight>(update);
    return n;
  }
  tree::Tree& tree() {
    return *shell::backend_call([](NodeOps& t) { return static_cast<tree::Tree*>(&t); });
  }
  // The index counts display entries, so with a top spacer row 1 is at index 2. The entry must be
  // realised and its cell recorded, since both lookups are dereferenced.
  NodeId cell_node(std::uint64_t display_index) {
    auto handle = native->cell_at(display_index);
    return tree().list_cell(list, *handle)->cell;
  }
  void layout_pass() {
    shell::backend_call([](NodeOps& t) { t.layout_if_dirty(); });
  }
  // A list whose display index 0 is its top spacer; `seen` gets the index
  // each event its handlers receive carries.
  void configure_spaced_list_recording(std::vector<std::int64_t>& seen) {
    auto c = config();
    c.insets.top = 8;
    configure(std::move(c));
    shell::backend_call(
        [&](NodeOps& t) { t.add_handler(list, std::make_shared<IndexRecorder>(seen)); });
  }
};

// Each case runs on a thread of its own: the shell's state is per thread and
// lives until the thread ends.
#define LIST_ROWS_TEST(name)                                                         \
  struct name : ListRows {                                                           \
    void run();                                                                      \
  };                                                                                 \
  TEST(ListRowsTest, name) { orv_core::testing::on_fresh_thread([] { name().run(); }); } \
  void name::run()

LIST_ROWS_TEST(FreshRowCellsAreInsetAndMeasuredAtTheOfferedWidth) {
  auto c = config();
  c.insets.leading = 4;
  configure(std::move(c));
  native->realise(0, 2, 320);
  EXPECT_THAT(built, ElementsAre(0, 1, 2));
  EXPECT_EQ(native->height_at(0), 40) << "rows are at least 40 high";
  *content_height = 70;
  // Releasing the cells makes the next realise build row 0 afresh, so it is measured with the new
  // content height; 70 is above the minimum and is kept as it is.
  native->release_all();
  native->realise(0, 0, 320);
  EXPECT_EQ(native->height_at(0), 70);

  NodeId cell = cell_node(0);
  auto& t = tree();
  EXPECT_EQ(t.kind(cell), "orv.list_cell");
  EXPECT_EQ(t.parent(cell), std::nullopt) << "cells are detached roots";
  EXPECT_EQ(t.native_view(cell), native->cell_at(0)) << "its view is the native cell";
  // The cell takes the whole offered 320. Its content starts at 12 + 4 = 16 and is 320 - 16 - 12 =
  // 292 wide, as the list's leading inset applies to one side only.
  EXPECT_EQ(t.frame(cell), (layout::Rect{0, 0, 320, 70}));
  // The content is inset by 12 plus the list's own leading inset.
  EXPECT_EQ(t.frame(*t.first_child(cell)), (layout::Rect{16, 0, 292, 70}));
}

LIST_ROWS_TEST(ReusedCellsKeepTheirContentAndLearnTheirNewRow) {
  configure(config());
  native->realise(0, 1, 300);
  NodeId first = cell_node(0);
  shell::backend_call([&](NodeOps& t) { t.set_element_id(*t.first_child(first), "row.title"); });
  native->unbind_all();
  EXPECT_EQ(tree().find_by_element_id("row.title"), std::nullopt);

  native->realise(1, 2, 300);  // the two unbound cells show rows 1 and 2
  EXPECT_THAT(built, ElementsAre(0, 1)) << "no content is built for a reused cell";
  // The cell built for row 0 is the first to be reused and is bound to display index 1, so its
  // setter gets 1. The key in its record follows too: `keys[1]` is 20.
  EXPECT_THAT(told[first], ElementsAre(1));
  EXPECT_EQ(cell_node(1), first);
  EXPECT_TRUE(tree().find_by_element_id("row.title")) << "ids come back with the reuse";
  EXPECT_EQ(tree().list_cell(list, *native->cell_at(1))->display_key, 20u);
}

LIST_ROWS_TEST(StaleCellsKeepTheirIdsRetiredWhenReused) {
  configure(config());
  native->realise(0, 0, 300);
  NodeId cell = cell_node(0);
  auto handle = *native->cell_at(0);
  shell::backend_call([&](NodeOps& t) { t.set_element_id(*t.first_child(cell), "row.title"); });
  // The driver is called directly with the same handle. Unlike the unbinding in the case above, a
  // cell made stale does not get its ids back when `make_cell` takes it up again.
  native->driver().make_cell_stale(0, handle);
  EXPECT_EQ(tree().find_by_element_id("row.title"), std::nullopt);
  native->driver().make_cell(0, handle);
  EXPECT_EQ(tree().find_by_element_id("row.title"), std::nullopt);
}

LIST_ROWS_TEST(ACellOfAnotherClassIsRebuiltAndItsContentDisposed) {
  auto c = config();
  // One section key for all rows gives one header, as display entry 0, and moves row 0 to entry 1.
  // Only entry 1 is realised, so `scopes` holds the row's scope alone until the header is built.
  c.sections = SectionPair{[](std::uint64_t) { return 1; },
                           [this](std::uint64_t, NodeId cell) { return content(cell); }};
  configure(std::move(c));
  native->realise(1, 1, 300);  // entry 0 is the header, 1 the first row
  auto handle = *native->cell_at(1);
  NodeId row_cell = cell_node(1);
  ASSERT_EQ(scopes.size(), 1u);
  EXPECT_TRUE(scopes[0].is_alive());

  native->driver().make_cell(0, handle);  // the native list recycles it for the header
  auto& t = tree();
  EXPECT_FALSE(t.contains(row_cell));
  EXPECT_FALSE(scopes[0].is_alive());
  tree::ListCell* record = t.list_cell(list, handle);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->kind, static_cast<std::uint8_t>(CellKind::SectionHeader));
  EXPECT_EQ(record->height, 30) << "headers have no minimum height";
}

LIST_ROWS_TEST(ReleasedCellsGoWithTheirContent) {
  configure(config());
  native->realise(0, 0, 300);
  NodeId cell = cell_node(0);
  native->release_all();
  EXPECT_FALSE(tree().contains(cell));
  EXPECT_FALSE(scopes.at(0).is_alive());
  EXPECT_EQ(cleaned, 1) << "once the tree call that released it ended";
  EXPECT_TRUE(installed.fake->calls_of("dispose_view").empty()) << "the native list owns cell views";
}

LIST_ROWS_TEST(ABuildersOwnScopeGoesWithItsCell) {
  auto c = config();
  orv_reactive::Scope own;
  // A detached scope has no parent to dispose it, so its end has to come from the cell that was
  // given it. The null setter is allowed: reuse then goes on without telling the content its row.
  c.row_builder = [&own](std::uint64_t, NodeId) {
    own = orv_reactive::Scope::new_detached();
    return BuiltContent{own, nullptr};  // and no setter
  };
  configure(std::move(c));
  native->realise(0, 0, 300);
  native->unbind_all();
  native->realise(1, 1, 300);  // reused: nothing to tell
  EXPECT_TRUE(own.is_alive());
  native->release_all();
  EXPECT_FALSE(own.is_alive());
}

// A fresh cell is not recorded until its content is bound: when the
// builder faults, or its handlers remove the list meanwhile, nothing would
// ever remove the cell node or dispose what the builder made.
LIST_ROWS_TEST(AFreshCellThatIsNeverBoundLeavesNothingBehind) {
  for (bool faults : {true, false}) {
    SCOPED_TRACE(faults ? "the builder faults" : "the builder removes the list");
    auto c = config();
    c.row_builder = [this, faults](std::uint64_t, NodeId cell) {
      content(cell);
      if (faults) throw std::runtime_error("row model changed under the builder");
      // A builder runs while the tree is free, which is what lets it remove the list in a tree
      // call of its own.
      shell::backend_call([&](NodeOps& t) { t.remove_node(list); });
      return BuiltContent{orv_reactive::Scope::current(), nullptr};
    };
    configure(std::move(c));
    // Taken after `configure`, so the list node is counted. When the builder removes the list, one
    // node fewer must remain; when it faults, the count must be unchanged.
    const std::size_t before = tree().node_count();
    cleaned = 0;
    if (faults)
      EXPECT_THROW(native->realise(0, 0, 300), std::runtime_error);
    else
      native->realise(0, 0, 300);
    // Clean-ups that use the tree can be put off until it is free; running the deferred calls
    // first makes the checks below final.
    shell::run_deferred_calls();
    EXPECT_EQ(tree().node_count(), before - (faults ? 0 : 1)) << "neither the cell nor its content is kept";
    EXPECT_FALSE(scopes.back().is_alive());
    EXPECT_EQ(cleaned, 1);
    if (tree().contains(list)) shell::backend_call([&](NodeOps& t) { t.remove_node(list); });
  }
}

LIST_ROWS_TEST(RemovingTheListDisposesItsCellsContent) {
  configure(config());
  native->realise(0, 1, 300);
  shell::backend_call([&](NodeOps& t) { t.remove_node(list); });
  // These clean-ups call the tree themselves, so they wait for it to be free; both have run by the
  // time the enclosing tree call returns.
  EXPECT_EQ(cleaned, 2);
  EXPECT_FALSE(scopes.at(0).is_alive());
}

LIST_ROWS_TEST(AHeightChangeReachesTheNativeListOnceAndSmallOnesNever) {
  *content_height = 50;
  configure(config());
  native->realise(0, 0, 300);
  ASSERT_EQ(native->height_at(0), 50);
  NodeId content_node = *tree().first_child(cell_node(0));

  // Writing the height is not enough: the leaf has to be invalidated, then laid out, and only then
  // can there be an update to deliver.
  auto change_content = [&](double h) {
    *content_height = h;
    shell::backend_call([&](NodeOps& t) { t.invalidate_layout(content_node); });
    layout_pass();
    deliver();
  };
  change_content(50.2);
  EXPECT_EQ(height_updates_sent(), 0u) << "0.2 is within the threshold";
  change_content(80);
  EXPECT_EQ(height_updates_sent(), 1u);
  EXPECT_EQ(native->height_updates(), 1u);
  EXPECT_EQ(native->height_at(0), 80);
  layout_pass();
  shell::backend_call([&](NodeOps& t) { t.list_layout_row(list, *native->cell_at(0)); });
  EXPECT_EQ(height_updates_sent(), 1u) << "laying out again at the same height sends nothing";
}

LIST_ROWS_TEST(FixedRowHeightsAreNotMeasured) {
  auto c = config();
  // With tag 0 the row takes `fixed_row_height`. Measuring would have given 90, the content's
  // height, so 55 shows that the content did not decide.
  c.row_height_tag = 0;
  c.fixed_row_height = 55;
  configure(std::move(c));
  *content_height = 90;
  native->realise(0, 0, 300);
  EXPECT_EQ(native->height_at(0), 55);
}

LIST_ROWS_TEST(TheEmptyViewFillsWhatTheHeaderViewAndInsetsLeave) {
  keys.clear();
  auto header_height = std::make_shared<double>(100);
  auto c = config();
  c.insets.top = 10;
  c.insets.bottom = 20;
  c.header_view = [this, header_height](NodeId cell) {
    // `content` hands the current pointer to the leaf, so swapping it for the call ties the header
    // to `header_height`; restoring it leaves the empty view on the shared 30.
    auto saved = content_height;
    content_height = header_height;
    auto built_content = content(cell);
    content_height = saved;
    return built_content;
  };
  c.empty_view = [this](NodeId cell) { return content(cell); };
  configure(std::move(c));
  layout_pass();  // the list fills the 800 x 600 window
  ASSERT_EQ(native->keys().size(), 4u) << "top spacer, header view, empty view, bottom spacer";
  native->realise(0, 3, 800);
  EXPECT_EQ(native->height_at(0), 10);
  EXPECT_EQ(native->height_at(3), 20);
  EXPECT_EQ(native->height_at(1), 100);
  EXPECT_EQ(native->height_at(2), 600 - 10 - 20 - 100);

  // A taller header view lays the empty view out again.
  *header_height = 150;
  NodeId header_content = *tree().first_child(cell_node(1));
  shell::backend_call([&](NodeOps& t) { t.invalidate_layout(header_content); });
  layout_pass();
  deliver();
  EXPECT_EQ(native->height_at(1), 150);
  EXPECT_EQ(native->height_at(2), 600 - 10 - 20 - 150);

  // Never below its own measured height.
  *header_height = 590;
  shell::backend_call([&](NodeOps& t) { t.invalidate_layout(header_content); });
  layout_pass();
  deliver();
  // Here the remainder is 600 - 10 - 20 - 590 = -20, so the measured 30 is used; the rows' minimum
  // of 40 does not apply.
  EXPECT_EQ(native->height_at(2), 30);
}

LIST_ROWS_TEST(AWiderListLaysItsBoundCellsOutAgainWithoutInstalledHooks) {
  configure(config());
  layout_pass();
  native->realise(0, 1, 800);
  auto handle = *native->cell_at(0);
  // Realising at 800 recorded an offered width, which would win over the list's own. Clearing it
  // makes the cell take the list's width, 400 after the resize.
  tree().list_cell(list, handle)->offered_width.reset();
  shell::backend_call([&](NodeOps& t) { t.resize_root(400, 600); });
  layout_pass();
  EXPECT_EQ(tree().list_cell(list, handle)->laid_out_width, 400)
      << "without an offered width a cell follows its list";
}

LIST_ROWS_TEST(InvalidatingAllLayoutGivesCellsFreshBehavioursAndLaysThemOutAgain) {
  configure(config());
  layout_pass();
  native->realise(0, 0, 300);
  auto handle = *native->cell_at(0);
  NodeId cell = cell_node(0);
  const layout::SharedLayout before = tree().node(cell)->layout;
  *content_height = 60;
  shell::backend_call([](NodeOps& t) {
    t.invalidate_all_layout();
    t.layout_if_dirty();
  });
  EXPECT_NE(tree().node(cell)->layout, before);
  EXPECT_EQ(tree().list_cell(list, handle)->laid_out_width, 300) << "at its offered width";
  EXPECT_EQ(tree().list_row_value(list, handle), 60);
}

LIST_ROWS_TEST(RebindingTellsSurvivingCellsTheirNewRows) {
  configure(config());
  native->realise(0, 2, 300);
  NodeId cell_of_20 = cell_node(1);
  NodeId cell_of_30 = cell_node(2);
  told.clear();

  // The old keys are copied before `keys` changes, since `list_apply_rows` needs both orders and
  // the callbacks answer from the new one.
  RowKeys before{keys, std::nullopt};
  keys = {5, 20, 30};  // 10 replaced by 5
  EXPECT_EQ(list_apply_rows(list, before, RowKeys{keys, std::nullopt}), RowsApplied::Changed);
  deliver();
  EXPECT_THAT(native->keys(), ElementsAre(5, 20, 30));
  EXPECT_THAT(told[cell_of_20], ElementsAre(1));
  EXPECT_THAT(told[cell_of_30], ElementsAre(2));
  // Reading `told` with brackets would add a missing entry, but both checks above need a non-empty
  // list, so a size of 2 means no third cell was told.
  EXPECT_EQ(told.size(), 2u) << "the cell of the removed key is left for recycling";

  told.clear();
  keys = {30, 20, 5};
  // The old order is written out because `keys` already holds the new one. The cell of 30 goes
  // from row 2 to row 0, and learns it from this call, before any update is delivered.
  list_apply_rows(list, RowKeys{{5, 20, 30}, std::nullopt}, RowKeys{keys, std::nullopt});
  EXPECT_THAT(told[cell_of_30], ElementsAre(0));
}

// Rows before a top spacer's cell count from the rows, not the display.
LIST_ROWS_TEST(RebindingBesideADecorationTellsCellsTheirRows) {
  auto c = config();
  c.insets.top = 8;
  configure(std::move(c));
  native->realise(0, 3, 300);  // the spacer, then rows 10, 20 and 30
  NodeId cell_of_20 = cell_node(2);
  NodeId cell_of_30 = cell_node(3);
  told.clear();

  RowKeys before{keys, std::nullopt};
  keys = {5, 10, 20, 30};
  EXPECT_EQ(list_apply_rows(list, before, RowKeys{keys, std::nullopt}), RowsApplied::Changed);
  EXPECT_THAT(told[cell_of_20], ElementsAre(2));
  EXPECT_THAT(told[cell_of_30], ElementsAre(3));
}

// Many bound cells, some sure to share a bit of the key filter: each still
// learns its own row.
LIST_ROWS_TEST(RebindingManyCellsTellsEachItsRow) {
  keys.clear();
  for (std::uint64_t k = 1; k <= 300; ++k) keys.push_back(k);
  configure(config());
  native->realise(0, 199, 300);
  std::vector<NodeId> shown;
  for (std::uint64_t i = 0; i < 200; ++i) shown.push_back(cell_node(i));
  told.clear();

  RowKeys before{keys, std::nullopt};
  // A key added at the front shifts each row by one, so the cell at index i must be told i + 1,
  // and told it once.
  keys.insert(keys.begin(), 1000);
  list_apply_rows(list, before, RowKeys{keys, std::nullopt});
  for (std::uint64_t i = 0; i < shown.size(); ++i) EXPECT_THAT(told[shown[i]], ElementsAre(i + 1)) << i;
}

// A key shown twice does not say which of its rows a cell showing it shows:
// the list is reloaded, so each cell is bound by its place, and no cell is
// told the other copy's row.
LIST_ROWS_TEST(RebindingARepeatedKeyReloadsInstead) {
  keys = {10, 20, 10};
  configure(config());
  native->realise(0, 2, 300);
  NodeId first_10 = cell_node(0);
  NodeId last_10 = cell_node(2);
  NodeId cell_of_20 = cell_node(1);
  told.clear();
  const std::uint64_t reloads = native->reloads();

  // The same keys: the content of the rows changed, not their order.
  list_apply_rows(list, RowKeys{keys, std::nullopt}, RowKeys{keys, std::nullopt});
  deliver();
  EXPECT_EQ(native->reloads(), reloads + 1);
  // Being told nothing or its own row are both fine for a cell of key 10; only the other copy's
  // row is ruled out. Read with brackets, a cell that was not told gives an empty list.
  EXPECT_THAT(told[first_10], ::testing::Not(::testing::Contains(2)));
  EXPECT_THAT(told[last_10], ::testing::Not(::testing::Contains(0)));
  EXPECT_TRUE(told[cell_of_20].empty() || told[cell_of_20] == std::vector<std::uint64_t>{1});
}

// Keys handed over that are not the list's rows are not trusted: the
// configuration says what each row now is.
LIST_ROWS_TEST(RebindingWithKeysOfAnotherCountReadsTheListsOwn) {
  configure(config());
  native->realise(0, 2, 300);
  NodeId cell_of_30 = cell_node(2);
  told.clear();

  keys = {30, 10, 20};
  // An empty key list cannot describe three rows, so the row comes from the configuration's
  // callbacks, where 30 is now row 0.
  shell::list_rebind_cells(list, std::vector<std::uint64_t>{});
  EXPECT_THAT(told[cell_of_30], ElementsAre(0));
}

LIST_ROWS_TEST(RepeatedVisibleRowReportsAreSentOnceUntilAReset) {
  auto c = config();
  c.report_visible_rows = 1;
  c.reset_notification = 1;
  c.insets.top = 8;  // a layout: display index 0 is the top spacer
  configure(std::move(c));
  std::vector<std::pair<std::uint8_t, std::optional<VisibleRowsEvent>>> events;
  shell::set_action_observer([&](std::uint64_t, const shell::NativeEvent& e) {
    // Other kinds are ignored, which keeps `events` to reports and resets. An event without a
    // `VisibleRowsEvent` payload, as a reset may be, is stored as nullopt.
    if (e.kind != kVisibleRowsEvent && e.kind != kVisibleRowsResetEvent) return;
    const auto* rows = e.payload_as<VisibleRowsEvent>();
    events.emplace_back(e.kind, rows ? std::optional(*rows) : std::nullopt);
  });

  // -3 is reported as 0.0, which makes the second call with 0 the same report. Display indices 0
  // to 2 are the spacer and rows 0 and 1.
  native->show_range(0, 2, -3);
  native->show_range(0, 2, 0);
  ASSERT_EQ(events.size(), 1u) << "a repeat is not sent; a value not above 0 is 0";
  EXPECT_EQ(events[0].second, (VisibleRowsEvent{0.0, 0, 2}));
  // After the reset the same range counts as new, so it is sent again. The four events are report,
  // reset, report, and the one from `show_first`, which has no value and turns display index 2
  // into row 1.
  native->reset_visible();
  native->show_range(0, 2, 0);
  native->show_first(2);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].first, kVisibleRowsResetEvent);
  EXPECT_EQ(events[2].second, (VisibleRowsEvent{0.0, 0, 2}));
  EXPECT_EQ(events[3].second, (VisibleRowsEvent{std::nullopt, 1, 2}));
  // The observer refers to the local `events`, and the shell's state outlives this function, so it
  // is taken off first.
  shell::set_action_observer({});
}

LIST_ROWS_TEST(EventIndicesBecomeRowsAndNonRowsAreDropped) {
  auto c = config();
  c.sections = SectionPair{[](std::uint64_t row) { return row == 0 ? 1 : 2; },
                           [this](std::uint64_t, NodeId cell) { return content(cell); }};
  configure(std::move(c));
  // Entries: header, row 0, header, row 1, row 2.
  auto translated = [&](std::uint8_t kind, std::int64_t index) -> std::optional<std::int64_t> {
    // Kinds 6, 7 and 10 have their indices turned into rows in this case, and nullopt means that
    // the event names no row.
    auto event = list_event_to_rows(list, {kind, tree::AnyValue::of(index)});
    if (!event) return std::nullopt;
    return *event->payload_as<std::int64_t>();
  };
  EXPECT_EQ(translated(6, 3), 1);
  EXPECT_EQ(translated(7, 1), 0);
  EXPECT_EQ(translated(6, 2), std::nullopt) << "a header names no row";
  EXPECT_EQ(translated(6, 9), std::nullopt) << "nor does a missing entry";
  EXPECT_EQ(translated(6, -1), -1) << "negative indices pass";
  // In a list, entries that are not rows are left out one by one: 0 is a header, 7 does not exist,
  // and -1 goes too although it passes as a single index. 1 and 4 become rows 0 and 2.
  auto many = list_event_to_rows(
      list, {10, tree::AnyValue::of(std::vector<std::int64_t>{-1, 0, 1, 4, 7})});
  EXPECT_THAT(*many->payload_as<std::vector<std::int64_t>>(), ElementsAre(0, 2));
  auto other = list_event_to_rows(list, {12, tree::AnyValue::of(std::int64_t{2})});
  EXPECT_EQ(*other->payload_as<std::int64_t>(), 2) << "other kinds pass unchanged";
}

LIST_ROWS_TEST(ListHandlersSeeRowsNotDisplayIndices) {
  std::vector<std::int64_t> seen;
  configure_spaced_list_recording(seen);
  orv_core::testing::InstalledTree::queue(list, 6, tree::AnyValue::of(std::int64_t{2}));
  orv_core::testing::InstalledTree::queue(list, 6, tree::AnyValue::of(std::int64_t{0}));
  shell::pump_events();
  EXPECT_THAT(seen, ElementsAre(1)) << "the spacer's event names no row and is dropped";
}

// What the native list sends: Activated with an unsigned display index,
// SelectionChanged with a list of them. Handlers read them in those types.
LIST_ROWS_TEST(ActivationAndSelectionInTheNativeListsTypesBecomeRows) {
  auto c = config();
  c.sections = SectionPair{[](std::uint64_t row) { return row == 0 ? 1 : 2; },
                           [this](std::uint64_t, NodeId cell) { return content(cell); }};
  configure(std::move(c));
  // Entries: header, row 0, header, row 1, row 2.
  auto seen = list_event_to_rows(list, {7, tree::AnyValue::of(std::uint64_t{3})});
  ASSERT_TRUE(seen);
  // A handler asks for the payload by its exact type and gets null for another, so a signed result
  // would be lost on it.
  ASSERT_NE(seen->payload_as<std::uint64_t>(), nullptr) << "the row keeps the payload's type";
  EXPECT_EQ(*seen->payload_as<std::uint64_t>(), 1u);
  EXPECT_FALSE(list_event_to_rows(list, {7, tree::AnyValue::of(std::uint64_t{2})}))
      << "activating a section header names no row";

  // Entries 1, 3 and 4 are rows 0, 1 and 2; 0 is a header and 9 is past the end.
  auto chosen = list_event_to_rows(
      list, {10, tree::AnyValue::of(std::vector<std::uint64_t>{0, 1, 3, 4, 9})});
  ASSERT_TRUE(chosen);
  ASSERT_NE(chosen->payload_as<std::vector<std::uint64_t>>(), nullptr);
  EXPECT_THAT(*chosen->payload_as<std::vector<std::uint64_t>>(), ElementsAre(0, 1, 2))
      << "headers and missing entries are left out";
}

LIST_ROWS_TEST(AnActivatedRowReachesTheListsHandlerAsARow) {
  std::vector<std::uint64_t> seen;
  auto c = config();
  c.insets.top = 8;  // entry 0 is the top spacer
  configure(std::move(c));
  struct RowRecorder final : tree::NodeHandler {
    explicit RowRecorder(std::vector<std::uint64_t>& seen) : seen(seen) {}
    void handle(const tree::NativeEvent& event) override {
      if (event.kind != 7) return;
      if (const auto* row = event.payload_as<std::uint64_t>()) seen.push_back(*row);
    }
    std::vector<std::uint64_t>& seen;
  };
  shell::backend_call(
      [&](NodeOps& t) { t.add_handler(list, std::make_shared<RowRecorder>(seen)); });
  shell::deliver_native_event(list, {7, tree::AnyValue::of(std::uint64_t{3})});
  shell::deliver_native_event(list, {7, tree::AnyValue::of(std::uint64_t{0})});
  EXPECT_THAT(seen, ElementsAre(2)) << "display index 3 is row 2; the spacer is no row";
}

LIST_ROWS_TEST(ANativeEventFromTheBackendsSinkBecomesARowOnce) {
  std::vector<std::int64_t> seen;
  configure_spaced_list_recording(seen);
  // Display index 2 is row 1; turned into rows twice it would read row 0.
  shell::deliver_native_event(list, {6, tree::AnyValue::of(std::int64_t{2})});
  EXPECT_THAT(seen, ElementsAre(1));
}

}  // namespace
}  // namespace orv_core::list
