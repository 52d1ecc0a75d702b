/*
 * Checks how a native tree view is filled from a driver's closures and how row content is bound to
 * and released from native hosts. Setting a driver, or sending a reload or an expansion, only
 * posts work, and nothing is rebuilt or bound until run_posted runs it; a selection goes to the
 * tree at once. The fixture steers a test through `children`, the rows that exist, and `realised`,
 * the rows the shim calls visible. Content calls land in `trace` under host names that show which
 * row a host belongs to and whether it was the row's first.
 */
#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "orv/base/panic.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/toolkit_winui/native_trees.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
using namespace orv_core::list;
namespace kind = orv_core::tree::event_kind;

class NativeTrees : public ::testing::Test, public testing::WinuiFixture {
 protected:
  NativeTrees() {
    // Stands for the native question whether a row is on screen. The width of 200 is written for
    // hidden rows too; only the result tells them apart.
    shim.on("orv_xaml_tree_is_realized", [this](orv::testing::FakeCall& call) {
      const bool shown = realised.contains(static_cast<std::uint64_t>(call.integer(1)));
      *call.pointer<double>(2) = 200;
      call.result = std::int64_t{shown ? 1 : 0};
    });
    // As the shim does, every ask hands out a new handle.
    shim.on("orv_xaml_tree_content_host", [this](orv::testing::FakeCall& call) {
      const auto id = static_cast<std::uint64_t>(call.integer(1));
      // The slot's address serves as the handle. A deque keeps its elements in place when it grows
      // at the end, whereas a vector could move them and make handles already given out stale.
      std::uint64_t& slot = slots.emplace_back();
      // Counts the handles this row has already had. A second one for row 2 gets 1 here and is
      // named h2', which lets a test notice a host asked for twice.
      const auto earlier = static_cast<std::size_t>(
          std::ranges::count_if(hosts, [&](const auto& host) { return host.second.first == id; }));
      hosts[handle_of(reinterpret_cast<ElementHandle*>(&slot))] = std::pair{id, earlier};
      call.result = orv::testing::FakeArg(orv::testing::Pointer{&slot});
    });
    tree = element_of(backend.create_view("orv.tree", AnyValue::of(TreeProps{}), 77));
  }
  ~NativeTrees() override {
    // The elements are copied out first because dispose_tree changes the registry, which must not
    // be borrowed or walked meanwhile.
    std::vector<Element> left;
    for (const auto& entry : *native_trees().borrow()) left.push_back(entry.first);
    for (Element element : left) dispose_tree(element);
  }

  // Rows by parent (0 the top level); every call that touches content is
  // written to `trace`.
  TreeDriver driver() {
    // The closures point back at the fixture. That holds because its destructor disposes the trees
    // before `children` and `trace` go.
    TreeDriver d;
    d.child_count = [this](bool has_parent, std::uint64_t parent) {
      const auto it = children.find(has_parent ? parent : 0);
      return it == children.end() ? 0 : it->second.size();
    };
    d.child_key = [this](bool has_parent, std::uint64_t parent, std::uint64_t index) {
      return children.at(has_parent ? parent : 0).at(index);
    };
    // Set when the row has an entry in `children`, even an empty one. It is the last argument of
    // the add call checked below.
    d.first_flag = [this](std::uint64_t id) -> std::uint8_t { return children.contains(id); };
    // Puts a zero byte and an x after the name. The expected "row1x" shows that the zero byte is
    // dropped and the rest kept.
    d.title = [](std::uint64_t id) { return fmt::format("row{}", id) + std::string("\0x", 2); };
    d.make_cell = [this](std::uint64_t id, std::uint64_t host) { trace.push_back(fmt::format("bind {} {}", id, name(host))); };
    d.cell_cleanup = [this](std::uint64_t host) { trace.push_back(fmt::format("release {}", name(host))); };
    d.set_cell_width = [](std::uint64_t, double) {};
    return d;
  }
  // "h<row>", with a prime for each handle the row was given before.
  std::string name(std::uint64_t host) {
    const auto it = hosts.find(host);
    if (it == hosts.end()) return "?";
    return fmt::format("h{}", it->second.first) + std::string(it->second.second, '\'');
  }
  std::size_t count_of(const std::string& line) { return std::ranges::count(trace, line); }
  // Sets the driver and runs the posted work, so the tree is built when this returns.
  void configure() {
    backend.configure_tree(handle_of(tree), driver());
    shim.run_posted();
  }
  void update(TreeUpdate change) {
    backend.update_view(handle_of(tree), "orv.tree", AnyValue::of(std::move(change)), std::nullopt);
  }

  WinuiBackend backend{{}};
  Element tree = nullptr;
  std::map<std::uint64_t, std::vector<std::uint64_t>> children;
  std::set<std::uint64_t> realised;
  std::deque<std::uint64_t> slots;
  std::map<std::uint64_t, std::pair<std::uint64_t, std::size_t>> hosts;  // handle → (row, earlier handles)
  std::vector<std::string> trace;
};

TEST_F(NativeTrees, RebuildAddsEachRowOnceEvenInACycle) {
  // Row 7 lists itself and row 8 leads back to row 1. The walk adds 1 and 7 at the top, skips 7
  // below itself, adds 8, and skips 1 below 8. Without a record of added rows it would not end.
  children = {{0, {1, 7}}, {7, {7, 8}}, {8, {1}}};
  configure();
  std::vector<std::string> added;
  for (const auto& call : shim.calls())
    if (call.entry == "orv_xaml_tree_add_node")
      added.push_back(fmt::format("{}<{} {} {}", call.integer(1), call.integer(2), *call.text(4), call.integer(5)));
  EXPECT_EQ(added, (std::vector<std::string>{"1<0 row1x 0", "7<0 row7x 1", "8<7 row8x 1"}));
  EXPECT_EQ(shim.count("orv_xaml_tree_clear"), 1u);
  EXPECT_EQ(shim.count("orv_xaml_tree_end_update"), 1u);
}

TEST_F(NativeTrees, ARowUpdateReachesTheTreeWhateverKindItIsSentWith) {
  children = {{0, {1}}};
  configure();
  // The kind names another control on purpose; the payload and the element decide.
  backend.update_view(handle_of(tree), "orv.label", AnyValue::of(TreeUpdate{TreeSelection{{1}}}), std::nullopt);
  EXPECT_EQ(native_trees().borrow()->at(tree).selected, std::vector<std::uint64_t>{1});
  EXPECT_EQ(shim.last("orv_xaml_tree_select").integer(2), 1);
}

TEST_F(NativeTrees, DeepTreesDoNotExhaustTheStack) {
  // A chain in which each row has one child, from 0 for the top level down to row 100000. A walk
  // that called itself once per level would need as many stack frames.
  for (std::uint64_t id = 0; id < 100'000; ++id) children[id] = {id + 1};
  configure();
  EXPECT_EQ(shim.count("orv_xaml_tree_add_node"), 100'000u);
}

TEST_F(NativeTrees, DroppedRowsContentIsReleasedExactlyOnce) {
  children = {{0, {1, 2}}};
  realised = {1, 2};
  configure();
  EXPECT_EQ(count_of("bind 1 h1") + count_of("bind 2 h2"), 2u);

  trace.clear();
  children = {{0, {1}}};
  update(TreeReload{});
  // The rebuild no longer finds row 2 and releases its content, although `realised` still lists
  // it: a row has to exist as well as be visible.
  shim.run_posted();
  on_tree_changed(tree);  // later flushes find nothing more to release
  shim.run_posted();
  EXPECT_EQ(count_of("release h2"), 1u);
  EXPECT_EQ(count_of("bind 2 h2"), 0u);
  // Once for each of the two flushes; a row that stays visible is bound again into its host.
  EXPECT_EQ(count_of("bind 1 h1"), 2u);
}

TEST_F(NativeTrees, RowLeavingViewIsReleasedOnceAndBoundAgainOnReturn) {
  children = {{0, {1, 2}}};
  realised = {1, 2};
  configure();
  trace.clear();
  realised = {1};
  update(TreeSetExpanded{1, 1});
  update(TreeSetExpanded{1, 0});  // one turn, one flush
  // Expansions in one turn share a single flush, unlike reloads, which post one each.
  EXPECT_EQ(shim.pending_posts(), 1u);
  shim.run_posted();
  // A second flush with nothing changed must not release row 2 again.
  on_tree_changed(tree);
  shim.run_posted();
  EXPECT_EQ(count_of("release h2"), 1u);
  realised = {1, 2};
  on_tree_changed(tree);
  shim.run_posted();
  EXPECT_EQ(count_of("bind 2 h2"), 1u);
  // Both adds come from the first build, so scrolling a row out and back leaves the native nodes
  // alone.
  EXPECT_EQ(shim.count("orv_xaml_tree_add_node"), 2u);  // rebound, not rebuilt
  EXPECT_EQ(shim.count("orv_xaml_tree_expand"), 2u);
}

// The tree piece keeps a row's content by its host: a row that comes back,
// from below a collapsed parent or in a later rebuild, must find it there
// rather than have a second content built beside the first.
TEST_F(NativeTrees, ARowThatComesBackIsBoundIntoTheHostItHad) {
  children = {{0, {1, 2}}};
  realised = {1, 2};
  configure();
  // Row 2 first leaves only the view, and the flush is run twice so that its host must survive
  // more than one.
  realised = {1};
  on_tree_changed(tree);
  shim.run_posted();
  on_tree_changed(tree);
  shim.run_posted();
  realised = {1, 2};
  on_tree_changed(tree);
  shim.run_posted();

  // Now the row leaves the data itself and returns in a later rebuild.
  children = {{0, {1}}};
  update(TreeReload{});
  shim.run_posted();
  on_tree_changed(tree);
  shim.run_posted();
  children = {{0, {1, 2}}};
  update(TreeReload{});
  shim.run_posted();

  // One host per row in total, even though row 2 came back twice. Its three binds are the first
  // build, the return to view and the last rebuild; its two releases are the two times it left.
  EXPECT_EQ(shim.count("orv_xaml_tree_content_host"), 2u);
  EXPECT_EQ(count_of("bind 2 h2"), 3u);
  EXPECT_EQ(count_of("release h2"), 2u);  // once per time it left
  EXPECT_EQ(count_of("bind 2 h2'"), 0u);
}

// A native tree left inside its update would lay out and report nothing
// more: a faulting row closure still ends it.
TEST_F(NativeTrees, ARebuildWhoseRowsFaultStillEndsTheNativeUpdate) {
  children = {{0, {1, 2}}};
  configure();
  shim.clear_log();
  TreeDriver faulting = driver();
  // Gives row 1 and then panics on the second child, so the fault strikes in the middle of an open
  // native update.
  faulting.child_key = [](bool, std::uint64_t, std::uint64_t index) -> std::uint64_t {
    if (index == 1) orv::panic("no such row");
    return 1;
  };
  orv::testing::LogCapture log;
  backend.configure_tree(handle_of(tree), std::move(faulting));
  // The panic is stopped inside the posted work and logged, so it does not reach this call.
  shim.run_posted();
  EXPECT_EQ(shim.count("orv_xaml_tree_clear"), 1u);
  EXPECT_EQ(shim.count("orv_xaml_tree_end_update"), 1u);
  EXPECT_EQ(log.messages("orv_process::ffi_guard"),
            std::vector<std::string>{"panic contained at an FFI boundary: no such row"});
}

TEST_F(NativeTrees, EveryReloadRebuilds) {
  children = {{0, {1}}};
  configure();
  shim.clear_log();
  // Two reloads in one turn are not merged: each posts its own work and each clears the tree.
  update(TreeReload{});
  update(TreeReload{});
  EXPECT_EQ(shim.pending_posts(), 2u);
  shim.run_posted();
  EXPECT_EQ(shim.count("orv_xaml_tree_clear"), 2u);
}

TEST_F(NativeTrees, SelectionIsKeptAndReappliedAfterRebuild) {
  children = {{0, {1, 2}}};
  configure();
  std::vector<std::uint64_t> selected;
  // Copies the ids during the call, since the pointer is the backend's and need not outlast it.
  shim.on("orv_xaml_tree_select", [&](orv::testing::FakeCall& call) {
    const auto* ids = call.pointer<const std::uint64_t>(1);
    selected.assign(ids, ids + call.integer(2));
  });
  update(TreeSelection{{2}});
  EXPECT_EQ(selected, std::vector<std::uint64_t>{2});
  update(TreeReload{});
  // Cleared after the reload was sent but before it runs, so whatever is found afterwards was put
  // back by the rebuild.
  selected.clear();
  shim.run_posted();
  EXPECT_EQ(selected, std::vector<std::uint64_t>{2});
  // An empty selection is sent too, with a count of 0, so the native tree drops what it had.
  update(TreeSelection{{}});
  EXPECT_EQ(shim.last("orv_xaml_tree_select").integer(2), 0);
}

TEST_F(NativeTrees, NotificationsArriveAsPostedEventsInOrder) {
  const std::uint64_t ids[] = {4, 5};
  shim.fire<OrvXamlTreeExpandedCallback>("orv_xaml_tree_new", std::uint64_t{4}, 1);
  shim.fire<OrvXamlTreeSelectionCallback>("orv_xaml_tree_new", ids, 2);
  // A null list with count 0 is how an emptied selection is reported; it must give an empty
  // payload and not be read.
  shim.fire<OrvXamlTreeSelectionCallback>("orv_xaml_tree_new", nullptr, 0);
  EXPECT_TRUE(delivered.empty());  // not from inside the tree view's own change
  shim.run_posted();
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(delivered[0].context, 77u);
  EXPECT_EQ(delivered[0].event.kind, kind::row_expanded);
  EXPECT_EQ(payload<orv_core::tree::RowExpansion>(0).row, 4u);
  EXPECT_EQ(payload<orv_core::tree::RowExpansion>(0).expanded, 1);
  EXPECT_EQ(delivered[1].event.kind, kind::tree_selection_changed);
  EXPECT_EQ(payload<std::vector<std::uint64_t>>(1), (std::vector<std::uint64_t>{4, 5}));
  EXPECT_TRUE(payload<std::vector<std::uint64_t>>(2).empty());
  // The tree remembers the last selection reported, which was the empty one.
  EXPECT_TRUE(native_trees().borrow()->at(tree).selected.empty());
}

TEST_F(NativeTrees, UserSelectionReachesEveryTreeOfTheNode) {
  // The twin has the same context, 77, as the fixture's tree, while the other has 78. The
  // notification is matched by context, not by element.
  Element twin = element_of(backend.create_view("orv.tree", AnyValue::of(TreeProps{}), 77));
  Element other = element_of(backend.create_view("orv.tree", AnyValue::of(TreeProps{}), 78));
  const std::uint64_t ids[] = {3};
  on_tree_selection(77, ids, 1);
  const auto trees = native_trees().borrow();
  EXPECT_EQ(trees->at(tree).selected, std::vector<std::uint64_t>{3});
  EXPECT_EQ(trees->at(twin).selected, std::vector<std::uint64_t>{3});
  EXPECT_TRUE(trees->at(other).selected.empty());
}

// The cells of a native collection never release their views, so the
// hosts the shim handed out go with the tree, rows dropped earlier included.
TEST_F(NativeTrees, DisposingATreeReleasesEveryContentHostOnce) {
  children = {{0, {1, 2}}};
  realised = {1, 2};
  configure();
  children = {{0, {1}}};
  // Row 2 is gone from the data by now, but its host is still held for a possible return.
  update(TreeReload{});
  shim.run_posted();
  backend.dispose_view(handle_of(tree));
  // A multiset keeps duplicates, so a host destroyed twice would show. The tree's own element is
  // left out of the count.
  std::multiset<std::string> released;
  for (const auto& call : shim.calls())
    if (call.entry == "orv_xaml_destroy_element" && call.element != tree)
      released.insert(name(handle_of(call.element)));
  EXPECT_EQ(released, (std::multiset<std::string>{"h1", "h2"}));
}

TEST_F(NativeTrees, FlushForARecreatedTreeDoesNothing) {
  children = {{0, {1}}};
  // Calls the backend directly instead of configure(), so the posted build is still waiting when
  // the tree is disposed.
  backend.configure_tree(handle_of(tree), driver());
  backend.dispose_view(handle_of(tree));
  EXPECT_EQ(shim.count("orv_xaml_tree_free"), 1u);
  shim.clear_log();
  // The waiting work finds its tree gone and makes no native call; the element it was posted for
  // has already been freed.
  shim.run_posted();
  EXPECT_TRUE(shim.log().empty());
  // Disposal must also leave none of the shared registries holding an entry.
  EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace orv_toolkit_winui
