// Drags as the user makes them with the mouse, from the window's pointer
// input through the shim's recognisers, the backend and the shell's pan
// recogniser to a piece's drag handler, kept in step with a plain model: a
// pad that drags along one axis or freely, pressed inside or outside, moved
// within and beyond the slop, back and forth, released, cancelled, taken
// away and put back mid-drag, with time standing still or jumping. After
// every settled turn the handler heard exactly what the model says: a drag
// begins once the pointer leaves the slop along the allowed axis, reports
// its translation from the press at every move, and ends once, on release
// or cancel; nothing reaches a pad that is gone.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <cmath>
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
using orv_pieces::AnyPiece;
using orv_pieces::BuildCtx;
using orv_pieces::NodeId;
using orv_reactive::Signal;
using orv_ui::PointerPhase;
using orv_ui::test_control::inject_pointer;

constexpr double kPadWidth = 200, kPadHeight = 150;

struct Heard {
  std::uint8_t phase;
  tree::Point translation;
};

std::string show(const std::vector<Heard>& heard) {
  std::string out;
  for (const Heard& h : heard)
    out += fmt::format("{}({:.2f},{:.2f}) ", "bce"[std::min<int>(h.phase, 2)], h.translation.x, h.translation.y);
  return out;
}

// The pad: a sized box with a label, dragged along `axis` (0 horizontal,
// 1 vertical, 2 free); the handler notes every drag event it hears.
AnyPiece drag_pad(std::uint8_t axis, std::shared_ptr<std::vector<Heard>> heard) {
  containers::StackPiece box;
  box.items = containers::children(orv_pieces::leaves::LabelPiece(orv_pieces::sources::TextSource("pad")));
  return orv_pieces::PieceBuilder(std::move(box))
      .size(kPadWidth, kPadHeight)
      .on_drag(
          [heard](const tree::NativeEvent& event) {
            if (event.kind != tree::event_kind::drag) return;
            const auto* drag = event.payload_as<tree::DragEvent>();
            if (drag) heard->push_back({drag->phase, drag->translation});
          },
          axis);
}

// What the user should see of one press: where it went down, and whether
// the drag it makes has begun, been refused or not been decided yet.
struct ModelPress {
  orv_ui::Point origin;
  bool on_pad = false;
  enum { undecided, dragging, refused } state = undecided;
  tree::Point translation{};
};

class DragGesturesModel {
 public:
  DragGesturesModel(std::uint64_t seed, std::uint8_t axis, orv_ui::PointerDevice device)
      : random_(seed), seed_(seed), axis_(axis), device_(device) {}

  // Answers how many drags ended.
  int run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    shown_ = orv_reactive::with_scope(pipeline.scope(), [] { return Signal<bool>::create(true); });
    containers::StackPiece column;
    column.items = containers::children(containers::ShowPiece::when(
        [shown = shown_] { return shown.get(); }, [heard = heard_, axis = axis_] { return drag_pad(axis, heard); }));
    pipeline.build(std::move(column));
    pipeline.run_turns(turns, [&] { step(); }, [&](const std::string& when) { check(when); });
    if (pressed_) inject_pointer(pipeline.window(), PointerPhase::up, at_, device_);
    if (second_) inject_pointer(pipeline.window(), PointerPhase::up, second_at_, device_, 2);
    pipeline.settle();
    pipeline_ = nullptr;
    return ended_drags_;
  }

 private:
  // The pad's box is the window content's first element with the pad's size.
  orv_ui::Element* pad_element() { return pipeline_->element_sized(kPadWidth, kPadHeight); }
  orv_ui::Point pad_origin() {
    orv_ui::Element* pad = pad_element();
    return pad ? pad->transform_to_window().apply({0, 0}) : orv_ui::Point{0, 0};
  }

  double slop() const { return orv_ui::system_settings().drag_threshold; }
  bool beyond_slop(orv_ui::Point p) const {
    return std::abs(p.x - press_.origin.x) > slop() || std::abs(p.y - press_.origin.y) > slop();
  }
  bool along_axis(tree::Point t) const {
    if (axis_ == 2) return true;
    return axis_ == 1 ? std::abs(t.y) >= std::abs(t.x) : std::abs(t.y) <= std::abs(t.x);
  }

  // A point near the last one: within the slop, just past it, far, or
  // straight along or across each axis.
  orv_ui::Point next_point() {
    const double steps[] = {0, 1, 3, slop(), slop() + 0.5, 8, 25, 120};
    const double dx = steps[random_() % std::size(steps)] * (random_() % 2 ? 1 : -1);
    const double dy = steps[random_() % std::size(steps)] * (random_() % 2 ? 1 : -1);
    switch (random_() % 4) {
      case 0: return {at_.x + dx, at_.y};
      case 1: return {at_.x, at_.y + dy};
      default: return {at_.x + dx, at_.y + dy};
    }
  }

  void step() {
    orv_ui::Window& window = pipeline_->window();
    if (device_ == orv_ui::PointerDevice::touch && (pressed_ || second_) && random_() % 3 == 0)
      return step_second();
    const auto roll = random_() % 20;
    if (!pressed_ && roll < 10) {
      // A press on the pad, or beside it.
      const orv_ui::Point o = pad_origin();
      const bool inside = shown_.get() && random_() % 4 != 0;
      at_ = inside ? orv_ui::Point{o.x + 20 + double(random_() % 160), o.y + 20 + double(random_() % 110)}
                   : orv_ui::Point{o.x + 10 + double(random_() % 100), o.y + kPadHeight + 30 + double(random_() % 100)};
      inject_pointer(window, PointerPhase::down, at_, device_);
      pressed_ = true;
      press_ = {at_, inside && !loose_};
    } else if (pressed_ && roll < 12) {
      at_ = next_point();
      inject_pointer(window, PointerPhase::move, at_, device_);
      moved(at_);
    } else if (pressed_ && roll < 14) {
      inject_pointer(window, PointerPhase::up, at_, device_);
      ended();
    } else if (pressed_ && roll < 15) {
      inject_pointer(window, PointerPhase::cancel, at_, device_);
      ended();
    } else if (pressed_ ? roll < 16 : roll < 12) {
      // The pad goes (mid-drag, perhaps) or comes back.
      shown_.set(!shown_.get());
      press_.on_pad = false;
      open_ = false;  // a pad that is gone hears no end
    } else {
      const int ms[] = {0, 1, 299, 300, 301, 500, 5000};
      orv_ui::test_control::advance_clock(shim::loop(), std::chrono::milliseconds(ms[random_() % std::size(ms)]));
    }
  }

  // A second finger: it joins the drag as a pinch would, so only the order
  // of what is heard is foreseen until both have lifted.
  void step_second() {
    orv_ui::Window& window = pipeline_->window();
    if (!second_) {
      if (!loose_) open_ = press_.on_pad && press_.state == ModelPress::dragging;
      loose_ = true;
      press_.on_pad = false;
      const orv_ui::Point o = pad_origin();
      second_at_ = {o.x + double(random_() % 200), o.y + double(random_() % 200)};
      inject_pointer(window, PointerPhase::down, second_at_, device_, 2);
      second_ = true;
      return;
    }
    switch (random_() % 5) {
      case 0: inject_pointer(window, PointerPhase::up, second_at_, device_, 2); second_ = false; break;
      case 1: inject_pointer(window, PointerPhase::cancel, second_at_, device_, 2); second_ = false; break;
      default: {
        const orv_ui::Point first = std::exchange(at_, second_at_);
        second_at_ = next_point();
        at_ = first;
        inject_pointer(window, PointerPhase::move, second_at_, device_, 2);
      }
    }
  }

  void moved(orv_ui::Point p) {
    if (!press_.on_pad) return;
    const tree::Point t{p.x - press_.origin.x, p.y - press_.origin.y};
    if (press_.state == ModelPress::undecided) {
      if (!beyond_slop(p)) return;
      if (!along_axis(t)) {
        press_.state = ModelPress::refused;
        return;
      }
      press_.state = ModelPress::dragging;
      expected_.push_back({0, {0, 0}});
    }
    if (press_.state != ModelPress::dragging) return;
    press_.translation = t;
    expected_.push_back({1, t});
  }
  void ended() {
    pressed_ = false;
    if (press_.on_pad && press_.state == ModelPress::dragging) {
      expected_.push_back({2, press_.translation});
      ++ended_drags_;
    }
    press_ = {};
  }

  void check(const std::string& when) {
    SCOPED_TRACE(when);
    if (loose_) return check_order();
    std::vector<Heard> heard = std::exchange(*heard_, {});
    std::vector<Heard> expected = std::exchange(expected_, {});
    bool same = heard.size() == expected.size();
    for (std::size_t i = 0; same && i < heard.size(); ++i)
      same = heard[i].phase == expected[i].phase &&
             std::abs(heard[i].translation.x - expected[i].translation.x) < 1e-6 &&
             std::abs(heard[i].translation.y - expected[i].translation.y) < 1e-6;
    EXPECT_TRUE(same) << "seed " << seed_ << ", axis " << int(axis_) << "\nheard:    " << show(heard) << "\nexpected: " << show(expected);
  }

  // Each drag begins, changes and ends once; none is open once every finger
  // has lifted.
  void check_order() {
    for (const Heard& h : std::exchange(*heard_, {})) {
      const bool fits = h.phase == 0 ? !open_ : open_;
      EXPECT_TRUE(fits) << "seed " << seed_ << ", axis " << int(axis_) << ": phase " << int(h.phase)
                        << (open_ ? " during a drag" : " with no drag open");
      if (!fits) return;
      open_ = h.phase != 2;
      if (h.phase == 2) ++ended_drags_;
    }
    expected_.clear();
    if (pressed_ || second_) return;
    EXPECT_FALSE(open_) << "seed " << seed_ << ", axis " << int(axis_) << ": a drag never ended";
    loose_ = open_ = false;
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  std::uint8_t axis_;
  orv_ui::PointerDevice device_;
  PiecePipeline* pipeline_ = nullptr;
  Signal<bool> shown_;
  std::shared_ptr<std::vector<Heard>> heard_ = std::make_shared<std::vector<Heard>>();
  std::vector<Heard> expected_;
  bool pressed_ = false;
  bool second_ = false;       // a second finger is down
  orv_ui::Point second_at_{};
  bool loose_ = false;        // a second finger took part in this gesture
  bool open_ = false;         // in a loose gesture: a drag began and has not ended
  int ended_drags_ = 0;
  orv_ui::Point at_{};
  ModelPress press_;
};

// The seeds take the three axes in turn, with the mouse or with fingers;
// each axis saw drags end.
TEST(DragGesturesModel, DragsReachTheHandlerAsTheModelSays) {
  std::array<int, 3> ended{};
  const auto ran = for_each_model_seed(30, [&](std::uint64_t seed) {
    const auto device = seed / 3 % 2 ? orv_ui::PointerDevice::touch : orv_ui::PointerDevice::mouse;
    ended[seed % 3] += DragGesturesModel(seed, std::uint8_t(seed % 3), device).run(300);
  });
  // Too few seeds (a sanitizer build's two, or one run alone) need not see
  // every axis end a drag.
  for (std::size_t axis = 0; axis < ended.size() && orv::testing::seeds_tell_shares(ran, 30); ++axis)
    EXPECT_GT(ended[axis], 0) << "axis " << axis;
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
