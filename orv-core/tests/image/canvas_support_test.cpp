/*
 * Checks how the thread's tree is asked whether it can export canvases, and how the answer is
 * packed and cached. `tree_canvas_export_support` puts the question to the installed operations,
 * while `canvas_support_cached` returns what was learned when the tree was installed. Each
 * scenario runs on a fresh thread, so it starts with no tree and no cached answer.
 */
#include "orv/core/image/canvas_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orv/core/image/thread_images.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "support/fresh_thread.hpp"
#include "support/logging_node_ops.hpp"

namespace orv_core::image {
namespace {

using orv_core::testing::InstalledOps;
using orv_core::testing::on_fresh_thread;
using Log = std::vector<std::string>;

// One digit each for bitmap, PDF and PNG export, in that order: "110" means the first two without
// the third.
std::string flags(CanvasSupport s) {
  return std::to_string(s.bitmap) + std::to_string(s.pdf) + std::to_string(s.png_export);
}

TEST(CanvasSupport, PacksTheAnswersAndAsksFormatsOnlyWhenBitmapsAreOffered) {
  struct Case {
    Support bitmap;
    Support pdf;
    std::vector<std::uint8_t> formats;
    std::uint32_t packed;
    Log asked;
  };
  const Log all = {"capability 68", "capability 69", "export_formats"};
  const Log no_formats = {"capability 68", "capability 69"};
  // Bitmap is the lowest byte, PDF the next and PNG the third. `Noted` counts as a yes, so the
  // second case gives 0x000001; its formats lack 0, which leaves the PNG byte clear. The third
  // lists 0 but offers no bitmaps, so the formats aren't even asked for and only the PDF byte is
  // set.
  const std::vector<Case> cases = {
      {Support::Supported, Support::Supported, {1, 0}, 0x010101, all},
      {Support::Noted, Support::Unsupported, {1}, 0x000001, all},
      {Support::Unsupported, Support::Supported, {0}, 0x000100, no_formats},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      InstalledOps installed;
      installed.ops->capabilities = {{Cap::CanvasBitmap, c.bitmap}, {Cap::CanvasPdf, c.pdf}};
      installed.ops->formats = c.formats;
      EXPECT_EQ(shell::tree_canvas_export_support(), c.packed);
      EXPECT_EQ(installed.ops->log, c.asked);
    });
  }
}

TEST(CanvasSupport, TheQuestionNeitherPumpsNorRunsDeferredCalls) {
  on_fresh_thread([] {
    InstalledOps installed;
    bool deferred_ran = false;
    // Runs in the middle of the question and leaves both a deferred call and an event waiting, the
    // work that must not be picked up on the way out.
    installed.ops->during_operation = [&] {
      installed.ops->during_operation = nullptr;
      shell::defer_call([&] { deferred_ran = true; });
      BackendEvent event;
      event.kind = 44;
      shell::queue_backend_event(std::move(event));
      shell::mark_events_pending();
    };
    EXPECT_EQ(shell::tree_canvas_export_support(), 0x000101u);
    EXPECT_FALSE(deferred_ran);
    // The event is still queued, to be handled by a later pump.
    EXPECT_EQ(shell::queued_events(), 1u);
    // While `with_tree` holds the tree the question can't be put, and a special value says so
    // instead of posing as "nothing supported".
    shell::with_tree([](tree::NodeOps&) {
      EXPECT_EQ(shell::tree_canvas_export_support(), kNoCanvasAnswer) << "tree in use";
    });
  });
}

TEST(CanvasSupport, InstallingATreeFillsTheCacheAndLaterCallsAskNothing) {
  on_fresh_thread([] {
    EXPECT_EQ(flags(thread_images()->canvas_support_cached()), "000") << "no tree yet";
    InstalledOps installed;  // the install asked and cleared the log
    // Changed after the install, so a new question would now deny bitmaps; "110" below can only
    // come from the cache. Reading it needs no access to the tree, so it also works inside
    // `with_tree`.
    installed.ops->capabilities = {{Cap::CanvasBitmap, Support::Unsupported}};
    shell::with_tree([](tree::NodeOps&) {
      EXPECT_EQ(flags(thread_images()->canvas_support_cached()), "110") << "tree in use";
    });
    EXPECT_EQ(flags(thread_images()->canvas_support_cached()), "110") << "kept";
    EXPECT_TRUE(installed.ops->log.empty());
  });
}

}  // namespace
}  // namespace orv_core::image
