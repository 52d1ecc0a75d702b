/*
 * Checks the rules for reaching the thread's installed tree from outside an operation and from
 * inside one. An operation run through with_tree or backend_call holds the tree until its callback
 * returns; meanwhile another wrapper faults, a try form answers nothing, and events and deferred
 * calls wait until the tree is free. Other cases cover installing a tree, its life after its
 * thread has ended, and small queries on nodes. Faults are turned into text by fault_of inside the
 * callback where the operation has to end normally.
 */
#include "orv/core/shell/tree_access.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "orv/core/image/thread_images.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "support/fault_of.hpp"
#include "support/fresh_thread.hpp"
#include "support/null_node_ops.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::fault_of;
using orv_core::testing::InstalledTree;
using orv_core::testing::on_fresh_thread;

TEST(TreeAccess, BeforeTheWindowIsReadyOnlyTheTryFormsAnswer) {
  on_fresh_thread([] {
    EXPECT_FALSE(tree_installed());
    EXPECT_EQ(fault_of([] { backend_main_root(); }), "orv: no tree installed on this thread");
    bool deferred_ran = false;
    // Queued with no tree installed. The try forms below find nothing to work on and must leave
    // the call waiting instead of running it.
    defer_call([&] { deferred_ran = true; });
    EXPECT_EQ(try_main_root(), std::nullopt);
    EXPECT_FALSE(try_relayout_all());
    EXPECT_FALSE(deferred_ran) << "a try form that did nothing catches nothing up";
    EXPECT_EQ(tree_canvas_export_support(), 2u);
  });
}

TEST(TreeAccess, AWrapperInsideAnOperationFaultsAndATryFormGivesUp) {
  on_fresh_thread([] {
    InstalledTree t;
    std::string fault;
    std::optional<NodeId> nested;
    with_tree([&](tree::NodeOps&) {
      EXPECT_TRUE(tree_installed());
      // The fault is caught within the operation, so with_tree finishes in the ordinary way. The
      // same question asked afterwards must succeed, which shows that the failed attempt did not
      // leave the tree marked as in use.
      fault = fault_of([] { backend_main_root(); });
      nested = try_main_root();
    });
    EXPECT_EQ(fault, std::string(kTreeInUse));
    EXPECT_EQ(nested, std::nullopt);
    EXPECT_EQ(try_main_root(), t.root) << "the fault left the tree free";
  });
}

TEST(TreeAccess, CatchUpRunsAfterTheTreeIsFree) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId node = t.add();
    std::vector<std::string> log;
    t.record(node, "node", log);
    bool deferred_ran = false;
    backend_call([&](tree::NodeOps&) {
      // What backend code does during an operation: queue, never call back.
      send_node_event(node.to_word(), NativeEvent{4, {}});
      // The tree is in use here, so the call is put off rather than run on the spot; it runs once
      // backend_call has let go of the tree.
      run_or_defer([&] { deferred_ran = true; });
      EXPECT_TRUE(log.empty());
      EXPECT_FALSE(deferred_ran);
    });
    EXPECT_EQ(log, std::vector<std::string>{"node 4"});
    EXPECT_TRUE(deferred_ran);
    // Catching up also empties the queue, so the call cannot run a second time.
    EXPECT_TRUE(core_state().deferred_calls.borrow()->empty());
  });
}

TEST(TreeAccess, InstallingATreeReadsTheAppearanceAndCanvasSupportOnce) {
  on_fresh_thread([] {
    // A router of a first tree shows "trip"; "1" waits for a deeper router.
    nav::register_router({.current_segment = [] { return std::string("trip"); }});
    // The link counts as routed although only "trip" is matched; the rest stays behind for a
    // router registered later.
    EXPECT_TRUE(nav::route_url("trip/1"));
    InstalledTree t;
    bool offered = false;
    // This router would take any segment, so a leftover "1" would set the flag at registration.
    nav::register_router({.open = [&](std::string_view) { return offered = true; }});
    EXPECT_FALSE(offered) << "no router of the new tree waits for the old tree's segments";
    t.fake->dark_mode = true;
    EXPECT_FALSE(settings::system_dark_mode()) << "read when the tree was installed";
    const image::CanvasSupport cached = image::thread_images()->canvas_support_cached();
    // Every capability is withdrawn after the first answer. The second answer must equal the
    // first, which holds only if the tree is not asked again.
    t.fake->capabilities.fill(Support::Unsupported);
    const image::CanvasSupport again = image::thread_images()->canvas_support_cached();
    EXPECT_EQ(std::tuple(again.bitmap, again.pdf, again.png_export),
              std::tuple(cached.bitmap, cached.pdf, cached.png_export));
    EXPECT_TRUE(cached.bitmap) << "asked of the installed tree, not left empty";
  });
}

TEST(TreeAccess, InstallingWhileTheTreeIsInUseFaultsAndDropsTheNewTree) {
  on_fresh_thread([] {
    InstalledTree t;
    // Its destructor sets the flag, which makes the loss of the refused tree visible.
    struct Counted final : orv_core::testing::NullNodeOps {
      explicit Counted(bool& destroyed) : destroyed_(destroyed) {}
      ~Counted() override { destroyed_ = true; }
      bool& destroyed_;
    };
    bool destroyed = false;
    EXPECT_EQ(fault_of([&] {
                // Ownership passes to install_tree before the fault, so the new tree is destroyed
                // while the fault unwinds.
                with_tree([&](tree::NodeOps&) { install_tree(std::make_unique<Counted>(destroyed)); });
              }),
              kTreeInUse);
    EXPECT_TRUE(destroyed);
    t.add();  // the installed tree stays, and is free again
  });
}

// A thread's installed tree outlives the thread, since native views and
// callbacks may still refer to it; it is kept, still reachable, not lost.
// Leak checks (LSan) fail this test where the thread's end loses it.
TEST(TreeAccess, TheTreeOfAnEndedThreadIsKeptForTheRestOfTheProcess) {
  struct Counted final : orv_core::testing::NullNodeOps {
    // The flag is shared rather than referenced because the tree outlives this test; a reference
    // to a local would dangle if the destructor ran later.
    explicit Counted(std::shared_ptr<bool> destroyed) : destroyed_(std::move(destroyed)) {}
    ~Counted() override { *destroyed_ = true; }
    std::shared_ptr<bool> destroyed_;
    std::vector<int> held = std::vector<int>(64);  // a block of its own for the leak check
  };
  auto destroyed = std::make_shared<bool>(false);
  on_fresh_thread([&] { install_tree(std::make_unique<Counted>(destroyed)); });
  EXPECT_FALSE(*destroyed);
}

TEST(TreeAccess, NodeInItsWordFormIsReadWithAnOddVersion) {
  // The high 32 bits hold the version and the low 32 the index. A version written as 4 is read as
  // 5, while index 7 comes back as it was.
  const NodeId node = node_from_word((std::uint64_t{4} << 32) | 7);
  EXPECT_EQ(node.index, 7u);
  EXPECT_EQ(node.version, 5u);
}

// What the action recorder names a node by: its label when it has one that
// is not empty, else the text its control shows.
TEST(TreeAccess, DisplayTextIsTheLabelElseTheValueText) {
  struct Case {
    std::optional<std::string> label;
    std::string value_text;
    std::optional<std::string> shown;
  };
  const Case cases[] = {
      {"Save", "draft", "Save"},
      {"", "draft", "draft"},
      {std::nullopt, "draft", "draft"},
      {"", "", std::nullopt},
      {std::nullopt, "", std::nullopt},
  };
  on_fresh_thread([&] {
    InstalledTree t;
    for (const Case& c : cases) {
      const NodeId node = t.add();
      with_tree([&](tree::NodeOps& ops) {
        // Without a label nothing is merged, which keeps the row with no label apart from the one
        // with an empty label.
        if (c.label) ops.merge_node_props(node, orv_spec::NodeProps{.label = *c.label});
        ops.set_value(node, 0, c.value_text);
      });
      using Answer = std::optional<std::optional<std::string>>;
      // The outer optional says whether the tree answered, the inner one whether there is a text.
      // A node with nothing to show gives an outer value holding an empty inner one, unlike the
      // busy tree below, where the outer one is empty.
      EXPECT_EQ(try_node_display_text(node.to_word()), Answer(c.shown))
          << c.label.value_or("(none)") << " / " << c.value_text;
    }
    const NodeId node = t.add();
    std::optional<std::optional<std::string>> nested;
    with_tree([&](tree::NodeOps&) { nested = try_node_display_text(node.to_word()); });
    EXPECT_EQ(nested, std::nullopt) << "a busy tree answers nothing at all";
  });
}

TEST(TreeAccess, EmptySelectorFindsNothing) {
  on_fresh_thread([] {
    InstalledTree t;
    // The tree does have a root here, so an empty selector must not be read as matching
    // everything.
    EXPECT_EQ(tree_find_element({}), std::nullopt);
  });
}

}  // namespace
}  // namespace orv_core::shell
