/*
 * Checks how a window's size becomes a size class and where its safe area comes from. Measured
 * values, pinned values, adjustments and the environment are set in turn, and the tests read back
 * which one wins. The tests run their bodies on fresh threads, most with an installed tree, so
 * that nothing set by one case reaches the next.
 */
#include "orv/core/ambient/window_ambient.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "orv/reactive/effect.hpp"
#include "orv/testing/scoped_env.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::ambient {
namespace {

using orv_core::testing::InstalledTree;
using orv_core::testing::on_fresh_thread;

// Widths change class at 600, 840, 1200 and 1600, heights at 480 and 900. The rows sit on a
// threshold or just below it, and zero, negative and NaN sizes fall into the smallest class.
TEST(SizeClass, EachThresholdBeginsTheLargerClass) {
  struct Case {
    double width, height;
    WidthClass w;
    HeightClass h;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {599.9, 479.9, WidthClass::Compact, HeightClass::Compact},
      {600, 480, WidthClass::Medium, HeightClass::Medium},
      {839.9, 899.9, WidthClass::Medium, HeightClass::Medium},
      {840, 900, WidthClass::Expanded, HeightClass::Expanded},
      {1199.9, 5000, WidthClass::Expanded, HeightClass::Expanded},
      {1200, 0, WidthClass::Large, HeightClass::Compact},
      {1599.9, -1, WidthClass::Large, HeightClass::Compact},
      {1600, 480, WidthClass::ExtraLarge, HeightClass::Medium},
      {nan, nan, WidthClass::Compact, HeightClass::Compact},
  };
  on_fresh_thread([&] {
    InstalledTree t;
    for (const Case& c : cases)
      EXPECT_EQ(compute_size_class(t.root, c.width, c.height), (SizeClass{c.w, c.h}))
          << c.width << "x" << c.height;
  });
}

TEST(SizeClass, AdjustmentsApplyToTheirExactSizeAndWindow) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId other = NodeId::from_word(77);
    // Both entries add 40 to the height. The first names no window and is expected to apply to the
    // main root, not to `other`.
    size_class_adjustments() = {{800, 450, std::nullopt, 40}, {800, 460, other, 40}};
    EXPECT_EQ(compute_size_class(t.root, 800, 450).height, HeightClass::Medium);   // 490
    // Half a unit off the entry's height, so nothing is added; with the 40 it would have been
    // Medium.
    EXPECT_EQ(compute_size_class(t.root, 800, 450.5).height, HeightClass::Compact);
    EXPECT_EQ(compute_size_class(other, 800, 450).height, HeightClass::Compact);   // not its entry
    // 460 + 40 = 500, past the threshold of 480.
    EXPECT_EQ(compute_size_class(other, 800, 460).height, HeightClass::Medium);
    forget_window_ambient(other);
    // Only the entry that named `other` is gone.
    EXPECT_EQ(size_class_adjustments().size(), 1u);
  });
}

TEST(SizeClass, MeasuredClassReachesReadersOnlyOnChangeAndNotWhilePinned) {
  on_fresh_thread([] {
    InstalledTree t;
    EXPECT_EQ(current_size_class(), std::nullopt);  // nothing measured yet
    int runs = 0;
    orv_reactive::Effect::create([&] {
      window_size_class(t.root);
      ++runs;
    });
    const SizeClass compact{WidthClass::Compact, HeightClass::Medium};
    const SizeClass large{WidthClass::Large, HeightClass::Medium};
    auto drain = [] { orv_reactive::Runtime::current().drain(); };
    set_window_size_class(t.root, compact);
    drain();
    set_window_size_class(t.root, compact);  // same class: readers stay quiet
    drain();
    // One run when the effect was created and one for the first measurement; the repeated one adds
    // none.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(current_size_class(), compact);

    pin_size_class(large);
    // Arrives while pinned: readers keep seeing the pinned class, and the measured one shows again
    // after the unpin.
    set_window_size_class(t.root, compact);
    EXPECT_EQ(window_size_class_untracked(t.root), large);
    unpin_size_class();
    EXPECT_EQ(window_size_class_untracked(t.root), compact);
  });
}

// With no measured class to go back to, the pinned one stays instead of the value becoming empty.
TEST(SizeClass, UnpinWithNothingMeasuredKeepsThePinnedClass) {
  on_fresh_thread([] {
    InstalledTree t;
    const SizeClass pinned{WidthClass::Medium, HeightClass::Expanded};
    pin_size_class(pinned);
    unpin_size_class();
    EXPECT_EQ(window_size_class_untracked(t.root), pinned);
  });
}

// The one case without an InstalledTree: asking this early gives an empty answer.
TEST(SizeClass, NothingBeforeTheTreeIsInstalled) {
  on_fresh_thread([] { EXPECT_EQ(current_size_class(), std::nullopt); });
}

TEST(SafeArea, EnvironmentTopUnlessTheBackendReportedFirst) {
  struct Case {
    const char* env;
    double top;
  };
  // The whole text must be a finite number that is not negative; a leading plus is accepted.
  // Anything else, such as "24px", counts as 0.
  for (const Case c : {Case{"24", 24}, Case{"+8.5", 8.5}, Case{"-3", 0}, Case{"inf", 0},
                       Case{"nan", 0}, Case{"24px", 0}, Case{"", 0}}) {
    orv::testing::ScopedEnv env;
    env.set("ORV_SAFE_AREA_TOP", c.env);
    // The variable is set before the thread starts, and each value gets a thread of its own.
    on_fresh_thread([&] {
      InstalledTree t;
      EXPECT_EQ(window_safe_area(t.root), (SafeAreaInsets{c.top, 0, 0, 0})) << c.env;
    });
  }
  orv::testing::ScopedEnv env;
  env.set("ORV_SAFE_AREA_TOP", "24");
  on_fresh_thread([] {
    InstalledTree t;
    // A value reported before any window has asked: the first window to read gets 30, and the next
    // one falls back to the environment's 24.
    set_pending_safe_area({30, 0, 0, 0});
    EXPECT_EQ(window_safe_area(t.root).top, 30);
    EXPECT_EQ(window_safe_area(NodeId::from_word(5)).top, 24);  // taken once
    // A later report replaces the inset the main window took before.
    set_main_safe_area({12, 0, 0, 0});
    EXPECT_EQ(current_safe_area().top, 12);
    EXPECT_EQ(window_chrome_metrics(t.root), std::nullopt);
  });
}

}  // namespace
}  // namespace orv_core::ambient
