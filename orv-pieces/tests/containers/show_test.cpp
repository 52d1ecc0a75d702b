#include "orv/pieces/containers/show.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/containers/rebuilt_content.hpp"
#include "orv/pieces/containers/scroll.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/inputs/slider.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/inputs/toggle.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::containers {
namespace {

using leaves::LabelPiece;
using orv_core::layout::Rect;
using orv_reactive::Signal;
using testing::Block;
using testing::on_fresh_thread;
using testing::PieceHarness;

// A label whose build also starts an effect reading `probe`, counting the
// effect's runs in `runs`: it tells whether the branch's scope is alive.
AnyPiece probed(const char* text, Signal<int> probe, std::shared_ptr<int> runs) {
  orv_reactive::Effect::create([probe, runs] {
    probe.get();
    ++*runs;
  });
  return LabelPiece(text);
}

std::string shown_text(const PieceHarness& h, NodeId show) {
  const auto children = h.children(show);
  if (children.empty()) return "";
  return h.label_props(children[0]).text;
}

TEST(ShowPiece, TogglingBackWithinOneBatchRebuildsNothing) {
  on_fresh_thread([] {
    PieceHarness h;
    auto on = Signal<bool>::create(true);
    int builds = 0;
    const NodeId show = h.build(ShowPiece::when([on] { return on.get(); }, [&] {
      ++builds;
      return AnyPiece(LabelPiece("yes"));
    }));
    const NodeId first = h.children(show).at(0);
    orv_reactive::batch([&] {
      on.set(false);
      on.set(true);
    });
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(h.children(show).at(0), first);
  });
}

TEST(ShowPiece, ASwitchDisposesTheOldBranchBeforeBuildingTheNewOne) {
  on_fresh_thread([] {
    PieceHarness h;
    auto on = Signal<bool>::create(false);
    auto probe = Signal<int>::create(0);
    auto old_runs = std::make_shared<int>(0);
    int old_runs_when_new_built = -1;
    const NodeId show = h.build(ShowPiece::when([on] { return on.get(); },
                                                [&] {
                                                  probe.set(1);  // the old branch must not hear it
                                                  old_runs_when_new_built = *old_runs;
                                                  return AnyPiece(LabelPiece("yes"));
                                                })
                                    .otherwise([&] { return probed("no", probe, old_runs); }));
    EXPECT_EQ(shown_text(h, show), "no");
    EXPECT_EQ(*old_runs, 1);
    PieceHarness::write(on, true);
    EXPECT_EQ(shown_text(h, show), "yes");
    EXPECT_EQ(h.children(show).size(), 1u);
    EXPECT_EQ(old_runs_when_new_built, 1);
    EXPECT_EQ(*old_runs, 1) << "the disposed branch's effect never ran again";
  });
}

TEST(ShowPiece, ABranchWhoseBuildFlipsTheConditionIsReplaced) {
  on_fresh_thread([] {
    PieceHarness h;
    auto on = Signal<bool>::create(true);
    const NodeId show = h.build(ShowPiece::when([on] { return on.get(); },
                                                [on] {
                                                  on.set(false);
                                                  return AnyPiece(LabelPiece("yes"));
                                                })
                                    .otherwise([] { return AnyPiece(LabelPiece("no")); }));
    EXPECT_EQ(shown_text(h, show), "no");
    const NodeId hidden = h.build(ShowPiece::when([] { return false; },
                                                  [] { return AnyPiece(LabelPiece("x")); }));
    EXPECT_TRUE(h.children(hidden).empty());
  });
}

// A piece whose build faults.
struct Faulting {
  NodeId build(BuildCtx) && { throw std::runtime_error("build"); }
};

TEST(ShowPiece, ABranchThatFaultsHalfBuiltLeavesWithTheNextSwitch) {
  on_fresh_thread([] {
    PieceHarness h;
    auto on = Signal<bool>::create(false);
    const NodeId show = h.build(ShowPiece::when([on] { return on.get(); },
                                                [] {
                                                  return AnyPiece(StackPiece{children(LabelPiece("half"), Faulting{}), 0, 0});
                                                })
                                    .otherwise([] { return AnyPiece(LabelPiece("no")); }));
    EXPECT_THROW(PieceHarness::write(on, true), std::runtime_error);
    PieceHarness::write(on, false);
    EXPECT_EQ(h.children(show).size(), 1u);
    EXPECT_EQ(shown_text(h, show), "no");
  });
}

TEST(ShowPiece, ABranchWhoseCleanUpFaultsStillMakesWayForTheOther) {
  on_fresh_thread([] {
    PieceHarness h;
    auto on = Signal<bool>::create(true);
    const NodeId show = h.build(ShowPiece::when([on] { return on.get(); },
                                                [] {
                                                  orv_reactive::Scope::current().on_cleanup(
                                                      [] { throw std::runtime_error("clean-up"); });
                                                  return AnyPiece(LabelPiece("yes"));
                                                })
                                    .otherwise([] { return AnyPiece(LabelPiece("no")); }));
    EXPECT_THROW(PieceHarness::write(on, false), std::runtime_error);
    EXPECT_EQ(h.children(show).size(), 1u);
    EXPECT_EQ(shown_text(h, show), "no");
    PieceHarness::write(on, true);
    EXPECT_EQ(h.children(show).size(), 1u) << "no stale branch stays in front";
    EXPECT_EQ(shown_text(h, show), "yes");
  });
}

// A branch of bound controls shown and hidden again and again: each hide
// disposes every view the branch made, once, and none stays behind.
TEST(ShowPiece, ABranchShownAndHiddenManyTimesLeavesNoViewBehind) {
  on_fresh_thread([] {
    PieceHarness h;
    auto on = Signal<bool>::create(false);
    auto text = Signal<std::string>::create("a");
    auto number = Signal<double>::create(1);
    auto flag = Signal<bool>::create(false);
    // The layout pass that ends each turn releases the views of removed nodes.
    const auto live_views = [&] {
      orv_core::shell::tree_layout_now();
      return h.backend->calls_of("create_view").size() - h.backend->disposed().size();
    };
    h.build(ShowPiece::when([on] { return on.get(); }, [&] {
      ScrollPiece scroll;
      scroll.content = AnyPiece(StackPiece{children(inputs::TextFieldPiece(text), inputs::SliderPiece{number, 0, 10},
                                                    inputs::TogglePiece{flag}, leaves::ButtonPiece("go"))});
      return AnyPiece(std::move(scroll));
    }));
    const std::size_t hidden = live_views();
    std::size_t shown = 0;
    for (int cycle = 0; cycle < 20; ++cycle) {
      PieceHarness::write(on, true);
      PieceHarness::write(text, "b" + std::to_string(cycle));
      if (cycle == 0) shown = live_views();
      EXPECT_EQ(live_views(), shown) << "cycle " << cycle;
      PieceHarness::write(on, false);
      // Writes to the hidden branch's signals reach no disposed control.
      PieceHarness::write(number, cycle % 10);
      PieceHarness::write(flag, cycle % 2 == 0);
      h.backend->run_posted();
      EXPECT_EQ(live_views(), hidden) << "cycle " << cycle;
    }
    EXPECT_GT(shown, hidden);
  });
}

// A place that shows nothing takes no room in a stack, not even the gap
// beside it; showing something, it takes its child's room and gaps. A
// parent holding one child, such as a padding, still sizes to the branch.
TEST(ShowPiece, APlaceShowingNothingTakesNoGapInAStack) {
  on_fresh_thread([] {
    PieceHarness h;
    auto on = Signal<bool>::create(false);
    const auto place = [on] {
      return ShowPiece::when([on] { return on.get(); }, [] { return AnyPiece(Block{100, 30}); });
    };
    const NodeId both = h.build(StackPiece{
        children(StackPiece{children(Block{100, 20}, place(), Block{100, 20}), 10, 0},
                 dress(place()).padding(5)),
        0, 0});
    const NodeId column = h.children(both).at(0);
    const NodeId padded = h.children(both).at(1);
    struct Case {
      bool shown;
      double last_y, column_height, padded_height;
    };
    for (const Case& c : {Case{false, 30, 50, 10}, Case{true, 70, 90, 40}, Case{false, 30, 50, 10}}) {
      SCOPED_TRACE(c.shown);
      PieceHarness::write(on, c.shown);
      PieceHarness::lay_out(300, 600);
      const auto blocks = h.children(column);
      ASSERT_EQ(blocks.size(), 3u);
      EXPECT_EQ(h.frame(blocks[2]).value_or(Rect{}).y, c.last_y);
      EXPECT_EQ(h.frame(column).value_or(Rect{}).height, c.column_height);
      EXPECT_EQ(h.frame(padded).value_or(Rect{}).height, c.padded_height);
      if (c.shown) {
        EXPECT_EQ(h.frame(h.children(blocks[1]).at(0)).value_or(Rect{}).y, 30);
      }
    }
  });
}

TEST(RebuiltContent, RebuildsOnlyForADifferentValueAndEmptiesForNone) {
  on_fresh_thread([] {
    PieceHarness h;
    using Value = std::optional<ContentEntries>;
    auto value = Signal<Value>::create(std::nullopt);
    int builds = 0;
    const NodeId node = h.build(RebuiltContent<ContentEntries>{
        [value] { return value.get(); },
        [&](const ContentEntries& entries) {
          ++builds;
          return AnyPiece(LabelPiece(entries.at(0).first));
        }});
    EXPECT_TRUE(h.children(node).empty());
    PieceHarness::write(value, Value(ContentEntries{{"a", std::nullopt}}));
    EXPECT_EQ(builds, 1);
    PieceHarness::write(value, Value(ContentEntries{{"a", std::nullopt}}));
    EXPECT_EQ(builds, 1) << "an equal list rebuilds nothing";
    PieceHarness::write(value, Value(ContentEntries{{"a", "x"}}));
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(h.children(node).size(), 1u);
    PieceHarness::write(value, Value());
    EXPECT_TRUE(h.children(node).empty());

    auto own = Signal<Value>::create(Value(ContentEntries{{"first", std::nullopt}}));
    const NodeId rebuilt = h.build(RebuiltContent<ContentEntries>{
        [own] { return own.get(); },
        [own](const ContentEntries& entries) {
          if (entries.at(0).first == "first") own.set(Value(ContentEntries{{"second", std::nullopt}}));
          return AnyPiece(LabelPiece(entries.at(0).first));
        }});
    EXPECT_EQ(h.label_props(h.children(rebuilt).at(0)).text, "second")
        << "content that changes its own value is rebuilt for the new one";
  });
}

}  // namespace
}  // namespace orv_pieces::containers
