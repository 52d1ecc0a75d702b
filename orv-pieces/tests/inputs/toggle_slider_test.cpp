#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv/base/panic.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/slider.hpp"
#include "orv/pieces/inputs/toggle.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"

namespace orv_pieces::inputs {
namespace {

namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TogglePiece, PushesChangesOnlyAndWritesOnlyNewStates) {
  on_fresh_thread([] {
    PieceHarness h;
    auto on = Signal<bool>::create(true);
    auto enabled = Signal<bool>::create(true);
    int runs = 0;
    orv_reactive::Effect::create([&] { on.get(); ++runs; });
    const NodeId node = h.build(TogglePiece{
        on, sources::FlagSource::computed([enabled] { return std::uint8_t(enabled.get()); }), true});
    const auto& props = h.props_of<tree::ToggleProps>(node);
    EXPECT_EQ((std::array{props.on, props.enabled, props.check_box}), (std::array<std::uint8_t, 3>{1, 1, 1}));
    // The computed flag is sent once even though it equals the creation record.
    EXPECT_EQ(h.updates_of<tree::ToggleUpdate>(node), (std::vector<tree::ToggleUpdate>{{1, 1}}));

    PieceHarness::write(on, true);
    PieceHarness::write(on, false);
    PieceHarness::write(enabled, false);
    EXPECT_EQ(h.updates_of<tree::ToggleUpdate>(node),
              (std::vector<tree::ToggleUpdate>{{1, 1}, {0, 0}, {1, 0}}));

    const int before = runs;
    PieceHarness::send(node, event_kind::toggled, tree::AnyValue::of(std::uint8_t(0)));
    EXPECT_EQ(runs, before) << "toggling to the held state writes nothing";
    PieceHarness::send(node, event_kind::toggled, tree::AnyValue::of(std::uint8_t(1)));
    EXPECT_TRUE(on.get_untracked());
    EXPECT_EQ(runs, before + 1);
    // The new state is sent on, so a state a script set shows on the control.
    EXPECT_EQ(h.updates_of<tree::ToggleUpdate>(node).back(), (tree::ToggleUpdate{0, 1}));
  });
}

TEST(SliderPiece, SnapsReportedValuesToTheStepWithinTheRange) {
  struct Case {
    double minimum, maximum;
    std::optional<double> step;
    double reported, written;
  };
  const Case cases[] = {
      {0, 10, 2, 5, 6},  // 2.5 steps round away from zero
      {0, 10, 2, 11, 10},
      {0, 10, 2, -1, 0},
      {1, 14, 1, 3.5, 4},
      {1, 14, 1, 20, 14},
      {1, 2, 0.3, 2, 3 * 0.3 + 1},  // k = 3, not the maximum
      {0, 10, 0, 42, 10},            // no positive step: clamped, not snapped
      {0, 10, -1, -5, 0},
      {0, 10, std::nullopt, 12.5, 10},
      {1, 14, std::nullopt, 20, 14},
      {0, 10, std::nullopt, 3.3, 3.3},
      {10, 0, std::nullopt, 3, 3},  // unchecked bounds without a step
      // A step or minimum that lays no grid keeps the report within the bounds.
      {0, 10, kInf, 5, 5},
      {0, 10, kInf, 12, 10},
      {-kInf, 10, 1, 3.5, 3.5},
      {-kInf, 10, 1, 20, 10},
      {0, kInf, 1, kInf, kInf},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(snap_slider_value(c.reported, c.minimum, c.maximum, c.step), c.written)
        << c.minimum << ".." << c.maximum << " reporting " << c.reported;
  EXPECT_THROW(snap_slider_value(1, 10, 0, 1), orv::Panic);
  EXPECT_THROW(snap_slider_value(1, kNaN, 10, 1), orv::Panic);
}

TEST(SliderPiece, HandlesBothReportsIgnoresNaNAndResendsANaNValue) {
  on_fresh_thread([] {
    PieceHarness h;
    auto value = Signal<double>::create(2.0);
    const NodeId node = h.build(SliderPiece{value, 1, 14, 1.0});
    const auto& props = h.props_of<tree::SliderProps>(node);
    EXPECT_EQ(props.step_present, 1u);
    EXPECT_EQ((std::array{props.step, props.value, props.minimum, props.maximum}),
              (std::array{1.0, 2.0, 1.0, 14.0}));
    EXPECT_TRUE(h.updates_of<tree::SliderUpdate>(node).empty()) << "a fixed flag sends nothing";

    PieceHarness::send(node, event_kind::value_changed, tree::AnyValue::of(3.5));
    EXPECT_EQ(value.get_untracked(), 4);
    PieceHarness::send(node, event_kind::value_committed, tree::AnyValue::of(20.0));
    EXPECT_EQ(value.get_untracked(), 14);
    // What was written is sent on: snapped, and shown even when a script reported it.
    std::vector<double> pushed;
    for (const auto& u : h.updates_of<tree::SliderUpdate>(node)) pushed.push_back(u.number);
    EXPECT_EQ(pushed, (std::vector<double>{4, 14}));
    PieceHarness::send(node, event_kind::value_committed, tree::AnyValue::of(kNaN));
    EXPECT_EQ(value.get_untracked(), 14) << "a NaN report is ignored";

    const auto sent = h.updates_of<tree::SliderUpdate>(node).size();
    PieceHarness::write(value, 14.0);
    EXPECT_EQ(h.updates_of<tree::SliderUpdate>(node).size(), sent) << "the same value sends nothing";
    PieceHarness::write(value, kNaN);
    PieceHarness::write(value, kNaN);
    const auto updates = h.updates_of<tree::SliderUpdate>(node);
    ASSERT_EQ(updates.size(), sent + 2) << "NaN never equals the value pushed, so it is re-sent";
    EXPECT_TRUE(std::isnan(updates.back().number));

    const NodeId stepless = h.build(SliderPiece{value, 1, 14, std::nullopt});
    EXPECT_EQ(h.props_of<tree::SliderProps>(stepless).step_present, 0u) << "the backend picks a step";
  });
}

// After the user moves a control, the control is put on whatever value the
// turn leaves: the nearest step, or the value an application's effect
// writes back, even when that is the value the control was last sent.
TEST(SliderPiece, AfterAReportTheControlIsPutOnTheValueTheTurnLeaves) {
  struct Case {
    double minimum, maximum;
    std::optional<double> step;
    double held, reported;
    bool undone;  // an effect of the application writes the held value back
    double pushed;
  };
  const Case cases[] = {
      {1, 2, 0.3, 3 * 0.3 + 1, 2, false, 3 * 0.3 + 1},  // the maximum is off the grid
      {0, 10, 2, 6, 5.2, false, 6},
      {0, 10, std::nullopt, 10, 12.5, false, 10},  // a script's report past the end
      {0, 10, 2, 6, 6, false, 6},                  // a no-op for the control
      {0, 10, 2, 6, 8, true, 6},
      {0, 1, std::nullopt, 0.5, 0.7, true, 0.5},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      SCOPED_TRACE(::testing::Message() << c.minimum << ".." << c.maximum << " holding " << c.held
                                        << " reporting " << c.reported << (c.undone ? ", undone" : ""));
      PieceHarness h;
      auto value = Signal<double>::create(c.held);
      if (c.undone)
        orv_reactive::Effect::create([value, held = c.held] {
          if (value.get() != held) value.set(held);
        });
      const NodeId node = h.build(SliderPiece{value, c.minimum, c.maximum, c.step});
      PieceHarness::send(node, event_kind::value_changed, tree::AnyValue::of(c.reported));
      EXPECT_EQ(value.get_untracked(), c.held);
      const auto updates = h.updates_of<tree::SliderUpdate>(node);
      ASSERT_FALSE(updates.empty());
      EXPECT_EQ(updates.back().number, c.pushed);
    });
  }
}

TEST(TogglePiece, AStateTheApplicationUndoesInTheSameTurnIsShown) {
  on_fresh_thread([] {
    PieceHarness h;
    auto on = Signal<bool>::create(false);
    orv_reactive::Effect::create([on] {
      if (on.get()) on.set(false);  // the application refuses to turn it on
    });
    const NodeId node = h.build(TogglePiece{on});
    PieceHarness::send(node, event_kind::toggled, tree::AnyValue::of(std::uint8_t(1)));
    EXPECT_FALSE(on.get_untracked());
    EXPECT_EQ(h.updates_of<tree::ToggleUpdate>(node), (std::vector<tree::ToggleUpdate>{{0, 0}}))
        << "the switch goes back off";
  });
}

}  // namespace
}  // namespace orv_pieces::inputs
