/*
 * Feeds presses, taps, pans and timers straight into the recognisers and checks which outputs come
 * back, and in what order. One GestureRecord carries the state from call to call: settings such as
 * `long_press` or `axis` are switched on in it first, and each call then updates it and fills a
 * list of outputs. No clock runs: times are plain numbers in seconds, and a timer fires when a
 * test hands back the id that an earlier output carried.
 */
#include "orv/core/gesture/recognizers.hpp"

#include <gtest/gtest.h>

namespace orv_core::gesture {
namespace {

using Kind = GestureOutput::Kind;

// The kinds of what a recogniser produced, markers included, in order.
std::vector<Kind> kinds(const GestureOutputs& out) {
  std::vector<Kind> result;
  for (const GestureOutput& o : out) result.push_back(o.kind);
  return result;
}

// Every helper returns the outputs of its own call alone, while `record` keeps what the calls
// before it left behind. GoogleTest builds a new fixture for each test, so a test starts from a
// default record; tests that loop over cases have to reset it themselves.
class Recognizers : public ::testing::Test {
 protected:
  GestureOutputs press(bool down, double now, Point at = {}) {
    GestureOutputs out;
    recognize_press(record, down, at, now, out);
    return out;
  }
  GestureOutputs tap(double now, Point at = {}) {
    GestureOutputs out;
    recognize_tap(record, at, now, out);
    return out;
  }
  // Phase 0 begins a pan, 1 moves it and 2 ends it. The position is derived from the translation,
  // so {11, 0} lies at {111, 100} and the two cannot disagree. With `now` left out, all phases
  // share time 1.
  GestureOutputs pan(std::uint8_t phase, Point translation, double now = 1) {
    GestureOutputs out;
    recognize_pan(record, phase, {100 + translation.x, 100 + translation.y}, translation, now,
                  out);
    return out;
  }
  GestureOutputs timer(TimerKind kind, std::uint64_t id) {
    GestureOutputs out;
    on_gesture_timer(record, kind, id, out);
    return out;
  }
  GestureRecord record;
};

// A nonzero `long_press_id` means a timer is armed. The release sets it back to 0, so a timer that
// still arrives later matches nothing.
TEST_F(Recognizers, PressDownAndUpArmsAndDisarmsTheLongPress) {
  record.long_press = true;
  EXPECT_EQ(kinds(press(true, 1)), (std::vector{Kind::press, Kind::long_press_timer}));
  EXPECT_NE(record.long_press_id, 0u);
  const GestureOutputs up = press(false, 1.1);
  ASSERT_EQ(kinds(up), std::vector{Kind::press});
  EXPECT_FALSE(up[0].pressed);
  EXPECT_EQ(record.long_press_id, 0u);
}

// The default record is not pressed, so there is no press to end and listeners see no stray
// release.
TEST_F(Recognizers, ReleaseWithoutPressProducesNothing) {
  EXPECT_TRUE(press(false, 1).empty());
}

TEST_F(Recognizers, LongPressFiresOnlyWhileDownAndUnmoved) {
  record.long_press = true;
  // The timer sits at index 1 because the press itself is reported first.
  const std::uint64_t id = press(true, 1, {7, 8})[1].timer_id;
  // A wrong id must also leave the armed timer alone: the next call, with the right id, still
  // fires.
  EXPECT_TRUE(timer(TimerKind::long_press, id + 1).empty()) << "another press's timer";
  const GestureOutputs fired = timer(TimerKind::long_press, id);
  ASSERT_EQ(kinds(fired), std::vector{Kind::long_press});
  // The long press reports where the press went down, since the timer call brings no position of
  // its own.
  EXPECT_EQ(fired[0].position, (Point{7, 8}));

  // The tap that ends a long press is swallowed once; the next one passes.
  press(false, 2);
  EXPECT_TRUE(tap(2.1).empty());
  // Zero means that no tap is being swallowed. The tap at 2.1 used the mark up, so the one at 2.2
  // passes although it follows closely.
  EXPECT_EQ(record.taps_suppressed_until, 0);
  EXPECT_EQ(kinds(tap(2.2)), std::vector{Kind::tap});
}

// The native side swallows the click that ends a mouse long press itself,
// so the next tap it reports may be a new press's, right after: that one is
// the user's and must arrive.
TEST_F(Recognizers, AQuickTapOfANewPressAfterALongPressArrives) {
  record.long_press = true;
  record.tap_listened = true;
  const std::uint64_t id = press(true, 1)[1].timer_id;
  ASSERT_EQ(kinds(timer(TimerKind::long_press, id)), std::vector{Kind::long_press});
  press(false, 2);
  // This press is what lifts the swallowing. Without it the tap at 2.1 would be dropped, as in the
  // test above, where a tap 0.1 s after the release vanishes.
  press(true, 2.05);
  press(false, 2.1);
  EXPECT_EQ(kinds(tap(2.1)), std::vector{Kind::tap});
  // A pan that starts a new press clears the swallowing the same way.
  record = {};
  record.long_press = true;
  // The timer is the first output here because nobody listens for presses; with `press_reports`
  // set, a press would come before the pan.
  const std::uint64_t pan_id = pan(0, {1, 0}, 1).front().timer_id;
  ASSERT_EQ(kinds(timer(TimerKind::long_press, pan_id)), std::vector{Kind::long_press});
  pan(2, {1, 0}, 2);
  pan(0, {1, 0}, 2.05);
  pan(2, {1, 0}, 2.1);
  EXPECT_EQ(kinds(tap(2.1)), std::vector{Kind::tap});
}

TEST_F(Recognizers, LongPressTimerAfterMoveOrReleaseDoesNothing) {
  record.long_press = true;
  std::uint64_t id = pan(0, {1, 0}).front().timer_id;
  // Makes sure that a timer really was armed; otherwise the empty result below would prove
  // nothing.
  ASSERT_NE(id, 0u);
  pan(1, {11, 0});  // past the slop
  EXPECT_TRUE(timer(TimerKind::long_press, id).empty());

  // The second way to disarm: this press never moves, but it is released at 3.2, before its timer
  // arrives.
  id = press(true, 3)[1].timer_id;
  press(false, 3.2);
  EXPECT_TRUE(timer(TimerKind::long_press, id).empty());
}

TEST_F(Recognizers, DoubleTapWithSingleTapListenersWaitsForTheWindow) {
  record.double_tap = record.double_tap_listened = record.tap_listened = true;
  struct Case {
    const char* name;
    double second_time;
    Point second_at;
    bool double_tap;
  };
  // The cases bracket both limits: 0.2 s and 30 units still pair, while 0.4 s at the same spot, or
  // 50 units after only 0.1 s, do not. Each failing case breaks one limit only, so it shows which
  // one rejected the pair.
  const Case cases[] = {
      {"0.2 s and 30 apart", 1.2, {30, 0}, true},
      {"0.4 s apart", 1.4, {0, 0}, false},
      {"50 apart", 1.1, {50, 0}, false},
  };
  for (const Case& c : cases) {
    // Drops the tap still pending from the case before, which could otherwise pair with this
    // case's first tap.
    record = {};
    record.double_tap = record.double_tap_listened = record.tap_listened = true;
    // With a single-tap listener the first tap is held back, and only its timer goes out, because
    // a second tap may still turn it into a double tap.
    EXPECT_EQ(kinds(tap(1)), std::vector{Kind::tap_timer}) << c.name;
    // A second tap that doesn't pair settles the first: the held tap is delivered, and the new one
    // is held in turn with a timer of its own.
    const std::vector<Kind> second = kinds(tap(c.second_time, c.second_at));
    if (c.double_tap)
      EXPECT_EQ(second, std::vector{Kind::double_tap}) << c.name;
    else
      EXPECT_EQ(second, (std::vector{Kind::tap, Kind::tap_timer})) << c.name;
  }
}

// A timer with another id neither delivers the held tap nor discards it. The right id delivers it
// at the place where it was made, {5, 6}.
TEST_F(Recognizers, TapWindowTimerDeliversOnlyTheTapItWasArmedFor) {
  record.double_tap = record.double_tap_listened = record.tap_listened = true;
  const std::uint64_t id = tap(1, {5, 6})[0].timer_id;
  EXPECT_TRUE(timer(TimerKind::tap_window, id + 1).empty());
  const GestureOutputs fired = timer(TimerKind::tap_window, id);
  ASSERT_EQ(kinds(fired), std::vector{Kind::tap});
  EXPECT_EQ(fired[0].position, (Point{5, 6}));
  // The pending tap is gone: the next tap starts a new window.
  EXPECT_EQ(kinds(tap(1.1)), std::vector{Kind::tap_timer});
}

// Nobody listens for single taps, so there is nothing to protect by waiting and no timer is armed.
// The second tap reports the double tap first and then itself. The pair is then used up, so the
// tap at 1.2 stands alone although it is only 0.1 s after the second.
TEST_F(Recognizers, DoubleTapWithoutSingleTapListenerDeliversAtOnce) {
  record.double_tap = record.double_tap_listened = true;
  EXPECT_EQ(kinds(tap(1)), std::vector{Kind::tap});
  EXPECT_EQ(kinds(tap(1.1)), (std::vector{Kind::double_tap, Kind::tap}));
  EXPECT_EQ(kinds(tap(1.2)), std::vector{Kind::tap}) << "a third tap starts over";
}

TEST_F(Recognizers, TapWithoutPressReportsGivesPressListenersBoth) {
  record.press_reports = true;
  // No press came before this tap, so a press and a release are made up for the press listeners,
  // ahead of the tap.
  EXPECT_EQ(kinds(tap(1)), (std::vector{Kind::press, Kind::press, Kind::tap}));
  // The made-up release at 1 counts as the last one. This tap follows it by 0.1 s, so no second
  // pair is made up.
  EXPECT_EQ(kinds(tap(1.1)), std::vector{Kind::tap}) << "within 0.3 s of the last release";
}

// A release the native side answers with no tap (a hold, a press dragged
// off or past the slop, a scripted press and release) leaves no tap to
// wait for: a tap that comes long after it with no press of its own still
// gives press listeners both.
TEST_F(Recognizers, ATapAfterAnUntappedReleaseStillGivesItsPress) {
  record.press_reports = record.double_tap = record.double_tap_listened = true;
  press(true, 1);
  press(false, 1.05);
  // The tap comes 3.95 s after the release at 1.05, far outside the 0.3 s in which a release is
  // taken to belong to the tap.
  EXPECT_EQ(kinds(tap(5)), (std::vector{Kind::press, Kind::press, Kind::tap}));
}

TEST_F(Recognizers, AxisLockedPanDecidesAtThreeUnits) {
  struct Case {
    const char* name;
    DragAxis axis;
    Point begin;
    std::vector<Kind> began;
  };
  // A locked pan waits until it has moved three units, and then the larger component decides. {1,
  // 4} has gone far enough but runs mostly down, so a horizontal lock rejects it and a vertical
  // one begins. {2, 0} is too short to judge. Rejected and undecided pans both give no output
  // here; the steps after the loop and the next test tell them apart.
  const Case cases[] = {
      {"horizontal lock, mostly down: rejected", DragAxis::Horizontal, {1, 4}, {}},
      {"horizontal lock, mostly across: begins", DragAxis::Horizontal, {4, 1}, {Kind::pan}},
      {"vertical lock, mostly down: begins", DragAxis::Vertical, {1, 4}, {Kind::pan}},
      {"free axis begins at once", DragAxis::Free, {0, 0}, {Kind::pan}},
      {"undecided below three", DragAxis::Horizontal, {2, 0}, {}},
  };
  for (const Case& c : cases) {
    record = {};
    record.axis = c.axis;
    EXPECT_EQ(kinds(pan(0, c.begin)), c.began) << c.name;
  }
  record = {};
  record.axis = DragAxis::Horizontal;
  pan(0, {1, 4});
  // By now the pan runs mostly across, 20 against 4, but a rejection holds until the pan is over.
  EXPECT_TRUE(pan(1, {20, 4}).empty()) << "a rejected pan stays silent";
  EXPECT_TRUE(pan(2, {30, 4}).empty());
}

TEST_F(Recognizers, UndecidedPanDecidesLater) {
  record.axis = DragAxis::Horizontal;
  pan(0, {1, 0});
  // Five units across settle the lock, so one call gives two outputs: the begin that was held
  // back, then this move. Listeners thus never see a move without a begin.
  const GestureOutputs moved = pan(1, {5, 1});
  ASSERT_EQ(kinds(moved), (std::vector{Kind::pan, Kind::pan}));
  EXPECT_EQ(moved[0].phase, 0);
  EXPECT_EQ(moved[0].translation, (Point{1, 0})) << "the began pan is the remembered start";
  EXPECT_EQ(moved[1].phase, 1);

  // The pan above was never ended, so the state is set back by hand to let the next one begin
  // afresh.
  record.pan_state = PanState::idle;
  pan(0, {1, 0});
  // Exactly three units are enough, and the end itself may decide: the held begin is sent first,
  // then the end.
  const GestureOutputs ended = pan(2, {3, 0});
  ASSERT_EQ(kinds(ended), (std::vector{Kind::pan, Kind::pan}));
  EXPECT_EQ(ended[0].phase, 0);
  EXPECT_EQ(ended[1].phase, 2);
}

// A pan stands in for the finger that makes it: its begin reports a press, its end the release,
// and every phase reports touches before the pan itself. A move reports no press, since the finger
// is already down.
TEST_F(Recognizers, PanReportsPressAndTouchesToListeners) {
  record.press_reports = record.touch_reports = true;
  EXPECT_EQ(kinds(pan(0, {0, 0})), (std::vector{Kind::press, Kind::touches, Kind::pan}));
  EXPECT_EQ(kinds(pan(1, {4, 0})), (std::vector{Kind::touches, Kind::pan}));
  const GestureOutputs ended = pan(2, {8, 0});
  EXPECT_EQ(kinds(ended), (std::vector{Kind::press, Kind::touches, Kind::pan}));
  EXPECT_FALSE(ended[0].pressed);
  // The touches of an ended pan carry phase 3, although the pan was ended with phase 2.
  EXPECT_EQ(ended[1].phase, 3);
}

}  // namespace
}  // namespace orv_core::gesture
