// The recognisers under random input, kept in step with a plain model of
// the rules: a few nodes, each listening for a random set of gestures and
// an allowed pan axis, get presses and releases, taps and pans in any
// order (a release or a pan end with nothing begun, a pan change with no
// began, a second press while down), expired timers of markers they armed
// (late, repeated or replaced), timers nobody armed, gestures enabled half
// way, and removal with their record. After every step the events and
// markers are the model's, and so is the record's bookkeeping.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/core/gesture/gesture_state.hpp"
#include "orv/core/gesture/recognizers.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_core::gesture {
namespace {

using Kind = GestureOutput::Kind;

// One node's gesture record as the rules describe it, and the rules.
struct ModelRecord {
  bool tap = false, long_press = false, double_tap = false, press_reports = false, touches = false;
  int axis = 2;  // 0 horizontal, 1 vertical, 2 any

  // moved marks a touch that has slipped too far for a long press; it bars the timer from firing
  // until a new press or pan begin resets it.
  bool down = false, moved = false, long_press_fired = false;
  Point down_position;
  // An id of 0 means no long press is armed. The counter also numbers tap timers, so ids start at
  // 1 and do not repeat within a node.
  std::uint64_t long_press_id = 0, counter = 0;
  double last_release = 0, suppressed_until = 0;
  // With both taps and double taps enabled, a first tap is held here unreported until a second tap
  // or its timer settles what it was.
  bool pending = false;
  Point pending_position;
  double pending_time = 0;
  std::uint64_t pending_id = 0;
  // With double taps but not taps enabled, the first tap has already been reported; it is kept
  // just to pair with the next one.
  bool last_tap = false;
  Point last_tap_position;
  double last_tap_time = 0;
  int pan_state = 0;  // 0 idle, 1 undecided, 2 active, 3 rejected
  // Where an undecided pan began, kept so that its begin event can be sent late with the original
  // values.
  Point start_position, start_translation;

  GestureOutputs out;

  void emit(Kind kind, Point p) { out.push_back({.kind = kind, .position = p}); }
  void emit_press(Point p, bool pressed) { out.push_back({.kind = Kind::press, .position = p, .pressed = pressed}); }
  void emit_pan(Point p, Point t, std::uint8_t phase) {
    out.push_back({.kind = Kind::pan, .position = p, .translation = t, .phase = phase});
  }
  void emit_touch(Point p, std::uint8_t phase) { out.push_back({.kind = Kind::touches, .position = p, .phase = phase}); }
  void arm_long_press() {
    long_press_id = ++counter;
    out.push_back({.kind = Kind::long_press_timer, .timer_id = long_press_id});
  }
  // A new press is a new touch: the tap that would end an earlier long
  // press can no longer arrive, so nothing is swallowed for it.
  void start_touch(Point at) {
    down = true;
    down_position = at;
    long_press_fired = false;
    suppressed_until = 0;
  }
  // Ending a touch disarms its long press. If that had fired, taps are swallowed for 0.3 s: after
  // a release at 2.0, one at 2.2 is dropped and one at 2.5 counts.
  void end_touch(double now) {
    down = false;
    long_press_id = 0;
    last_release = now;
    if (long_press_fired) suppressed_until = now + 0.3;
  }
  // Meant for axis 0 or 1; callers deal with axis 2 first. A tie fits both axes, so (3, 3) passes
  // as horizontal and as vertical.
  bool along(Point t) const {
    return axis == 1 ? std::abs(t.y) >= std::abs(t.x) : std::abs(t.y) <= std::abs(t.x);
  }

  void press(bool pressed, Point at, double now) {
    if (pressed) {
      start_touch(at);
      moved = false;
      emit_press(at, true);
      if (long_press) arm_long_press();
      return;
    }
    // A release counts only while down, so one that follows a pan end, or that has no press,
    // changes nothing.
    if (!down) return;
    end_touch(now);
    emit_press(at, false);
  }

  void tap_at(Point at, double now) {
    // One swallowed tap uses up the suppression, so a second tap inside the same 0.3 s is
    // recognised.
    if (now < suppressed_until) {
      suppressed_until = 0;
      return;
    }
    // A tap that arrived without a press still owes press listeners a press and a release. A
    // release within the last 0.3 s means they have had theirs, and setting last_release keeps a
    // quick second tap from adding another pair.
    if (press_reports && !down && now - last_release > 0.3) {
      emit_press(at, true);
      emit_press(at, false);
      last_release = now;
    }
    // Both limits are inclusive: taps 40 apart still pair, while an offset of (30, 30), about
    // 42.4, does not.
    auto second = [&](Point first, double when) {
      return now - when <= 0.3 && std::hypot(first.x - at.x, first.y - at.y) <= 40;
    };
    if (!double_tap) {
      emit(Kind::tap, at);
    } else if (tap) {
      const bool had = pending;
      // Cleared before the test, so a completed double tap leaves nothing pending and a third tap
      // starts a new pair.
      pending = false;
      if (had && second(pending_position, pending_time)) {
        emit(Kind::double_tap, at);
        return;
      }
      // The held tap was too early or too far away to pair, so it is reported as a single tap
      // before the new one takes its place.
      if (had) emit(Kind::tap, pending_position);
      pending = true;
      pending_position = at;
      pending_time = now;
      // The new id makes the replaced tap's timer stale: when that expires, it matches nothing.
      pending_id = ++counter;
      out.push_back({.kind = Kind::tap_timer, .timer_id = pending_id});
    } else {
      const bool had = last_tap;
      // Three quick taps in one place give a tap, then a double tap with a tap, then a tap: the
      // finished pair is forgotten.
      last_tap = false;
      if (had && second(last_tap_position, last_tap_time)) {
        emit(Kind::double_tap, at);
        emit(Kind::tap, at);
      } else {
        last_tap = true;
        last_tap_position = at;
        last_tap_time = now;
        emit(Kind::tap, at);
      }
    }
  }

  void pan(std::uint8_t phase, Point at, Point t, double now) {
    const double d = std::hypot(t.x, t.y);
    // For these nodes the pan also does the work of the press and release, since it may come
    // without either.
    const bool holds = press_reports || long_press;
    if (phase == 0) {
      if (holds) {
        // Subtracting the translation gives the point first touched: at (53, 64) moved by (3, 4)
        // started at (50, 60). That distance is exactly 5, so it is not yet a move and a long
        // press can still be armed.
        start_touch({at.x - t.x, at.y - t.y});
        moved = d > 5;
        if (press_reports) emit_press(down_position, true);
        if (d <= 5 && long_press) arm_long_press();
      }
      if (touches) emit_touch(at, 0);
      if (axis != 2) {
        // Too short to tell the direction, so the begin event is withheld. A pan of (2, 1) is
        // about 2.24 long and waits; (3, 0) is decided at once.
        if (d < 3) {
          pan_state = 1;
          start_position = at;
          start_translation = t;
          return;
        }
        if (!along(t)) {
          pan_state = 3;
          return;
        }
        pan_state = 2;
      }
      emit_pan(at, t, 0);
      return;
    }
    if (phase == 1) {
      // Once a pan is under way the slop is 10, not the 5 used at its begin; passing it disarms
      // the long press.
      if (d > 10 && !moved && holds) {
        moved = true;
        long_press_id = 0;
      }
      if (touches) emit_touch(at, 1);
      // With any axis allowed, pan_state is not consulted, so a change without a begin is still
      // passed on.
      if (axis == 2 || pan_state == 2) {
        emit_pan(at, t, 1);
      } else if (pan_state == 1 && d >= 3) {
        // The axis is decided once per pan. On a horizontal node (4, 1) makes it active and sends
        // the withheld begin before this change; (1, 4) rejects it, and later changes stay silent.
        pan_state = along(t) ? 2 : 3;
        if (pan_state == 2) {
          emit_pan(start_position, start_translation, 0);
          emit_pan(at, t, 1);
        }
      }
      return;
    }
    // Phases other than 0 and 1 end the pan. Without a touch down there is nothing to release, and
    // last_release must stay as it was.
    if (holds && down) {
      end_touch(now);
      if (press_reports) emit_press(at, false);
    }
    if (touches) emit_touch(at, 3);
    if (axis == 2) {
      emit_pan(at, t, phase);
      return;
    }
    const int state = pan_state;
    // Reset whatever the outcome, so a rejected pan does not silence the next one.
    pan_state = 0;
    if (state == 2) {
      emit_pan(at, t, phase);
    } else if (state == 1 && d >= 3 && along(t)) {
      // The pan ended before any change settled its axis, but its full translation does, so it is
      // reported as a begin followed directly by the end.
      emit_pan(start_position, start_translation, 0);
      emit_pan(at, t, phase);
    }
  }

  void timer(TimerKind kind, std::uint64_t id) {
    if (kind == TimerKind::tap_window) {
      // The id must match as well: a timer of a tap since replaced must not report the newer one
      // early.
      if (pending && pending_id == id) {
        pending = false;
        emit(Kind::tap, pending_position);
      }
      return;
    }
    // The test for 0 matters because a disarmed marker is 0 too, and the random input includes
    // timers with id 0.
    if (id != 0 && id == long_press_id && !moved && down) {
      long_press_id = 0;
      // Remembered until the next touch starts, so that end_touch can swallow the tap that follows
      // the release.
      long_press_fired = true;
      emit(Kind::long_press, down_position);
    }
  }
};

// Turns outputs into text so that one comparison covers kind, order and every printed field, and a
// mismatch shows both lists. The default format for doubles round-trips, so unequal values do not
// look alike.
std::string describe(const GestureOutputs& outputs) {
  std::string text;
  for (const GestureOutput& o : outputs)
    text += fmt::format("[kind {} at ({}, {}) by ({}, {}) pressed {} phase {} timer {}] ", int(o.kind),
                        o.position.x, o.position.y, o.translation.x, o.translation.y, o.pressed,
                        int(o.phase), o.timer_id);
  return text;
}

constexpr std::uint64_t kNodes = 3;

// Feeds each random event to both the real recognisers and the model, then compares what they
// emitted and what they remember. Timers that were emitted are collected and fired in later steps.
class RecognizerModel {
 public:
  explicit RecognizerModel(std::uint64_t seed) : random_(seed) {
    for (std::uint64_t& node : nodes_) node = fresh();
  }

  void run(int steps) {
    // Stops at the first failure, because once the two sides have diverged further mismatches say
    // nothing new.
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      std::string what;
      const auto [node, outputs] = step(what);
      // Checked with contains first, since indexing would bring a removed node's model back; such
      // a node is expected to emit nothing.
      GestureOutputs& expected = models_.contains(node) ? models_[node].out : none_;
      ASSERT_EQ(describe(outputs), describe(expected)) << what << " at step " << i;
      for (const GestureOutput& o : outputs)
        if (o.is_timer()) armed_.push_back({node, o.kind, o.timer_id});
      expected.clear();
      check(node, what, i);
    }
  }

 private:
  struct Armed {
    std::uint64_t node;
    Kind kind;
    std::uint64_t id;
  };

  // Taking the remainder of the standard engine's output, rather than using a library
  // distribution, lets a seed give the same choices with any standard library. n must not be 0.
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int in) { return pick(std::size_t(in)) == 0; }

  // A node built anew, with a word of its own, listening for some gestures.
  std::uint64_t fresh() {
    // Words are not reused, so a late timer of a removed node cannot reach the node that took its
    // slot.
    const std::uint64_t node = next_node_++;
    models_[node] = ModelRecord{};
    const GestureKind kinds[] = {GestureKind::Tap, GestureKind::LongPress, GestureKind::DoubleTap,
                                 GestureKind::Press, GestureKind::Touches, GestureKind::Drag};
    for (GestureKind kind : kinds)
      if (chance(2)) enable(node, kind);
    const int axis = int(pick(3));
    // The model's axis number is cast directly, so the DragAxis values must keep the order 0
    // horizontal, 1 vertical, 2 free.
    state_.set_gesture_drag_axis(node, DragAxis(axis));
    models_[node].axis = axis;
    return node;
  }

  void enable(std::uint64_t node, GestureKind kind) {
    state_.configure_gesture(node, kind);
    ModelRecord& m = models_[node];
    switch (kind) {
      case GestureKind::Tap: m.tap = true; break;
      case GestureKind::LongPress: m.long_press = true; break;
      case GestureKind::DoubleTap: m.double_tap = true; break;
      case GestureKind::Press: m.press_reports = true; break;
      case GestureKind::Touches: m.touches = true; break;
      // Drag has no flag in the model: enabling it must not change any output.
      default: break;
    }
  }

  // Coordinates around the thresholds: 3 to decide an axis, 5 and 10 of
  // slop, 40 between the taps of a double tap.
  double coordinate() {
    const double values[] = {0, 1, 2, 2.5, 3, 4, 5, 7, 10.5, 12, 30, 45};
    return (chance(2) ? -1 : 1) * values[pick(std::size(values))];
  }
  // Braces evaluate left to right, so x is drawn before y and a seed repeats the same points.
  Point point() { return {coordinate(), coordinate()}; }

  // Mostly forward in small steps around the 0.3 s window, at times not at all.
  void advance() {
    // A step of 0 gives two events the same time; time does not run backwards.
    const double steps[] = {0, 0.05, 0.1, 0.2, 0.25, 0.3, 0.35, 0.5, 1};
    now_ += steps[pick(std::size(steps))];
  }

  std::pair<std::uint64_t, GestureOutputs> step(std::string& what) {
    // A reference, so that removal can put a new node in the same slot.
    std::uint64_t& slot = nodes_[pick(kNodes)];
    const std::uint64_t node = slot;
    ModelRecord& m = models_[node];
    GestureOutputs out;
    advance();
    // Pans take four of the twelve draws, since a whole pan needs several events; presses, taps
    // and timers get two each, enabling and removal one.
    switch (pick(12)) {
      case 0:
      case 1: {
        const bool pressed = chance(2);
        const Point at = point();
        what = fmt::format("press {} at ({}, {}) on {} at {}", pressed, at.x, at.y, node, now_);
        recognize_press(state_.entry(node), pressed, at, now_, out);
        m.press(pressed, at, now_);
        break;
      }
      case 2:
      case 3: {
        // A tap near the node's last one now and then, so double taps happen.
        const Point at = chance(2) ? m.pending_position : point();
        what = fmt::format("tap at ({}, {}) on {} at {}", at.x, at.y, node, now_);
        recognize_tap(state_.entry(node), at, now_, out);
        m.tap_at(at, now_);
        break;
      }
      case 4:
      case 5:
      case 6:
      case 7: {
        const std::uint8_t phases[] = {0, 1, 1, 2, 3};
        const std::uint8_t phase = phases[pick(std::size(phases))];
        const Point t = point();
        // Each pan is placed as if its finger went down at (50, 60), whatever its translation.
        const Point at = {50 + t.x, 60 + t.y};
        what = fmt::format("pan phase {} by ({}, {}) on {} at {}", int(phase), t.x, t.y, node, now_);
        recognize_pan(state_.entry(node), phase, at, t, now_, out);
        m.pan(phase, at, t, now_);
        break;
      }
      case 8:
      case 9: {
        // An armed timer expires, or one that was never armed.
        TimerKind kind = chance(2) ? TimerKind::long_press : TimerKind::tap_window;
        // Ids 0 to 2 are mostly stale or unarmed, but may happen to match a live marker; both
        // sides must then agree on that too.
        std::uint64_t id = pick(3);
        std::uint64_t on = node;
        if (!armed_.empty() && !chance(4)) {
          const std::size_t at = pick(armed_.size());
          // Copied, because the erase below would invalidate a reference.
          const Armed armed = armed_[at];
          if (!chance(3)) armed_.erase(armed_.begin() + std::ptrdiff_t(at));  // some fire twice
          on = armed.node;
          id = armed.id;
          kind = armed.kind == Kind::long_press_timer ? TimerKind::long_press : TimerKind::tap_window;
        }
        what = fmt::format("timer {} id {} on {} at {}", int(kind), id, on, now_);
        // A removed node's record is gone: its timers find nothing to do.
        if (models_.contains(on)) {
          // entry() creates missing records, so calling it for a removed node would itself bring
          // the record back.
          on_gesture_timer(state_.entry(on), kind, id, out);
          models_[on].timer(kind, id);
        }
        // The timer may belong to another node than the one drawn, and the outputs must be
        // compared with that node's model.
        return {on, out};
      }
      case 10: {
        const GestureKind kinds[] = {GestureKind::Tap, GestureKind::LongPress, GestureKind::DoubleTap,
                                     GestureKind::Press, GestureKind::Touches};
        const GestureKind kind = kinds[pick(std::size(kinds))];
        what = fmt::format("enable {} on {}", int(kind), node);
        enable(node, kind);
        break;
      }
      default:
        // Removed with its record; its timers may still expire.
        what = fmt::format("remove {}", node);
        state_.remove_gesture_state(node);
        // This ends the life of the model that m refers to, so m must not be used from here on.
        models_.erase(node);
        slot = fresh();
        return {slot, out};
    }
    return {node, out};
  }

  void check(std::uint64_t node, const std::string& what, int i) {
    if (!models_.contains(node)) {
      EXPECT_FALSE(state_.has_gesture_state(node)) << "a removed node's record came back";
      return;
    }
    // Reached only for nodes that have a model, as entry() would otherwise make the very record
    // whose absence is checked above.
    const GestureRecord& r = state_.entry(node);
    const ModelRecord& m = models_[node];
    const std::string where = fmt::format("{} at step {}", what, i);
    EXPECT_EQ(r.down, m.down) << where;
    EXPECT_EQ(r.moved, m.moved) << where;
    EXPECT_EQ(r.long_press_fired, m.long_press_fired) << where;
    EXPECT_EQ(r.long_press_id, m.long_press_id) << where;
    EXPECT_EQ(r.pending_tap, m.pending) << where;
    EXPECT_EQ(r.last_tap, m.last_tap) << where;
    // Compared as numbers, so the record's pan states must keep the model's order from 0 to 3.
    EXPECT_EQ(int(r.pan_state), m.pan_state) << where;
    // Exact equality of doubles is intended: both sides must add the same 0.3 to the same time.
    EXPECT_EQ(r.taps_suppressed_until, m.suppressed_until) << where;
  }

  std::mt19937_64 random_;
  GestureOutputs none_;
  GestureState state_;
  std::map<std::uint64_t, ModelRecord> models_;
  std::vector<Armed> armed_;
  std::uint64_t nodes_[kNodes] = {};
  std::uint64_t next_node_ = 1;
  // Starting at 1 puts a node's first tap more than 0.3 s after its initial last_release of 0, so
  // it is not mistaken for one that follows a release.
  double now_ = 1;
};

TEST(RecognizerModel, RandomInputOnSeveralNodesIsRecognisedAsTheRulesSay) {
  // Each seed gets its own model and state, so a failing seed can be replayed alone.
  orv::testing::for_each_model_seed(1, 400, [](std::uint64_t seed) { RecognizerModel(seed).run(300); });
}

}  // namespace
}  // namespace orv_core::gesture
