// Posting, delayed posts, frames and quitting, as callers of the C
// interface see them on one thread.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "orv/reactive/timer.hpp"
#include "orv/spec/monotonic_clock.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> events;
void note(void* data) { events.push_back(static_cast<const char*>(data)); }
void note_frame(uint64_t ctx, double) { events.push_back("frame " + std::to_string(ctx)); }
void quit_from_post(void*) { orv_xaml_post_quit(); }
void note_renewed_frame(uint64_t ctx, double) { events.push_back("renewed frame " + std::to_string(ctx)); }
// Renews the request of context 2 as a callback of the same frame.
void renew_other_frame(uint64_t ctx, double) {
  note_frame(ctx, 0);
  orv_xaml_cancel_frame(2);
  orv_xaml_request_frame(2, note_renewed_frame);
}

class Loop : public ShimTest {
 protected:
  void SetUp() override {
    ShimTest::SetUp();
    events.clear();
  }
};

TEST_F(Loop, WorkQueuedBeforeQuitStillRuns) {
  OrvHostWindow* window = open_main();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(orv_xaml_post(note, (void*)"a"), 1);
  EXPECT_EQ(orv_xaml_post(quit_from_post, nullptr), 1);
  EXPECT_EQ(orv_xaml_post(note, (void*)"b"), 1);
  orv_xaml_run(window);
  // The quit was posted from a posted item: "b" was queued before it.
  EXPECT_THAT(events, ElementsAre("a", "b"));
}

TEST_F(Loop, DelayedPostsRunAtTheirDeadlineInDeadlineOrder) {
  open_main();
  orv_xaml_post_delayed(30, note, (void*)"30 ms");
  orv_xaml_post_delayed(10, note, (void*)"10 ms");
  orv_xaml_post_delayed(0, note, (void*)"0 ms");
  settle(9);
  EXPECT_THAT(events, ElementsAre("0 ms"));
  settle(1);
  EXPECT_THAT(events, ElementsAre("0 ms", "10 ms"));
  settle(30);
  EXPECT_THAT(events, ElementsAre("0 ms", "10 ms", "30 ms"));
}

// The framework's timers keep deadlines of their own, which the loop's
// delayed posts only call up: on the virtual clock they are read on it,
// carried on from the steady clock, so a timer set before the loop was made
// keeps its place among those set after time jumped.
TEST_F(Loop, TheFrameworksTimersReadTheLoopsVirtualClockWhileTheLoopLives) {
  std::vector<std::string> ran;
  using orv_reactive::set_timeout;
  const orv_reactive::TimerHandle before = set_timeout(300, [&] { ran.push_back("300 before the loop"); });
  open_main();
  settle(500);
  const orv_reactive::TimerHandle after = set_timeout(100, [&] { ran.push_back("100 at 500"); });
  before();
  EXPECT_THAT(ran, ElementsAre("300 before the loop")) << "the other is due 600 ms into the loop";
  after();
  EXPECT_THAT(ran, ElementsAre("300 before the loop", "100 at 500"));
  // The loop gone, its clock is no longer read.
  reset();
  const orv_reactive::TimerHandle later = set_timeout(0, [&] { ran.push_back("0 after the loop"); });
  EXPECT_LE(later.deadline(), orv_reactive::TimerClock::now());
  later();
}

// Gestures and animations time themselves on the monotonic clock against
// the loop's delays and frames: on the virtual clock it moves by the loop's
// jumps alone, and once the loop goes it carries on from there.
TEST_F(Loop, TheMonotonicClockMovesWithTheLoopsVirtualClockWhileTheLoopLives) {
  open_main();
  const double start = orv_spec::monotonic_seconds();
  settle(500);
  const double later = orv_spec::monotonic_seconds();
  EXPECT_NEAR(later - start, 0.5, 1e-6);
  reset();
  EXPECT_GE(orv_spec::monotonic_seconds(), later);
}

// The end of the loop flushes nothing: a delayed post still waiting then
// belongs to the shim until the next run of the loop, which runs it.
TEST_F(Loop, ADelayedPostWaitingAtQuitRunsInTheNextRun) {
  OrvHostWindow* window = open_main();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(orv_xaml_post_delayed(50, note, (void*)"later"), 1);
  EXPECT_EQ(orv_xaml_post(quit_from_post, nullptr), 1);
  orv_xaml_run(window);
  EXPECT_THAT(events, IsEmpty());
  EXPECT_EQ(orv_xaml_post_delayed(100, quit_from_post, nullptr), 1);
  orv_xaml_run(window);
  EXPECT_THAT(events, ElementsAre("later"));
}

TEST_F(Loop, PostsAfterTheMainWindowWentCanNeverRun) {
  open_main();
  orv_xaml_destroy_main_window();
  EXPECT_EQ(orv_xaml_post(note, (void*)"late"), 0);
  EXPECT_EQ(orv_xaml_post_delayed(5, note, (void*)"late"), 0);
  EXPECT_EQ(orv_xaml_post(nullptr, nullptr), 0);
}

TEST_F(Loop, FrameRequestsOfOneContextCoalesceAndCancel) {
  open_main();
  orv_xaml_request_frame(1, note_frame);
  orv_xaml_request_frame(1, note_frame);
  orv_xaml_request_frame(2, note_frame);
  orv_xaml_cancel_frame(2);
  orv_xaml_cancel_frame(3);  // nothing pending: nothing happens
  settle(20);
  EXPECT_THAT(events, ElementsAre("frame 1"));
  // Served requests are gone; a new one waits for the next frame.
  orv_xaml_request_frame(1, note_frame);
  settle(20);
  EXPECT_THAT(events, ElementsAre("frame 1", "frame 1"));
}

// A request cancelled by an earlier callback of the frame it waited for is
// not answered; the request that replaced it is, on a later frame.
TEST_F(Loop, ARequestCancelledDuringItsFrameIsNeverAnswered) {
  open_main();
  orv_xaml_request_frame(1, renew_other_frame);
  orv_xaml_request_frame(2, note_frame);
  settle(17);
  EXPECT_THAT(events, ElementsAre("frame 1"));
  settle(17);
  EXPECT_THAT(events, ElementsAre("frame 1", "renewed frame 2"));
  settle(50);
  EXPECT_THAT(events, ElementsAre("frame 1", "renewed frame 2"));
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
