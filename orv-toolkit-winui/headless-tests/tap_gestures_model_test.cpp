// Taps, double taps, long presses and presses as the user makes them with
// the mouse or a finger, from the window's pointer input through the shim's
// recognisers, the backend and the shell's recognisers to the handlers of
// two nested pads, kept in step with a plain model: an outer pad and an
// inner one in its corner, each listening for its own set of gestures,
// pressed and released inside either or beside them, held across the
// long-press time, tapped again across the double-click time or right after
// a long press, with the clock stepping to each side of every threshold,
// and the pads taken away and put back mid-gesture. A pad's listeners sit
// on a node with no native view of its own, above the panel that shows it;
// in some runs that panel hears taps itself too. After every settled turn
// each listener heard what the model says: one report per gesture, on every
// pad the pointer was over (both pads hear a tap on the inner one), a tap
// on the panel that listens for it and not on the node above, which shares
// its view, and nothing from a pad that is gone.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/decorators/node_decorators.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/settings.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace containers = orv_pieces::containers;
namespace tree = orv_core::tree;
namespace kind = tree::event_kind;
using orv_pieces::AnyPiece;
using orv_reactive::Signal;
using orv_ui::PointerPhase;
using orv_ui::test_control::inject_pointer;
using Gesture = tree::GestureKind;

constexpr double kOuterWidth = 200, kOuterHeight = 150, kInnerWidth = 80, kInnerHeight = 60;
constexpr std::int64_t kLongPressMs = 500;
constexpr std::int64_t kTapWindowMs = 300;  // the shell's, after the shim's double-click time

// What one pad listens for.
struct PadListens {
  bool tap = false, double_tap = false, long_press = false, press = false;
};

// One pad's hearing, as counts per kind: "t" tap, "d" double tap, "l" long
// press, "p"/"r" press and release.
using PadHearing = std::map<std::string, int>;

std::string show_hearing(const PadHearing& h) {
  std::string out;
  for (const auto& [what, count] : h)
    if (count) out += fmt::format("{}x{} ", what, count);
  return out.empty() ? "nothing" : out;
}

std::string listening_text(PadListens l) {
  return fmt::format("{}{}{}{}", l.tap ? "tap " : "", l.double_tap ? "double-tap " : "", l.long_press ? "long-press " : "",
                     l.press ? "press" : "");
}

struct PadsHeard {
  int build = 0;  // which build of the pads heard it
  PadHearing outer, inner, inner_panel;
};

enum class Listener { outer, inner, inner_panel };

// Counts what `who` hears into `heard`.
orv_pieces::HandlerFn hearing(std::shared_ptr<PadsHeard> heard, int build, Listener who) {
  return [heard, build, who](const tree::NativeEvent& event) {
    std::string what;
    switch (event.kind) {
      case kind::tap: what = "t"; break;
      case kind::double_tap: what = "d"; break;
      case kind::long_press: what = "l"; break;
      case kind::press: {
        const auto* press = event.payload_as<tree::PressEvent>();
        what = press && press->pressed ? "p" : "r";
        break;
      }
      default: return;
    }
    if (build != heard->build) what = "gone:" + what;
    ++(who == Listener::outer ? heard->outer : who == Listener::inner ? heard->inner : heard->inner_panel)[what];
  };
}

AnyPiece listening(AnyPiece piece, PadListens listens, std::shared_ptr<PadsHeard> heard, int build, Listener who) {
  orv_pieces::HandlerFn note = hearing(std::move(heard), build, who);
  // One handler hears the node's every event; the other kinds only listen.
  std::vector<Gesture> kinds;
  if (listens.tap) kinds.push_back(Gesture::Tap);
  if (listens.double_tap) kinds.push_back(Gesture::DoubleTap);
  if (listens.long_press) kinds.push_back(Gesture::LongPress);
  if (listens.press) kinds.push_back(Gesture::Press);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    orv_pieces::HandlerFn handler = i == 0 ? note : [](const tree::NativeEvent&) {};
    piece = orv_pieces::decorators::on_gesture(std::move(handler), kinds[i])(std::move(piece));
  }
  return piece;
}

// The listener sets a pad draws from. Left out: a pad that hears presses,
// taps and double taps. Its shell gives a tap that the shim held a press and
// a release of its own when the tap comes more than the tap window after the
// last release, reckoned in seconds as floating point; on the loop's virtual
// clock a tap can come exactly at the window's end, where those seconds and
// the model's whole milliseconds disagree.
const PadListens kListenerSets[] = {
    {},
    {.tap = true},
    {.double_tap = true},
    {.long_press = true},
    {.press = true},
    {.tap = true, .double_tap = true},
    {.tap = true, .long_press = true},
    {.tap = true, .press = true},
    {.double_tap = true, .long_press = true},
    {.double_tap = true, .press = true},
    {.long_press = true, .press = true},
    {.tap = true, .double_tap = true, .long_press = true},
    {.double_tap = true, .long_press = true, .press = true},
    {.tap = true, .long_press = true, .press = true},
};

// The model of one pad: the shim's per-element state and what its
// listeners wait for.
struct ModelPad {
  PadListens listens;
  // The inner pad's panel hears taps itself: the panel's view is the one
  // the pad's listeners use, and it reports taps to the panel, which asked
  // first (one wiring per kind and view).
  bool panel_taps = false;
  bool shown = true;
  int instance = 0;              // a pad put back is another element
  bool suppress_next_tap = false;  // the shim's, after a mouse long press
  int tap_sequence = 0;
  std::optional<std::pair<std::int64_t, int>> tap_check;  // the shim's delayed single tap: due, sequence
  std::vector<std::int64_t> shell_taps;                   // the shell's delayed single taps, due
  std::optional<std::int64_t> shell_release;              // the last release the shell saw
  PadHearing expected;
  PadHearing panel_expected;
};

class TapGesturesModel {
 public:
  TapGesturesModel(std::uint64_t seed, PadListens outer, PadListens inner, bool inner_panel_taps)
      : random_(seed), seed_(seed) {
    pads_[0].listens = outer;
    pads_[1].listens = inner;
    pads_[1].panel_taps = inner_panel_taps;
  }

  // Answers how many gestures the pads heard.
  int run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    outer_shown_ = orv_reactive::with_scope(pipeline.scope(), [] { return Signal<bool>::create(true); });
    inner_shown_ = orv_reactive::with_scope(pipeline.scope(), [] { return Signal<bool>::create(true); });
    containers::StackPiece column;
    column.items = containers::children(containers::ShowPiece::when(
        [shown = outer_shown_] { return shown.get(); },
        [heard = heard_, outer = pads_[0].listens, inner = pads_[1].listens, panel_taps = pads_[1].panel_taps,
         inner_shown = inner_shown_] {
          const int build = heard->build;
          containers::StackPiece outer_box;
          outer_box.items = containers::children(
              containers::ShowPiece::when([inner_shown] { return inner_shown.get(); },
                                          [=] {
                                            containers::StackPiece box;
                                            box.items = containers::children(orv_pieces::leaves::LabelPiece(
                                                orv_pieces::sources::TextSource("in")));
                                            auto panel = orv_pieces::PieceBuilder(std::move(box));
                                            if (panel_taps)
                                              panel = std::move(panel).on_gesture(
                                                  hearing(heard, build, Listener::inner_panel), Gesture::Tap);
                                            return listening(std::move(panel).size(kInnerWidth, kInnerHeight),
                                                             inner, heard, build, Listener::inner);
                                          }),
              orv_pieces::leaves::LabelPiece(orv_pieces::sources::TextSource("out")));
          return listening(orv_pieces::PieceBuilder(std::move(outer_box)).size(kOuterWidth, kOuterHeight), outer,
                           heard, build, Listener::outer);
        }));
    pipeline.build(std::move(column));
    pipeline.run_turns(turns, [&] { step(); }, [&](const std::string& when) { check(when); });
    if (pressed_) inject_pointer(pipeline.window(), PointerPhase::up, at_, device());
    pipeline.settle();
    pipeline_ = nullptr;
    return heard_gestures_;
  }

 private:
  orv_ui::Point outer_origin() {
    orv_ui::Element* pad = pipeline_->element_sized(kOuterWidth, kOuterHeight);
    return pad ? pad->transform_to_window().apply({0, 0}) : orv_ui::Point{0, 0};
  }

  // The pads under the pointer, innermost first: indexes into pads_.
  std::vector<int> route_at(int where) const {
    if (where == 2 || !pads_[0].shown) return {};
    if (where == 0 && pads_[1].shown) return {1, 0};
    return {0};
  }
  // The element hit: the innermost pad under the pointer that listens for
  // anything (the others let the pointer through), or (2, 0) for the
  // window's content, which takes taps too.
  std::pair<int, int> hit_at(int where) const {
    for (int i : route_at(where)) {
      const PadListens& l = pads_[i].listens;
      if (l.tap || l.double_tap || l.long_press || l.press || pads_[i].panel_taps)
        return std::pair{i, pads_[i].instance};
    }
    return {2, 0};
  }

  void step() {
    orv_ui::Window& window = pipeline_->window();
    const auto roll = random_() % 20;
    if (!pressed_ && roll < 8) {
      // A press on the inner pad, on the outer one only, or beside both;
      // mostly where the last one was, so that taps may pair.
      if (random_() % 3 == 0) where_ = int(random_() % 3);
      const orv_ui::Point o = outer_origin();
      const orv_ui::Point spots[] = {{o.x + 40, o.y + 30}, {o.x + 120, o.y + 110}, {o.x + 60, o.y + kOuterHeight + 40}};
      at_ = spots[where_];
      touch_ = random_() % 3 == 0;
      inject_pointer(window, PointerPhase::down, at_, device());
      note(fmt::format("{} down {}", touch_ ? "finger" : "mouse", std::array{"inner", "outer", "beside"}[where_]));
      pressed();
    } else if (pressed_ && roll < 13) {
      inject_pointer(window, PointerPhase::up, at_, device());
      note("up");
      released(true);
    } else if (pressed_ && roll < 14) {
      inject_pointer(window, PointerPhase::cancel, at_, device());
      note("cancel");
      released(false);
    } else if (roll < 15) {
      toggle(0);
    } else if (!pressed_ && roll < 16) {
      toggle(1);
    } else {
      const int ms[] = {0, 1, 100, 199, 200, 201, 299, 300, 301, 499, 500, 501, 800, 5000};
      advance(ms[random_() % std::size(ms)]);
    }
  }

  void pressed() {
    pressed_ = true;
    press_ = {.at = now_, .hit = hit_at(where_), .route = route_at(where_), .instances = {pads_[0].instance, pads_[1].instance}};
    for (int i : press_.route) {
      ModelPad& pad = pads_[i];
      if (pad.listens.press) ++pad.expected["p"];
      if (pad.listens.long_press) pad.suppress_next_tap = false;
    }
  }

  void released(bool up) {
    pressed_ = false;
    for (int i : press_.route) {
      ModelPad& pad = pads_[i];
      if (pad.shown && pad.instance == press_.instances[i] && pad.listens.press) {
        ++pad.expected["r"];
        pad.shell_release = now_;
      }
    }
    // A tap needs the release on the element that was pressed; a finger
    // that held ends with no tap.
    if (!up || press_.held || press_.hit != hit_at(where_) || !routed_intact()) return;
    // A second tap is one on the same element, at the same spot, in the
    // double-click time.
    const bool second = last_tap_ && last_tap_->hit == press_.hit && last_tap_->spot == at_ &&
                        now_ - last_tap_->at <= double_click_ms();
    if (second) last_tap_.reset();
    else last_tap_ = LastTap{press_.hit, now_, at_};
    for (int i : press_.route) second ? double_tapped(pads_[i]) : tapped(pads_[i]);
  }
  bool routed_intact() const {
    for (int i : press_.route)
      if (!pads_[i].shown || pads_[i].instance != press_.instances[i]) return false;
    return true;
  }

  // The view's tap wiring reports to the panel when the panel hears taps:
  // it asked first. Its taps go out at once, as the panel's node waits for
  // no double tap, and double taps climb to the pad's node above.
  static bool taps_wired(const ModelPad& pad) { return pad.listens.tap || pad.listens.double_tap || pad.panel_taps; }
  static void heard_tap(ModelPad& pad) { ++(pad.panel_taps ? pad.panel_expected : pad.expected)["t"]; }

  void tapped(ModelPad& pad) {
    if (!taps_wired(pad)) return;
    if (std::exchange(pad.suppress_next_tap, false)) return;
    if (pad.panel_taps) {
      if (!pad.listens.double_tap) heard_tap(pad);
      else pad.tap_check = std::pair{now_ + std::int64_t(double_click_ms()), ++pad.tap_sequence};
      return;
    }
    if (!pad.listens.tap) return;
    if (!pad.listens.double_tap) {
      ++pad.expected["t"];
      return;
    }
    pad.tap_check = std::pair{now_ + std::int64_t(double_click_ms()), ++pad.tap_sequence};
  }
  void double_tapped(ModelPad& pad) {
    if (!taps_wired(pad)) return;
    ++pad.tap_sequence;
    pad.tap_check.reset();
    if (pad.listens.double_tap) ++pad.expected["d"];
    // The shim swallows only a single tap after a mouse long press: the tap
    // it reports for a double click that ends one reaches the pad's node
    // right after the release. With press reports the shell made that long
    // press itself, and its tap window after the release swallows the tap.
    else if (!pad.panel_taps && pad.listens.press && pad.suppress_next_tap) pad.suppress_next_tap = false;
    else heard_tap(pad);
  }

  void toggle(int which) {
    Signal<bool>& signal = which == 0 ? outer_shown_ : inner_shown_;
    signal.set(!signal.get());
    note(fmt::format("{} {}", which == 0 ? "outer" : "inner", signal.get() ? "back" : "gone"));
    const auto forget = [&](ModelPad& pad) {
      pad.shown = false;
      pad.tap_check.reset();
      pad.shell_taps.clear();
      pad.shell_release.reset();
      pad.suppress_next_tap = false;
    };
    if (which == 0) {
      // The pads are built again: another build, new elements.
      ++heard_->build;
      forget(pads_[0]);
      forget(pads_[1]);
      if (outer_shown_.get()) {
        pads_[0].shown = true;
        pads_[1].shown = inner_shown_.get();
      }
      ++pads_[0].instance;
      ++pads_[1].instance;
    } else {
      forget(pads_[1]);
      pads_[1].shown = pads_[0].shown && inner_shown_.get();
      ++pads_[1].instance;
    }
  }

  void advance(int ms) {
    orv_ui::test_control::advance_clock(shim::loop(), std::chrono::milliseconds(ms));
    note(fmt::format("+{}ms", ms));
    const std::int64_t until = now_ + ms;
    // A hold that reaches the long-press time while still over its pads:
    // the mouse's click that ends it raises no tap on a pad that heard it,
    // and a finger that holds raises none at all.
    if (pressed_ && press_.at + kLongPressMs > now_ && press_.at + kLongPressMs <= until && routed_intact()) {
      press_.held = touch_;
      for (int i : press_.route)
        if (pads_[i].listens.long_press) {
          ++pads_[i].expected["l"];
          pads_[i].suppress_next_tap = !touch_;
        }
    }
    for (ModelPad& pad : pads_) {
      if (pad.tap_check && pad.tap_check->first <= until && pad.tap_check->second == pad.tap_sequence) {
        if (pad.panel_taps) heard_tap(pad);
        else shell_heard_tap(pad, pad.tap_check->first);
        pad.tap_check.reset();
      }
      std::erase_if(pad.shell_taps, [&](std::int64_t due) {
        if (due > until) return false;
        ++pad.expected["t"];
        return true;
      });
    }
    now_ = until;
  }

  // The shim's tap, held for the double-click time, reaches the shell. To
  // press listeners, one that long after the last release is a tap that came
  // without press reports: it gives them a press and a release of its own.
  void shell_heard_tap(ModelPad& pad, std::int64_t at) {
    const int index = &pad == &pads_[0] ? 0 : 1;
    const bool down = pressed_ && std::ranges::count(press_.route, index) && routed_intact();
    if (pad.listens.press && !down && (!pad.shell_release || at - *pad.shell_release > kTapWindowMs)) {
      ++pad.expected["p"];
      ++pad.expected["r"];
      pad.shell_release = at;
    }
    pad.shell_taps.push_back(at + kTapWindowMs);
  }

  // The last turns, for a failure's message.
  void note(std::string what) {
    if (recent_.size() == 16) recent_.erase(recent_.begin());
    recent_.push_back(std::move(what));
  }
  std::string recent() const { return fmt::format("{}", fmt::join(recent_, ", ")); }

  static double double_click_ms() { return orv_ui::system_settings().double_click_ms; }
  orv_ui::PointerDevice device() const { return touch_ ? orv_ui::PointerDevice::touch : orv_ui::PointerDevice::mouse; }

  void check(const std::string& when) {
    SCOPED_TRACE(when);
    const auto same = [&](const char* name, const ModelPad& pad, PadHearing& expected, PadHearing& heard) {
      std::erase_if(heard, [](const auto& entry) { return entry.second == 0; });
      std::erase_if(expected, [](const auto& entry) { return entry.second == 0; });
      EXPECT_EQ(heard, expected) << "seed " << seed_ << ", " << name << " pad\nheard:    " << show_hearing(heard)
                                 << "\nexpected: " << show_hearing(expected) << "\nlistening: "
                                 << listening_text(pad.listens) << (pad.panel_taps ? " (panel: tap)" : "")
                                 << "\nafter: " << recent();
      for (const auto& [what, count] : heard) heard_gestures_ += count;
      heard.clear();
      expected.clear();
    };
    same("outer", pads_[0], pads_[0].expected, heard_->outer);
    same("inner", pads_[1], pads_[1].expected, heard_->inner);
    same("inner panel", pads_[1], pads_[1].panel_expected, heard_->inner_panel);
  }

  struct Press {
    std::int64_t at = 0;
    std::pair<int, int> hit;
    std::vector<int> route;
    std::array<int, 2> instances{};
    bool held = false;  // a finger rested through the long-press time
  };
  struct LastTap {
    std::pair<int, int> hit;
    std::int64_t at = 0;
    orv_ui::Point spot;
  };

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  Signal<bool> outer_shown_, inner_shown_;
  std::shared_ptr<PadsHeard> heard_ = std::make_shared<PadsHeard>();
  std::array<ModelPad, 2> pads_;
  std::int64_t now_ = 0;  // the loop's clock since the build
  bool pressed_ = false;
  bool touch_ = false;  // the press is a finger's, else the mouse's
  int where_ = 0;       // 0 inner pad, 1 outer pad only, 2 beside both
  orv_ui::Point at_{};
  Press press_;
  std::optional<LastTap> last_tap_;
  int heard_gestures_ = 0;
  std::vector<std::string> recent_;
};

// Each seed gives the two pads listener sets of their own.
TEST(TapGesturesModel, GesturesReachEveryListenerOnceAsTheModelSays) {
  int heard = 0;
  const auto ran = for_each_model_seed(60, [&](std::uint64_t seed) {
    std::mt19937_64 pick(seed * 7919);
    const PadListens outer = kListenerSets[pick() % std::size(kListenerSets)];
    const PadListens inner = kListenerSets[pick() % std::size(kListenerSets)];
    heard += TapGesturesModel(seed, outer, inner, pick() % 3 == 0).run(200);
  });
  if (orv::testing::seeds_tell_shares(ran, model_seeds(60))) {
    EXPECT_GT(heard, 0);
  }
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
