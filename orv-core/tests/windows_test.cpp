/*
 * Checks a tree's windows against a fake backend: the list of window roots, the native views
 * behind them, and how commands and captures answer once a window is gone. A test acts on the
 * tree, then reads both the tree's state and the calls the fake recorded, so clear_calls comes
 * first where the recorded calls must be those of the step under test. Nodes and native views are
 * checked for removal after layout_if_dirty has followed close_window; the list of roots is also
 * checked straight after the close.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

using Windows = TreeFixture;

TEST_F(Windows, WindowCheckKnowsLiveAndGoneWindows) {
  EXPECT_TRUE(tree->window_check(std::nullopt));
  EXPECT_TRUE(tree->window_check(root));
  auto second = tree->open_window(window_spec("Two", 400, 300), true);
  ASSERT_TRUE(second);
  EXPECT_TRUE(tree->window_check(*second));
  EXPECT_EQ(tree->window_roots().size(), 2u);
  tree->close_window(*second);
  EXPECT_EQ(tree->window_roots().size(), 1u);
  // The id outlives its window, so a stale id must come back as an error from the check and from
  // the capture.
  EXPECT_EQ(tree->window_check(*second).error(), "window is gone");
  EXPECT_EQ(tree->snapshot_window(*second).error(), "window is gone");
}

// The main window closed first goes as any other; the next window leads and
// is captured as itself, not as the main window that is gone.
TEST_F(Windows, TheMainWindowClosesWhileAnotherStaysOpen) {
  auto second = tree->open_window(window_spec("Two", 400, 300), true);
  ASSERT_TRUE(second);
  const NativeHandle second_view = *tree->native_view(*second);
  NodeId in_main = make("orv.button", true);
  tree->append_child(root, in_main);
  tree->layout_if_dirty();
  tree->close_window(root);
  tree->layout_if_dirty();
  EXPECT_FALSE(tree->contains(root));
  EXPECT_FALSE(tree->contains(in_main));
  EXPECT_TRUE(fake->view(root_view).disposed) << "the main window's native view goes with it";
  ASSERT_EQ(tree->window_roots().size(), 1u);
  EXPECT_EQ(tree->main_root(), *second);
  // main_root() has moved on to the second window, but this size has not: it has no value once the
  // first main window is gone.
  EXPECT_EQ(tree->main_window_content_size(), std::nullopt);
  fake->clear_calls();
  (void)tree->snapshot_window(*second);
  (void)tree->snapshot_png();
  (void)tree->capture_window_png();
  const std::string capture = fmt::format("snapshot_window({})", second_view);
  // All three ways to capture reach the same native view, including the two that name no window.
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{capture, capture, capture}));
  tree->close_window(*second);
  EXPECT_EQ(tree->main_root(), *second) << "the last window keeps its entry";
}

// The last window to close keeps its entry for the walks that find no
// window, but its native window goes with its content, so an application
// kept running shows no window. Only the first main window stays while the
// application may still end (its posted work runs through it until then).
TEST_F(Windows, TheLastWindowToCloseGoesFromTheScreenUnlessTheApplicationMayStillEnd) {
  struct Case {
    bool main_first, keeps_running, window_goes;
  };
  // The four cases cover every combination; window_goes is main_first or keeps_running, so only
  // the last case keeps its native window.
  for (const Case c : {Case{true, false, true}, Case{true, true, true}, Case{false, true, true},
                       Case{false, false, false}}) {
    SCOPED_TRACE(fmt::format("main closes first {}, keeps running {}", c.main_first, c.keeps_running));
    auto backend = std::make_unique<orv::testing::FakeBackend>();
    // Taken before the move below, which leaves the pointer empty; the object itself stays where
    // it is, so the reference remains good while the backend lives.
    orv::testing::FakeBackend& backend_seen = *backend;
    const NativeHandle main_view = backend->make_root_view();
    Tree t(std::move(backend), main_view, 800, 600);
    const auto add_view = [&t](NodeId parent) {
      NodeId id = t.create_node("orv.button", {}, layout::native_leaf_layout(), {}, true, false, Scope::root());
      t.append_child(parent, id);
      return id;
    };
    if (c.keeps_running) t.set_keep_running(true);
    // From here on last is the window closed last: the main root, or the second window when the
    // main one closes first.
    NodeId last = t.main_root();
    if (c.main_first) {
      auto second = t.open_window(window_spec("Two", 400, 300), true);
      ASSERT_TRUE(second);
      t.close_window(last);
      last = *second;
    }
    // The handle must be read before the close, because native_view(last) is empty afterwards
    // wherever the window goes.
    const NativeHandle last_view = *t.native_view(last);
    NodeId content = add_view(last);
    t.layout_if_dirty();
    t.close_window(last);
    t.layout_if_dirty();
    EXPECT_FALSE(t.contains(content));
    ASSERT_EQ(t.window_roots().size(), 1u);
    EXPECT_EQ(t.main_root(), last) << "the last window keeps its entry";
    EXPECT_EQ(backend_seen.view(last_view).disposed, c.window_goes) << "the native window is closed";
    EXPECT_EQ(t.native_view(last).has_value(), !c.window_goes);
    backend_seen.clear_calls();
    t.set_window_title(last, "x");
    t.raise_window(last);
    EXPECT_EQ(backend_seen.calls().empty(), c.window_goes) << "commands reach only a window shown";
    const PngResult png = t.snapshot_png();
    // error() is read only when there is no PNG, as the && stops at a successful capture.
    EXPECT_EQ(!png && png.error() == "window is gone", c.window_goes) << "a capture of the closed window";
    // Content added later still finds its root and is laid out at its size.
    NodeId later = add_view(last);
    t.layout_if_dirty();
    EXPECT_TRUE(t.contains(later));
    // The entry keeps the size its window was opened with: 400 from the second window's spec, 800
    // from the Tree constructor.
    EXPECT_EQ(t.window_roots()[0].width, c.main_first ? 400 : 800);
  }
}

// A popover shown before the second window opened stands between the two
// entries; it goes with the main window and the second window still leads.
TEST_F(Windows, TheMainWindowClosesWithAPopoverShownBeforeTheNextWindow) {
  NodeId anchor = make("orv.button", true);
  tree->append_child(root, anchor);
  NodeId content = make("orv.stack", true);
  tree->layout_if_dirty();
  ASSERT_TRUE(tree->show_popover(anchor, content));
  auto second = tree->open_window(window_spec("Two", 400, 300), true);
  ASSERT_TRUE(second);
  tree->close_window(root);
  tree->layout_if_dirty();
  EXPECT_FALSE(tree->contains(content));
  // One entry left means that the popover's entry went as well as the main window's.
  ASSERT_EQ(tree->window_roots().size(), 1u);
  EXPECT_EQ(tree->main_root(), *second);
  EXPECT_TRUE(tree->contains(tree->main_root()));
}

TEST_F(Windows, FailedOpenLeavesOnlyTheFreedSlot) {
  // Makes the backend refuse the window; the text must come back unchanged as the error of
  // open_window.
  fake->open_window_failure = "no more windows";
  std::size_t before = tree->node_count();
  auto opened = tree->open_window(window_spec("Two", 400, 300), false);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "no more windows");
  EXPECT_EQ(tree->node_count(), before);
  EXPECT_EQ(tree->window_roots().size(), 1u);
  // The node made for the failed window gave slot 3 back, so the next node takes that slot at
  // version 2, and an id from the failed attempt cannot match it.
  EXPECT_EQ(make("orv.container", false), (NodeId{3, 2})) << "the slot's version moved on";
}

TEST_F(Windows, SizeChangesInvalidateOnlyWhenTheSizeDiffers) {
  tree->layout_if_dirty();
  // Cleared by hand, so that the 1 expected below can come only from the change of size.
  tree->node(root)->needs_measure = 0;
  // The root already has this size, so nothing becomes dirty.
  tree->set_window_size(root, 800, 600);
  EXPECT_FALSE(tree->layout_dirty());
  tree->set_window_content_size(root, 1024, 768);
  EXPECT_TRUE(tree->layout_dirty());
  EXPECT_EQ(tree->node(root)->needs_measure, 1);
  EXPECT_EQ(tree->window_roots()[0].width, 1024);
}

TEST_F(Windows, AddingAndRemovingRootEntriesIsIdempotent) {
  NodeId extra = make("orv.container", true);
  tree->add_window_root(extra, 10, 10);
  tree->add_window_root(extra, 20, 20);
  ASSERT_EQ(tree->window_roots().size(), 2u);
  // The second add is ignored as a whole: the width stays 10 and does not become 20.
  EXPECT_EQ(tree->window_roots()[1].width, 10);
  tree->remove_window_root(extra);
  // Removing a root that has no entry does nothing.
  tree->remove_window_root(extra);
  EXPECT_EQ(tree->window_roots().size(), 1u);
  EXPECT_TRUE(tree->contains(extra)) << "only the entry goes";
}

TEST_F(Windows, WindowCommandsNeedALiveRootWithAView) {
  NodeId viewless = make("orv.container", false);
  fake->clear_calls();
  tree->raise_window(viewless);
  tree->set_window_title(viewless, "x");
  // Both commands are dropped without an error, since the node has no native view to send them to.
  EXPECT_TRUE(fake->calls().empty());
  tree->set_window_title(root, "Main");
  EXPECT_EQ(fake->calls().back(), fmt::format("set_window_title({}, \"Main\")", root_view));
  // No node has this id, so the view is refused.
  EXPECT_FALSE(tree->adopt_native_view(NodeId{7, 7}, 99, 1, 1));
}

TEST_F(Windows, LifecyclePhasesAndForwardedAnswers) {
  for (std::uint8_t phase : {0, 7, 8}) EXPECT_TRUE(tree->lifecycle_supported(phase));
  // Phases 1 to 3 are left unchecked here.
  for (std::uint8_t phase : {4, 5, 6}) EXPECT_FALSE(tree->lifecycle_supported(phase));
  EXPECT_EQ(tree->capability(Cap::ImageDecode), Support::Supported);
  EXPECT_EQ(tree->capability(Cap::CanvasBitmap), Support::Supported);
  EXPECT_EQ(tree->capability(Cap::CanvasPdf), Support::Unsupported);
  EXPECT_EQ(tree->capability(Cap::Cursor), Support::Noted);
  EXPECT_EQ(tree->capability(Cap::NavLargeTitle), Support::Unsupported);
  // Set after the tree was built, so the answer must follow the backend's present state.
  fake->dark_mode = true;
  EXPECT_TRUE(tree->is_dark_mode());
  EXPECT_EQ(tree->export_formats(), (std::vector<std::uint8_t>{0}));
  bool called = false;
  // called becomes true only if the callback runs and its handle is empty, so one check covers
  // both.
  tree->with_native_none([&](std::optional<NativeHandle> h) { called = !h; });
  EXPECT_TRUE(called);
}

}  // namespace
}  // namespace orv_core::tree
