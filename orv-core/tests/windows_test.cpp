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
  EXPECT_EQ(tree->main_window_content_size(), std::nullopt);
  fake->clear_calls();
  (void)tree->snapshot_window(*second);
  (void)tree->snapshot_png();
  (void)tree->capture_window_png();
  const std::string capture = fmt::format("snapshot_window({})", second_view);
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{capture, capture, capture}));
  tree->close_window(*second);
  EXPECT_EQ(tree->main_root(), *second) << "the last window keeps its entry";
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
  ASSERT_EQ(tree->window_roots().size(), 1u);
  EXPECT_EQ(tree->main_root(), *second);
  EXPECT_TRUE(tree->contains(tree->main_root()));
}

TEST_F(Windows, FailedOpenLeavesOnlyTheFreedSlot) {
  fake->open_window_failure = "no more windows";
  std::size_t before = tree->node_count();
  auto opened = tree->open_window(window_spec("Two", 400, 300), false);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "no more windows");
  EXPECT_EQ(tree->node_count(), before);
  EXPECT_EQ(tree->window_roots().size(), 1u);
  EXPECT_EQ(make("orv.container", false), (NodeId{3, 2})) << "the slot's version moved on";
}

TEST_F(Windows, SizeChangesInvalidateOnlyWhenTheSizeDiffers) {
  tree->layout_if_dirty();
  tree->node(root)->needs_measure = 0;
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
  EXPECT_EQ(tree->window_roots()[1].width, 10);
  tree->remove_window_root(extra);
  tree->remove_window_root(extra);
  EXPECT_EQ(tree->window_roots().size(), 1u);
  EXPECT_TRUE(tree->contains(extra)) << "only the entry goes";
}

TEST_F(Windows, WindowCommandsNeedALiveRootWithAView) {
  NodeId viewless = make("orv.container", false);
  fake->clear_calls();
  tree->raise_window(viewless);
  tree->set_window_title(viewless, "x");
  EXPECT_TRUE(fake->calls().empty());
  tree->set_window_title(root, "Main");
  EXPECT_EQ(fake->calls().back(), fmt::format("set_window_title({}, \"Main\")", root_view));
  EXPECT_FALSE(tree->adopt_native_view(NodeId{7, 7}, 99, 1, 1));
}

TEST_F(Windows, LifecyclePhasesAndForwardedAnswers) {
  for (std::uint8_t phase : {0, 7, 8}) EXPECT_TRUE(tree->lifecycle_supported(phase));
  for (std::uint8_t phase : {4, 5, 6}) EXPECT_FALSE(tree->lifecycle_supported(phase));
  EXPECT_EQ(tree->capability(Cap::ImageDecode), Support::Supported);
  EXPECT_EQ(tree->capability(Cap::CanvasBitmap), Support::Supported);
  EXPECT_EQ(tree->capability(Cap::CanvasPdf), Support::Unsupported);
  EXPECT_EQ(tree->capability(Cap::Cursor), Support::Noted);
  EXPECT_EQ(tree->capability(Cap::NavLargeTitle), Support::Unsupported);
  fake->dark_mode = true;
  EXPECT_TRUE(tree->is_dark_mode());
  EXPECT_EQ(tree->export_formats(), (std::vector<std::uint8_t>{0}));
  bool called = false;
  tree->with_native_none([&](std::optional<NativeHandle> h) { called = !h; });
  EXPECT_TRUE(called);
}

}  // namespace
}  // namespace orv_core::tree
