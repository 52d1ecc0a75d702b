/*
 * Checks that a conditional piece assembled from a state and loose functions hands each of them
 * the right arguments. One form passes two numbers to the condition, the other passes a flag to
 * the condition and to both content functions. Writing the state's signal after the build must
 * swap the content shown.
 */
#include "orv/pieces/nav/show_assembly.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::nav {
namespace {

using leaves::LabelPiece;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

// What a screen captures: the trip it shows and how many days it has.
struct TripState {
  // The test writes through its own handle after the state has gone into the piece, and the
  // condition sees the new value because signal handles share it.
  Signal<int> days;
  std::string name;
};

// An empty text stands for a piece that shows nothing at present.
std::string shown(const PieceHarness& h, NodeId show) {
  const auto children = h.children(show);
  return children.empty() ? "" : h.label_props(children[0]).text;
}

TEST(ShowAssembly, TheConditionSeesTheStateAndItsWords) {
  on_fresh_thread([] {
    PieceHarness h;
    TripState state{Signal<int>::create(2), "Rome"};
    const NodeId show = h.build(show_piece_assemble(
        state, 3, 10, [](const TripState& s, std::uint64_t low, std::uint64_t high) {
          // The tracked read is what makes the condition run again when the days change. With
          // bounds 3 and 10, 2 and 11 fall outside and 5 inside.
          const auto days = static_cast<std::uint64_t>(s.days.get());
          return days >= low && days <= high;
        },
        [](const TripState& s) -> AnyPiece { return LabelPiece(sources::TextSource(std::string_view(s.name))); },
        []() -> AnyPiece { return LabelPiece("too short"); }));
    EXPECT_EQ(shown(h, show), "too short");
    PieceHarness::write(state.days, 5);
    EXPECT_EQ(shown(h, show), "Rome");
    PieceHarness::write(state.days, 11);
    EXPECT_EQ(shown(h, show), "too short");
  });
}

TEST(ShowAssembly, EveryCallableOfTheFlagFormSeesTheFlag) {
  on_fresh_thread([] {
    PieceHarness h;
    TripState state{Signal<int>::create(0), "Rome"};
    const auto label = [](const char* what) {
      return [what](const TripState& s, bool flag) -> AnyPiece {
        return LabelPiece(sources::TextSource(std::string_view(fmt::format("{} {} {}", what, s.name, flag))));
      };
    };
    const NodeId show = h.build(show_piece_assemble_flag(
        state, true, [](const TripState& s, bool flag) { return flag && s.days.get() > 0; }, label("view"),
        label("fallback")));
    // The flag is true, but zero days fail the condition. The printed flag shows that the fallback
    // received it as well.
    EXPECT_EQ(shown(h, show), "fallback Rome true");
    PieceHarness::write(state.days, 1);
    EXPECT_EQ(shown(h, show), "view Rome true");
  });
}

}  // namespace
}  // namespace orv_pieces::nav
