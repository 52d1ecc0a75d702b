/*
 * Drives keyed lists against a recording harness and checks what they build, what they send to the
 * native list and which application callbacks they call. A typical test builds a list through
 * ListFixture, then either acts as the user on the fake native list or as the application by
 * writing a signal, and reads the resulting updates from deliver(). That call also applies the
 * updates and moves a shared position forward, so an update is returned once and the build's own
 * reload is already consumed. Selections and scroll requests are posted, so those tests run the
 * backend's posted tasks before they deliver. Tests run on a fresh thread.
 */
#include "orv/pieces/structure/list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "list_fixture.hpp"
#include "orv/base/panic.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/poster.hpp"

namespace orv_pieces::structure {
namespace {

namespace list = orv_core::list;
namespace shell = orv_core::shell;
using orv_pieces::testing::on_fresh_thread;
using orv_reactive::Signal;
using testing::CellCounter;
using testing::label_rows;
using testing::ListFixture;
using orv_pieces::testing::PieceHarness;
using Texts = std::vector<std::string>;
using TextList = List<std::string, std::string>;
using IndexList = List<std::uint64_t, std::uint64_t>;

// Gives 0 to count - 1 in order, so in a list built on it a row's item, key and index are the same
// number; a count of 0 gives an empty vector.
std::vector<std::uint64_t> indices(std::uint64_t count) {
  std::vector<std::uint64_t> out(count);
  std::iota(out.begin(), out.end(), 0);
  return out;
}

// The text serves as its own key, so two equal texts would be two rows under one key. Items are
// read with get(), which tracks the signal: a later write to it makes the list look at its rows
// again.
TextList text_list(Signal<Texts> items, std::shared_ptr<CellCounter> count) {
  return TextList([items] { return items.get(); }, [](const std::string& s) { return s; },
                  label_rows<std::string, std::string>(std::move(count)));
}

// Hashes with key_hash_str, the form in which the native list reports string keys, and keeps order
// and repeats, so the result can be compared directly with the keys the fake holds.
std::vector<std::uint64_t> keys_of(const Texts& texts) {
  std::vector<std::uint64_t> keys;
  for (const auto& text : texts) keys.push_back(key_hash_str(text));
  return keys;
}

// Adds one for each update holding the asked alternative, as the bool converts to 0 or 1. A type
// that is not an alternative of ListUpdate does not compile, so a mistyped kind cannot pass as a
// count of zero.
template <class Update>
std::size_t count_of(const std::vector<list::ListUpdate>& updates) {
  std::size_t n = 0;
  for (const auto& update : updates) n += std::holds_alternative<Update>(update);
  return n;
}

// Follows one set of cells through its life: created on the first realise, rebound for other rows
// after a scroll, and disposed on release. With 100,000 items, any work done per item instead of
// per visible row would show in the counts.
TEST(List, CellsAreBuiltOnlyForRealisedRowsAndRecycledWhenScrolling) {
  on_fresh_thread([] {
    ListFixture f;
    auto count = std::make_shared<CellCounter>();
    const auto all = indices(100'000);
    f.build(IndexList([&all] { return all; }, [](std::uint64_t i) { return i; },
                      label_rows<std::uint64_t, std::uint64_t>(count)));
    EXPECT_EQ(count->built, 0) << "nothing is built before the native list asks";

    // A 12-row viewport with a row of overscan on each side at most.
    f.native->realise(0, 13, 320);
    // The range is inclusive, so entries 0 to 13 are 14 cells.
    EXPECT_EQ(count->alive, 14);
    EXPECT_EQ(f.shown_text(13), "item 13");

    // Unbinding leaves the cells available for reuse. The next 12 rows fit into the 14 that exist,
    // so `built` must stay at 14 and the labels change through the row's item signal instead of a
    // new build.
    f.native->unbind_all();
    f.native->realise(500, 511, 320);
    EXPECT_EQ(count->built, 14) << "the viewport at row 500 reuses the cells";
    // Only 12 of the 14 cells are needed now; the check accepts both keeping the two spare cells
    // and letting them go.
    EXPECT_LE(count->alive, 14);
    EXPECT_EQ(f.shown_text(500), "item 500");
    EXPECT_EQ(f.shown_text(511), "item 511");

    // `alive` falls only in the cleanup that label_rows registers in the cell's scope, so zero
    // shows that the scopes were really disposed and not just that the cells were dropped.
    f.native->release_all();
    EXPECT_EQ(count->alive, 0) << "a released cell disposes its content's scope";
  });
}

// Calls the row builder directly, as a native list might when it asks for a row that has gone in
// the meantime. The row content must not be built, and the second part of the result, through
// which a cell is rebound, must be null.
TEST(List, ACellPastTheEndIsEmptyAndIgnoresRebinding) {
  on_fresh_thread([] {
    ListFixture f;
    auto count = std::make_shared<CellCounter>();
    auto items = Signal<Texts>::create({"a", "b"});
    auto row_list = text_list(items, count);
    f.build(std::move(row_list));
    const auto& config = shell::backend_list_model(f.node)->config;
    // Index 2 is the first one past [a, b]. The child scope stands in for the scope a cell would
    // have, as label_rows registers its cleanup in whichever scope is current.
    auto content = orv_reactive::with_scope(orv_reactive::Scope::new_child(), [&] {
      return config.row_builder(2, f.h.root);
    });
    EXPECT_EQ(count->built, 0);
    EXPECT_EQ(content.second, nullptr) << "an empty cell has nothing to rebind";
  });
}

// A cell whose row builder faults is never bound, so nothing else would
// dispose what the build made before the fault: its content and effects
// would act on the discarded cell for as long as the list lives.
TEST(List, ARowBuilderThatFaultsLeavesNoContentOrEffectsBehind) {
  on_fresh_thread([] {
    ListFixture f;
    auto count = std::make_shared<CellCounter>();
    auto tick = Signal<int>::create(0);
    auto runs = std::make_shared<int>(0);
    TextList row_list(
        [] { return Texts{"a", "boom"}; }, [](const std::string& s) { return s; },
        [tick, runs, rows = label_rows<std::string, std::string>(count)](
            const TextList::RowState& row) -> AnyPiece {
          // The label is built before the throw further down, so `alive` has already gone up for
          // the faulting row and has to come down again through its scope's cleanup.
          AnyPiece piece = rows(row);
          // Runs once when created and again on each write to `tick`, which makes a leftover
          // effect visible as one extra run.
          orv_reactive::Effect::create([tick, runs] {
            tick.get();
            ++*runs;
          });
          if (row.item.get_untracked() == "boom") throw std::runtime_error("row data changed");
          return piece;
        });
    // Gives each cell an appearance to follow as well, so the fault is tried on a list that has
    // both row content and a row appearance.
    row_list.row_appearance = [](const TextList::RowState& row) -> CellAppearance {
      row.item.get();
      return std::nullopt;
    };
    f.build(std::move(row_list));
    // Row a is built first and stays; "boom" then throws, and the exception must reach whoever
    // asked for the cells. `alive` went up twice and down once, which leaves 1.
    EXPECT_THROW(f.native->realise(0, 1, 320), std::runtime_error);
    EXPECT_EQ(count->alive, 1) << "only row a's content lives";
    *runs = 0;
    // The counter was just cleared of the runs made at creation. One write now wakes row a's
    // effect alone; if the effect of "boom" had survived, the count would be 2.
    PieceHarness::write(tick, 1);
    EXPECT_EQ(*runs, 1) << "the faulted row's effect is gone";
  });
}

// Separates the life of the list's scope from the life of its node: the scope is disposed while
// the node and the fake native list remain, and later requests for cells must come back without
// content.
TEST(List, RowsRealisedAfterTheListsScopeEndedBuildNothing) {
  on_fresh_thread([] {
    ListFixture f;
    auto count = std::make_shared<CellCounter>();
    auto items = Signal<Texts>::create({"a", "b"});
    TextList list = text_list(items, count);
    // The header counts into the same counter as the rows, so the final zero covers both kinds of
    // content.
    list.header = [count] {
      ++count->built;
      return AnyPiece(leaves::LabelPiece("header"));
    };
    // The list is built inside its own child scope so that it can be ended alone; the fixture and
    // its tree go on.
    const auto scope = orv_reactive::Scope::new_child();
    orv_reactive::with_scope(scope, [&] { f.build(std::move(list)); });
    scope.dispose();
    // The node stays until its parent removes it; the native list may still
    // realise rows meanwhile.
    f.native->realise(0, 2, 320);
    EXPECT_EQ(count->built, 0);
  });
}

// The callback works like a latch: it fires when the distance comes within 100, then stays quiet
// until the distance has been beyond 100 again or the number of rows has changed.
TEST(List, EndReachedFiresOnEachApproachAndAgainAfterTheRowCountChanges) {
  on_fresh_thread([] {
    ListFixture f;
    auto count = std::make_shared<CellCounter>();
    auto items = Signal<Texts>::create({"a", "b", "c"});
    std::vector<double> fired_at;
    double offset = 0;
    auto row_list = text_list(items, count);
    row_list.end_reached = EndReached{[&] { fired_at.push_back(offset); }, 100};
    f.build(std::move(row_list));
    auto report = [&](double to_end) {
      // The callback takes no argument, so the distance is stored first and the callback copies it
      // while show_range runs. Storing it afterwards would record the previous distance.
      offset = to_end;
      f.native->show_range(0, 2, to_end);
    };
    // 300 is too far, 80 fires and disarms, 60 is still near and stays quiet, 250 arms it again
    // and 90 fires, which gives {80, 90}.
    for (double to_end : {300.0, 80.0, 60.0, 250.0, 90.0}) report(to_end);
    EXPECT_EQ(fired_at, (std::vector<double>{80, 90}));

    report(50);
    EXPECT_EQ(fired_at.size(), 2u) << "still disarmed";
    // The distance has stayed near the end since 90, so the added row alone must be what lets the
    // report of 40 fire.
    PieceHarness::write(items, Texts{"a", "b", "c", "d"});
    report(40);
    EXPECT_EQ(fired_at, (std::vector<double>{80, 90, 40})) << "more rows arm it again";
    // 101 lies just outside and arms the callback again; 100 fires, so the threshold itself counts
    // as near.
    report(101);
    report(100);
    EXPECT_EQ(fired_at, (std::vector<double>{80, 90, 40, 100}));
  });
}

// The reported distance of 10 is well within the threshold of 100, so having no rows is the one
// thing that holds the callback back.
TEST(List, AnEmptyListNeverReportsEndReached) {
  on_fresh_thread([] {
    ListFixture f;
    int fired = 0;
    auto row_list = text_list(Signal<Texts>::create({}), std::make_shared<CellCounter>());
    row_list.end_reached = EndReached{[&] { ++fired; }, 100};
    f.build(std::move(row_list));
    f.native->show_range(0, 0, 10);
    EXPECT_EQ(fired, 0);
  });
}

// A distance to the end that is not a number tells nothing about where the
// user is: it neither reports the end nor stops the list following it.
TEST(List, ADistanceToTheEndThatIsNotANumberCountsAsNotMeasured) {
  on_fresh_thread([] {
    ListFixture f;
    auto items = Signal<Texts>::create({"a", "b"});
    int fired = 0;
    auto row_list = text_list(items, std::make_shared<CellCounter>());
    row_list.end_reached = EndReached{[&] { ++fired; }, 100};
    row_list.follow_end = 40;
    f.build(std::move(row_list));
    // A distance of 30 is within both limits, 100 for the callback and 40 for following, so this
    // one report fires the callback and starts the following.
    f.native->show_range(0, 1, 30);
    ASSERT_EQ(fired, 1);
    f.native->show_range(0, 1, 300);  // arms it again
    // The callback is armed here, so only the treatment of the value itself keeps it quiet. The
    // count is checked before the next report of 30, which is near the end again.
    f.native->show_range(0, 1, std::nan(""));
    EXPECT_EQ(fired, 1) << "not a number is not near the end";

    // Puts the list back near the end, then reports a distance that is not a number. The row added
    // afterwards must still scroll, which it does only if the last real distance, 30, is still in
    // force.
    f.native->show_range(0, 1, 30);
    f.native->show_range(0, 1, std::nan(""));
    PieceHarness::write(items, Texts{"a", "b", "c"});
    EXPECT_EQ(count_of<list::ListScrollToEnd>(f.deliver()), 1u) << "still following from 30";
  });
}

// Two rules for the rows effect: its first run adds nothing to the reload the build already sent,
// and a later change is sent as the smallest step, so cells of rows that stay are left alone.
TEST(List, TheFirstRunSendsNothingAndAKeyedChangeIsOneIncrementalApply) {
  on_fresh_thread([] {
    ListFixture f;
    auto count = std::make_shared<CellCounter>();
    auto items = Signal<Texts>::create({"a", "b", "c"});
    f.build(text_list(items, count));
    // Looks at the backend's full record and not at deliver(), because the fixture's build has
    // already delivered the reload and deliver() would return nothing.
    EXPECT_EQ(f.h.backend->list_updates.size(), 1u) << "only the build's reload";
    f.native->realise(0, 2, 320);
    ASSERT_EQ(count->built, 3);

    PieceHarness::write(items, Texts{"a", "c"});
    const auto updates = f.deliver();
    // Stops this lambda before updates[0] is read, as an empty vector would make that access
    // undefined.
    ASSERT_EQ(updates.size(), 1u);
    const auto* changes = std::get_if<list::ListRowChanges>(&updates[0]);
    ASSERT_NE(changes, nullptr);
    // Dropping b from [a, b, c] is a single removal at index 1, counted in the order before the
    // change.
    EXPECT_EQ(changes->ops, (std::vector<list::RowOp>{list::RowOp::remove(1)}));
    EXPECT_EQ(f.native->keys(), keys_of({"a", "c"}));
    EXPECT_EQ(count->built, 3) << "no cell of a or c is rebuilt";
  });
}

// The native list deletes row 1 of [a, b, c] itself; then the application
// writes its items.
TEST(List, ALocalDeleteTheItemsMirrorIsNotAppliedTwiceAndAMismatchReloads) {
  // `reloads` and `changes` count the updates sent after the native delete. With `empty_state` set
  // the case starts from the single row [a] instead of [a, b, c], so that deleting a row empties
  // the list.
  struct Case {
    Texts items_after;
    bool empty_state;
    std::size_t reloads;
    std::size_t changes;
  };
  // In the first case the list's own view after the delete, [a, c], equals the items written, so
  // nothing is sent. In the second the application keeps b, the native list is one row short, and
  // a reload puts it right.
  const Case cases[] = {
      {{"a", "c"}, false, 0, 0},  // mirrored: the native list already shows it
      {{"a", "b", "c"}, false, 1, 0},
      {{}, true, 1, 0},  // an empty list with an empty state always reloads
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      ListFixture f;
      Texts start = c.empty_state ? Texts{"a"} : Texts{"a", "b", "c"};
      auto items = Signal<Texts>::create(start);
      std::vector<std::uint64_t> deleted;
      auto row_list = text_list(items, std::make_shared<CellCounter>());
      row_list.remove = TextList::Delete{};
      // Writes the items from within the delete event, as an application would. In the second case
      // the value equals the one already there, and the write must still make the list compare its
      // rows with them.
      row_list.remove->on_delete = [&](std::uint64_t row) {
        deleted.push_back(row);
        items.set(c.items_after);
      };
      if (c.empty_state) row_list.empty_state = [] { return AnyPiece(leaves::LabelPiece("none")); };
      f.build(std::move(row_list));
      // With an empty state the list has a layout; its row 0 is removed by row.
      if (c.empty_state)
        shell::backend_list_model(f.node)->config.remove->remove(0);
      else
        f.native->driver().remove(1);
      // Holds only what followed the delete, since the build's reload was delivered earlier;
      // otherwise each reload count would be one higher.
      const auto updates = f.deliver();
      EXPECT_EQ(deleted.size(), 1u);
      EXPECT_EQ(count_of<list::ListReload>(updates), c.reloads) << c.items_after.size();
      EXPECT_EQ(count_of<list::ListRowChanges>(updates), c.changes) << c.items_after.size();
    });
  }
}

// With two rows, index 2 is the first invalid one. It is tried as the row to delete, as the target
// of a move and as its source, and none of them may reach a callback or change the list's view of
// its rows.
TEST(List, ADeleteOrMovePastTheEndChangesNothing) {
  on_fresh_thread([] {
    ListFixture f;
    int events = 0;
    auto row_list = text_list(Signal<Texts>::create({"a", "b"}), std::make_shared<CellCounter>());
    row_list.remove = TextList::Delete{};
    row_list.remove->on_delete = [&](std::uint64_t) { ++events; };
    row_list.reorder = TextList::Reorder{};
    row_list.reorder->on_move = [&](std::uint64_t, std::uint64_t) { ++events; };
    f.build(std::move(row_list));
    // The config's functions are called directly, so the list's own range checks are what is
    // tested.
    const auto& config = shell::backend_list_model(f.node)->config;
    config.remove->remove(2);
    config.move->move(0, 2);
    config.move->move(2, 0);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(config.row_count(), 2u);
  });
}

// A native move changes the list's own order first and is then reported. When the application
// writes the same order back, the two agree and no update is due.
TEST(List, AMoveReordersTheRowsAndReportsTheMove) {
  on_fresh_thread([] {
    ListFixture f;
    auto items = Signal<Texts>::create({"a", "b", "c"});
    std::vector<std::pair<std::uint64_t, std::uint64_t>> moves;
    auto row_list = text_list(items, std::make_shared<CellCounter>());
    row_list.reorder = TextList::Reorder{};
    row_list.reorder->on_move = [&](std::uint64_t from, std::uint64_t to) {
      moves.emplace_back(from, to);
      items.set(Texts{"b", "c", "a"});  // the application mirrors it
    };
    f.build(std::move(row_list));
    // The target is the row's index once it has been taken out: moving row 0 of [a, b, c] to 2
    // gives [b, c, a].
    f.native->driver().move(0, 2);
    const auto& config = shell::backend_list_model(f.node)->config;
    EXPECT_EQ(moves, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 2}}));
    // The order is read from the list's config, because no update is sent that would carry the new
    // order to the fake's keys.
    std::vector<std::uint64_t> keys;
    for (std::uint64_t i = 0; i < config.row_count(); ++i) keys.push_back(config.row_key(i));
    EXPECT_EQ(keys, keys_of({"b", "c", "a"}));
    EXPECT_TRUE(f.deliver().empty()) << "the mirrored move is not sent back";
  });
}

// Items the application keeps shared are read in place; a native move or
// delete changes the list's own view of them, never the application's.
TEST(List, SharedItemsAreReadInPlaceAndNeverChangedByTheList) {
  on_fresh_thread([] {
    ListFixture f;
    using Shared = SharedItems<std::string>;
    auto items = Signal<Shared>::create(std::make_shared<const Texts>(Texts{"a", "b", "c"}));
    // Stays null until the key function runs, so the comparison after the build also shows that
    // keys were made.
    const Texts* shown = nullptr;
    TextList row_list([items]() -> Shared { return items.get(); },
                      [&shown, items](const std::string& s) {
                        shown = items.get_untracked().get();
                        return s;
                      },
                      label_rows<std::string, std::string>(std::make_shared<CellCounter>()));
    row_list.reorder = TextList::Reorder{};
    // Neither this handler nor the delete handler writes the items, so the signal stays as it was
    // and no later run of the rows effect replaces the list's own view with the application's
    // order.
    row_list.reorder->on_move = [](std::uint64_t, std::uint64_t) {};
    row_list.remove = TextList::Delete{};
    row_list.remove->on_delete = [](std::uint64_t) {};
    f.build(std::move(row_list));
    EXPECT_EQ(shown, items.get_untracked().get()) << "keys come from the application's vector";

    const auto& config = shell::backend_list_model(f.node)->config;
    // The move turns the list's view into [b, c, a] and the removal of row 0 leaves [c, a], while
    // the shared vector must still read [a, b, c].
    f.native->driver().move(0, 2);
    config.remove->remove(0);
    EXPECT_EQ(*items.get_untracked(), (Texts{"a", "b", "c"}));
    std::vector<std::uint64_t> keys;
    for (std::uint64_t i = 0; i < config.row_count(); ++i) keys.push_back(config.row_key(i));
    EXPECT_EQ(keys, keys_of({"c", "a"}));
  });
}

// Asks where a row dragged from 0 to 3 may land. The answer is the proposed index, the index the
// guard redirects to, or -1 when the move is not allowed.
TEST(List, TheReorderGuardAndFlagDecideTheTarget) {
  struct Case {
    const char* name;
    bool reorderable;
    std::optional<MoveVerdict> verdict;  // none: no guard
    std::int64_t target;
  };
  // The last case pairs a guard that allows the move with `reorderable` switched off: the flag
  // wins and the answer is still -1.
  const Case cases[] = {
      {"no guard", true, std::nullopt, 3},
      {"allow", true, MoveVerdict::allow(), 3},
      {"redirect", true, MoveVerdict::redirect(2), 2},
      {"deny", true, MoveVerdict::deny(), -1},
      {"not reorderable", false, MoveVerdict::allow(), -1},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      ListFixture f;
      auto row_list =
          text_list(Signal<Texts>::create({"a", "b", "c", "d"}), std::make_shared<CellCounter>());
      row_list.reorder = TextList::Reorder{};
      row_list.reorder->on_move = [](std::uint64_t, std::uint64_t) {};
      row_list.reorder->reorderable = c.reorderable;
      // Without a verdict no guard is installed at all, which is a different case from a guard
      // that allows the move.
      if (c.verdict)
        row_list.reorder->guard = [v = *c.verdict](std::uint64_t, std::uint64_t) { return v; };
      f.build(std::move(row_list));
      EXPECT_EQ(f.native->driver().move_target(0, 3), c.target) << c.name;
    });
  }
}

// Reads the props from a list that has not been built, so they follow from the options alone.
// Delete and sections are both set to show that sections win over `deletable`, while the delete
// label is still passed on.
TEST(List, PropsFollowTheOptions) {
  on_fresh_thread([] {
    ListFixture f;
    auto row_list = text_list(Signal<Texts>::create({"a"}), std::make_shared<CellCounter>());
    row_list.remove = TextList::Delete{};
    row_list.remove->label = sources::TextSource("Remove");
    row_list.sections = TextList::Sections{[](const std::string&) { return std::uint64_t{1}; },
                                           label_rows<std::string, std::string>(
                                               std::make_shared<CellCounter>())};
    // A tap handler is enough to make the list selectable. No on_activate is set, so `activatable`
    // stays false.
    row_list.on_tap = [](const std::string&) {};
    const ListProps props = row_list.props();
    EXPECT_EQ(props.delete_label, "Remove");
    EXPECT_FALSE(props.deletable) << "a sectioned list is never deletable";
    EXPECT_TRUE(props.sectioned);
    EXPECT_TRUE(props.selectable);
    EXPECT_FALSE(props.activatable);
    EXPECT_EQ(props.option_b, 2);
  });
}

// Building takes the list as an rvalue, but std::move is only a cast and the object can still be
// named afterwards. A second build must therefore stop with a panic and not carry on with a list
// that has already been used.
TEST(List, BuildingTheSameListTwiceStops) {
  on_fresh_thread([] {
    PieceHarness h;
    auto row_list = text_list(Signal<Texts>::create({"a"}), std::make_shared<CellCounter>());
    std::move(row_list).build(h.root_ctx());
    try {
      std::move(row_list).build(h.root_ctx());
      // Reached only when the second build returns normally; without it the test would pass if no
      // panic were raised.
      ADD_FAILURE() << "the second build went through";
    } catch (const orv::Panic& fault) {
      EXPECT_STREQ(fault.what(), "List built once");
    }
  });
}

TEST(List, FollowingTheEndScrollsAfterUpdatesWhileNearTheEnd) {
  on_fresh_thread([] {
    ListFixture f;
    auto items = Signal<Texts>::create({"a", "b"});
    auto row_list = text_list(items, std::make_shared<CellCounter>());
    row_list.follow_end = 40;
    f.build(std::move(row_list));
    // The distance has to be known before the items change: 30 is within the follow distance of
    // 40, so the added row brings one scroll to the end.
    f.native->show_range(0, 1, 30);
    PieceHarness::write(items, Texts{"a", "b", "c"});
    EXPECT_EQ(count_of<list::ListScrollToEnd>(f.deliver()), 1u);

    f.native->reset_visible();  // the end distance is unknown: infinitely far
    PieceHarness::write(items, Texts{"a", "b", "c", "d"});
    EXPECT_EQ(count_of<list::ListScrollToEnd>(f.deliver()), 0u);
  });
}

// The follow distance itself is near the end; a scroll to the end keeps the
// list following until the user is seen to leave the end.
TEST(List, FollowingHoldsAtTheFollowDistanceAndAfterAScrollToTheEnd) {
  on_fresh_thread([] {
    ListFixture f;
    auto items = Signal<Texts>::create({"a", "b"});
    auto trigger = orv_reactive::Trigger::create();
    auto row_list = text_list(items, std::make_shared<CellCounter>());
    row_list.follow_end = 40;
    row_list.scroll_to_end = trigger;
    f.build(std::move(row_list));
    // Exactly at the follow distance, which must still count as near.
    f.native->show_range(0, 1, 40);
    PieceHarness::write(items, Texts{"a", "b", "c"});
    EXPECT_EQ(count_of<list::ListScrollToEnd>(f.deliver()), 1u) << "40 from the end is near it";

    f.native->show_range(0, 1, 40);   // the scroll has landed
    f.native->show_range(0, 1, 300);  // and the user has scrolled away
    PieceHarness::write(items, Texts{"a", "b", "c", "d"});
    EXPECT_EQ(count_of<list::ListScrollToEnd>(f.deliver()), 0u) << "no longer following";

    // The last reported distance is 300, yet the request scrolls and also makes the list follow
    // again. The row added next scrolls without a new visible range having been reported.
    orv_reactive::batch([&] { trigger.notify(); });
    EXPECT_EQ(count_of<list::ListScrollToEnd>(f.deliver()), 1u);
    PieceHarness::write(items, Texts{"a", "b", "c", "d", "e"});
    EXPECT_EQ(count_of<list::ListScrollToEnd>(f.deliver()), 1u) << "following again from the end";
  });
}

// The trigger scrolls on each notification after the build, but not when the list first subscribes
// to it. Separate batches keep the two notifications apart, so two scrolls are expected.
TEST(List, EachScrollToEndNotificationScrollsOnce) {
  on_fresh_thread([] {
    ListFixture f;
    auto trigger = orv_reactive::Trigger::create();
    auto row_list = text_list(Signal<Texts>::create({"a"}), std::make_shared<CellCounter>());
    row_list.scroll_to_end = trigger;
    f.build(std::move(row_list));
    EXPECT_EQ(count_of<list::ListScrollToEnd>(f.deliver()), 0u) << "nothing at build";
    orv_reactive::batch([&] { trigger.notify(); });
    orv_reactive::batch([&] { trigger.notify(); });
    EXPECT_EQ(count_of<list::ListScrollToEnd>(f.deliver()), 2u);
  });
}

// A text list whose single selection is kept in `selected` by row key.
TextList keyed_selection_list(Signal<Texts> items, Signal<std::optional<std::uint64_t>> selected) {
  auto row_list = text_list(std::move(items), std::make_shared<CellCounter>());
  // The three functions read the selection with tracking, write it (with no value when nothing is
  // selected) and turn a row's key into the stored number. The signal names a row and not a
  // position, so it stays valid when rows move.
  row_list.selection = TextList::SelectionBinding{
      [selected] { return selected.get(); },
      [selected](std::optional<std::uint64_t> value) { selected.set(value); },
      [](const std::string& key) { return key_hash_str(key); }};
  // The list is not built yet, so a caller may still replace parts of the binding, such as its
  // write function.
  return row_list;
}

// Three changes in turn: the selection the list is built with, a pick by the user and a write by
// the application. Each posts its selection to the native list, so run_posted() has to come before
// deliver() or the update would show up one step late.
TEST(List, TheKeyedSelectionFollowsBothWays) {
  on_fresh_thread([] {
    ListFixture f;
    // Created before the build, so that tasks the list posts from then on wait in the backend
    // until run_posted().
    orv_pieces::testing::PostingToBackend posting(*f.h.backend);
    auto items = Signal<Texts>::create({"a", "b", "c"});
    auto selected = Signal<std::optional<std::uint64_t>>::create(key_hash_str("b"));
    f.build(keyed_selection_list(items, selected));
    f.h.backend->run_posted();
    auto selections = [&](const std::vector<list::ListUpdate>& updates) {
      std::vector<std::vector<std::uint64_t>> out;
      for (const auto& update : updates)
        if (const auto* s = std::get_if<list::ListSelection>(&update)) out.push_back(s->display_indices);
      return out;
    };
    const auto built = f.deliver();
    EXPECT_EQ(selections(built), (std::vector<std::vector<std::uint64_t>>{{1}}));
    EXPECT_EQ(count_of<list::ListScrollTo>(built), 0u) << "the selection built with is not scrolled to";

    PieceHarness::send(f.node, event_kind::selected,
                       orv_core::tree::AnyValue::of(std::int64_t{2}));
    f.h.backend->run_posted();
    // Native index 2 in [a, b, c] is c, and the signal receives the hash of that key instead of
    // the index.
    EXPECT_EQ(selected.get_untracked(), key_hash_str("c"));
    const auto picked = f.deliver();
    EXPECT_EQ(selections(picked), (std::vector<std::vector<std::uint64_t>>{{2}}));
    EXPECT_EQ(count_of<list::ListScrollTo>(picked), 0u) << "the user's own pick";

    // No row has this key, so one update with no entries is expected; sending no update at all
    // would leave c selected natively.
    PieceHarness::write(selected, key_hash_str("gone"));
    f.h.backend->run_posted();
    EXPECT_EQ(selections(f.deliver()), (std::vector<std::vector<std::uint64_t>>{{}}))
        << "a key not among the rows clears the native selection";
  });
}

// The native list shows the row the user picks at once; an application that
// keeps its own selection instead must see the native list put back on it.
TEST(List, ANativePickTheApplicationRefusesGoesBackToItsSelection) {
  // Three ways to refuse a pick: write the old value again, leave the signal alone, or accept the
  // value and have an effect restore it. In the second nothing changes in the signal, so the list
  // cannot rely on a signal change to learn of the refusal.
  enum Refusal { WritesTheOldValueBack, IgnoresTheWrite, ItsEffectPutsItBack };
  for (const Refusal refusal : {WritesTheOldValueBack, IgnoresTheWrite, ItsEffectPutsItBack}) {
    SCOPED_TRACE(refusal);
    on_fresh_thread([refusal] {
      ListFixture f;
      orv_pieces::testing::PostingToBackend posting(*f.h.backend);
      auto selected = Signal<std::optional<std::uint64_t>>::create(key_hash_str("b"));
      auto row_list = keyed_selection_list(Signal<Texts>::create({"a", "b", "c"}), selected);
      if (refusal == WritesTheOldValueBack)
        row_list.selection->write = [selected](std::optional<std::uint64_t>) {
          // Read without tracking, so the writer subscribes nothing that happens to be running to
          // the selection.
          selected.set(selected.get_untracked());
        };
      if (refusal == IgnoresTheWrite) row_list.selection->write = [](std::optional<std::uint64_t>) {};
      if (refusal == ItsEffectPutsItBack) {
        // Runs once here with b selected and does nothing. Later it sees c after the pick and
        // writes b back.
        orv_reactive::Effect::create([selected] {
          if (selected.get() != key_hash_str("b")) selected.set(key_hash_str("b"));
        });
      }
      f.build(std::move(row_list));
      f.h.backend->run_posted();
      auto selections = [](const std::vector<list::ListUpdate>& updates) {
        std::vector<std::vector<std::uint64_t>> out;
        for (const auto& update : updates)
          if (const auto* s = std::get_if<list::ListSelection>(&update)) out.push_back(s->display_indices);
        return out;
      };
      EXPECT_EQ(selections(f.deliver()), (std::vector<std::vector<std::uint64_t>>{{1}}));

      PieceHarness::send(f.node, event_kind::selected, orv_core::tree::AnyValue::of(std::int64_t{2}));
      f.h.backend->run_posted();
      EXPECT_EQ(selected.get_untracked(), key_hash_str("b"));
      const auto updates = f.deliver();
      const auto sent = selections(updates);
      // Guards back(), which is undefined on an empty vector. How many selections are sent on the
      // way is left open; the last one has to be row 1, where b is.
      ASSERT_FALSE(sent.empty()) << "the native list is put back";
      EXPECT_EQ(sent.back(), std::vector<std::uint64_t>{1});
      EXPECT_EQ(count_of<list::ListScrollTo>(updates), 0u) << "the row the user left is not scrolled to";
    });
  }
}

// A writer may take another row than the one picked (the first of a group,
// say): the native list moves once to the row it took.
TEST(List, ANativePickTheWriterMovesElsewhereReachesTheNativeListOnce) {
  on_fresh_thread([] {
    ListFixture f;
    orv_pieces::testing::PostingToBackend posting(*f.h.backend);
    auto selected = Signal<std::optional<std::uint64_t>>::create(key_hash_str("b"));
    auto row_list = keyed_selection_list(Signal<Texts>::create({"a", "b", "c"}), selected);
    // Ignores the row offered and takes a instead. The pick is row 2 (c) and the old selection row
    // 1 (b), so the single update {0} shows that neither was sent in between.
    row_list.selection->write = [selected](std::optional<std::uint64_t>) { selected.set(key_hash_str("a")); };
    f.build(std::move(row_list));
    f.h.backend->run_posted();
    (void)f.deliver();

    PieceHarness::send(f.node, event_kind::selected, orv_core::tree::AnyValue::of(std::int64_t{2}));
    f.h.backend->run_posted();
    EXPECT_EQ(selected.get_untracked(), key_hash_str("a"));
    std::vector<std::vector<std::uint64_t>> sent;
    for (const auto& update : f.deliver())
      if (const auto* s = std::get_if<list::ListSelection>(&update)) sent.push_back(s->display_indices);
    EXPECT_EQ(sent, (std::vector<std::vector<std::uint64_t>>{{0}}));
  });
}

// The selection effect runs before the rows effect: a new selection made
// with a reorder in one turn must still reveal the row where it now is.
TEST(List, ASelectionMadeWithAReorderRevealsTheRowWhereItIsNow) {
  on_fresh_thread([] {
    ListFixture f;
    orv_pieces::testing::PostingToBackend posting(*f.h.backend);
    auto items = Signal<Texts>::create({"a", "b", "c", "d", "e"});
    auto selected = Signal<std::optional<std::uint64_t>>::create(key_hash_str("a"));
    f.build(keyed_selection_list(items, selected));
    f.h.backend->run_posted();
    f.deliver();

    // The batch makes both writes one turn, so the selection effect can run while the list still
    // has the old order.
    orv_reactive::batch([&] {
      items.set({"e", "d", "c", "b", "a"});
      selected.set(key_hash_str("b"));
    });
    f.h.backend->run_posted();
    std::vector<std::vector<std::uint64_t>> selections;
    std::vector<std::uint64_t> scrolls;
    for (const auto& update : f.deliver()) {
      if (const auto* s = std::get_if<list::ListSelection>(&update)) selections.push_back(s->display_indices);
      if (const auto* s = std::get_if<list::ListScrollTo>(&update)) scrolls.push_back(s->display_index);
    }
    ASSERT_FALSE(selections.empty());
    // b moves from index 1 to index 3. A lookup in the old order would give 1, which is now the
    // row of d. Only the last selection sent is checked, but the list must scroll exactly once.
    EXPECT_EQ(selections.back(), (std::vector<std::uint64_t>{3}));
    EXPECT_EQ(scrolls, (std::vector<std::uint64_t>{3})) << "b, not the row b was at";
  });
}

// Posted tasks run when the fixture's backend runs its posts.
struct PostingListFixture : ListFixture {
  // Uses the backend of the base's harness, which exists by then because a base is constructed
  // before the members of the derived struct.
  orv_pieces::testing::PostingToBackend posting{*h.backend};
  // The posted tasks are what send the updates, so they run first; delivering first would return
  // an empty result for the change just made.
  std::vector<list::ListUpdate> run_posted() {
    h.backend->run_posted();
    return deliver();
  }
};

// Native events carry row indexes, and the callbacks receive keys. A single selection reports a
// tap and a change, while a multiple selection reports a change alone.
TEST(List, SelectionEventsReachTheCallbacksByKey) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    orv_core::tree::AnyValue payload;
    std::vector<std::string> tapped;
    std::vector<Texts> changes;
  };
  const auto many = [](std::vector<std::uint64_t> rows) {
    return orv_core::tree::AnyValue::of(std::move(rows));
  };
  // Rows 7 and -1 do not exist among five rows: no tap is reported, but one change with no keys
  // is. In {4, 9, 1} the missing row 9 is dropped and the order given is kept, which yields e and
  // b. The array is not const because each payload is moved into its event.
  Case cases[] = {
      {"select 3", event_kind::selected, orv_core::tree::AnyValue::of(std::int64_t{3}), {"d"}, {{"d"}}},
      {"select 7", event_kind::selected, orv_core::tree::AnyValue::of(std::int64_t{7}), {}, {{}}},
      {"select -1", event_kind::selected, orv_core::tree::AnyValue::of(std::int64_t{-1}), {}, {{}}},
      {"select many", event_kind::selection_changed, many({4, 9, 1}), {}, {{"e", "b"}}},
  };
  for (Case& c : cases) {
    on_fresh_thread([&] {
      ListFixture f;
      std::vector<std::string> tapped;
      std::vector<Texts> changes;
      auto row_list = text_list(Signal<Texts>::create({"a", "b", "c", "d", "e"}),
                                std::make_shared<CellCounter>());
      row_list.on_tap = [&](const std::string& key) { tapped.push_back(key); };
      row_list.on_selection_change = [&](const Texts& keys) { changes.push_back(keys); };
      f.build(std::move(row_list));
      PieceHarness::send(f.node, c.kind, std::move(c.payload));
      EXPECT_EQ(tapped, c.tapped) << c.name;
      EXPECT_EQ(changes, c.changes) << c.name;
    });
  }
}

// Keys may be optional, as for a separator among the rows. Such a row still takes a place in the
// native list, under key 0, but activating it must not reach the application.
TEST(List, RowsWithoutAKeyFireNoCallbacks) {
  on_fresh_thread([] {
    using Entry = std::pair<std::string, std::optional<std::string>>;
    using EntryList = List<Entry, std::optional<std::string>>;
    ListFixture f;
    const std::vector<Entry> entries{{"Trips", "trips"}, {"---", std::nullopt}, {"Saved", "saved"}};
    std::vector<std::string> activated;
    EntryList row_list([&] { return entries; }, [](const Entry& e) { return e.second; },
                       [](const EntryList::RowState&) -> AnyPiece { return leaves::LabelPiece("x"); });
    // Dereferences the key without a check and so relies on the list not calling it for a row
    // without one.
    row_list.on_activate = [&](const std::optional<std::string>& key) { activated.push_back(*key); };
    f.build(std::move(row_list));
    // Row 1 has no key and row 3 lies past the end, so of the four events just those for rows 0
    // and 2 arrive.
    for (std::uint64_t row : {0, 1, 2, 3})
      PieceHarness::send(f.node, event_kind::activated, orv_core::tree::AnyValue::of(row));
    EXPECT_EQ(activated, (Texts{"trips", "saved"}));
    EXPECT_EQ(f.native->keys(), (std::vector<std::uint64_t>{key_hash_str("trips"), 0, key_hash_str("saved")}));
  });
}

// Follows an appearance on its own, without a list. Of 0.5, 0.5 and 0.25 the repeated value is
// skipped. The two NaN writes both go out, because a NaN compares unequal even to itself, which
// makes four in all.
TEST(List, AnAppearanceIsSentOnlyWhenItChangesAndANaNAlways) {
  on_fresh_thread([] {
    PieceHarness h;
    auto red = Signal<double>::create(0.5);
    std::vector<double> sent;
    follow_cell_appearance(
        [red]() -> CellAppearance { return orv_spec::ColorRef(orv_spec::Rgba{red.get(), 0, 0, 1}); },
        [&sent](const CellAppearance& look) {
          sent.push_back(std::get<orv_spec::Rgba>(look->value()).r);
        });
    PieceHarness::write(red, 0.5);
    PieceHarness::write(red, 0.25);
    EXPECT_EQ(sent, (std::vector<double>{0.5, 0.25}));
    PieceHarness::write(red, std::nan(""));
    PieceHarness::write(red, std::nan(""));
    EXPECT_EQ(sent.size(), 4u) << "a NaN never equals the record sent";
  });
}

// The appearance reads the row's item, so it depends on the row as the label does. The cell must
// show its label as usual, and the appearance is computed exactly twice for one realised cell.
TEST(List, CellsWithAnAppearanceStillShowTheirRow) {
  on_fresh_thread([] {
    ListFixture f;
    int computed = 0;
    auto row_list = text_list(Signal<Texts>::create({"a"}), std::make_shared<CellCounter>());
    row_list.row_appearance = [&computed](const TextList::RowState& row) -> CellAppearance {
      ++computed;
      row.item.get();
      return std::nullopt;
    };
    f.build(std::move(row_list));
    f.native->realise(0, 0, 320);
    EXPECT_EQ(f.shown_text(0), "item a");
    EXPECT_EQ(computed, 2) << "once for the build, once for the effect's first run";
  });
}

// Anything in a row that reacts to the new item may look at the key, so the key has to be the new
// one by then. Two effects in one cell record the order of the writes.
TEST(List, RebindingWritesTheKeyBeforeTheItem) {
  on_fresh_thread([] {
    ListFixture f;
    std::vector<std::string> writes;
    auto items = Signal<Texts>::create({"a", "b", "c"});
    TextList row_list([items] { return items.get(); }, [](const std::string& s) { return s; },
                      [&writes](const TextList::RowState& row) -> AnyPiece {
                        // Late effects, so each reports the write that woke it.
                        orv_reactive::Effect::create(
                            [&writes, key = row.key, first = true]() mutable {
                              // The signal is read before the check for the first run, as that
                              // first read is what subscribes the effect. std::exchange returns
                              // true once, so the run at creation is not recorded.
                              key.get();
                              if (!std::exchange(first, false)) writes.push_back("key");
                            });
                        orv_reactive::Effect::create(
                            [&writes, item = row.item, first = true]() mutable {
                              item.get();
                              if (!std::exchange(first, false)) writes.push_back("item");
                            });
                        return leaves::LabelPiece("row");
                      });
    f.build(std::move(row_list));
    f.native->realise(0, 0, 320);
    // The cell is kept when unbound, so showing row 2 rebinds it. Without the reuse a second cell
    // would be built, and its effects would record nothing.
    f.native->unbind_all();
    orv_reactive::batch([&] { f.native->realise(2, 2, 320); });
    EXPECT_EQ(writes, (Texts{"key", "item"}));
  });
}

// The provider returns new actions for the row asked about, and each handler captures that row.
// The choice must therefore arrive at the right side, row and position.
TEST(List, SwipeActionsRunTheHandlerOfTheChosenActionOnItsSide) {
  on_fresh_thread([] {
    ListFixture f;
    std::vector<std::string> ran;
    auto row_list = text_list(Signal<Texts>::create({"a", "b"}), std::make_shared<CellCounter>());
    row_list.trailing_swipe = [&](std::uint64_t row) {
      return std::vector<RowSwipeAction>{
          {{"Flag", std::nullopt, 0, std::nullopt}, [&ran, row] { ran.push_back(fmt::format("flag {}", row)); }},
          {{"Delete", std::nullopt, 1, std::nullopt}, [&ran, row] { ran.push_back(fmt::format("delete {}", row)); }}};
    };
    f.build(std::move(row_list));
    auto& driver = f.native->driver();
    EXPECT_EQ(driver.swipe_offer(1, list::SwipeSide::Trailing).size(), 2u);
    EXPECT_TRUE(driver.swipe_offer(1, list::SwipeSide::Leading).empty());
    // Position 1 on the trailing side is Delete. The three calls after it name a position that is
    // not offered, a side without a provider and a row past the end, so "delete 1" stays the only
    // entry.
    driver.swipe_perform(1, list::SwipeSide::Trailing, 1);
    driver.swipe_perform(1, list::SwipeSide::Trailing, 5);
    driver.swipe_perform(1, list::SwipeSide::Leading, 0);
    driver.swipe_perform(2, list::SwipeSide::Trailing, 0);
    EXPECT_EQ(ran, (Texts{"delete 1"}));
  });
}

// A row past the end (the items shrank since the native list asked, or an
// event names it) is no row: the providers are never asked about it.
TEST(List, SwipeActionsForARowPastTheEndAskNoProvider) {
  on_fresh_thread([] {
    ListFixture f;
    std::vector<std::uint64_t> asked;
    auto row_list = text_list(Signal<Texts>::create({"a", "b"}), std::make_shared<CellCounter>());
    row_list.trailing_swipe = [&](std::uint64_t row) {
      asked.push_back(row);
      return std::vector<RowSwipeAction>{{{"Flag", std::nullopt, 0, std::nullopt}, [] {}}};
    };
    const NodeId node = f.build(std::move(row_list));
    EXPECT_TRUE(f.native->driver().swipe_offer(2, list::SwipeSide::Trailing).empty());
    // The second way in: the event is sent to the node instead of through the driver, and names
    // row 5 of two. Both ways have to reject the row before asking the provider.
    shell::send_node_event(node.to_word(),
                           NativeEvent{event_kind::swipe_action,
                                       orv_core::tree::AnyValue::of(orv_core::tree::SwipeChoice{5, 0, 1})});
    EXPECT_TRUE(asked.empty());
  });
}

TEST(List, SelectedRowsAndScrollRequestsArePostedOncePerChange) {
  on_fresh_thread([] {
    PostingListFixture f;
    auto items = Signal<Texts>::create({"a", "b", "c"});
    auto chosen = Signal<std::vector<std::uint64_t>>::create({1});
    auto request = Signal<std::optional<ScrollRequest>>::create(std::nullopt);
    auto row_list = text_list(items, std::make_shared<CellCounter>());
    // Reading the items makes the function run again on each item change although its answer stays
    // {1}. The list has to compare the answer with the last one and send nothing when they are
    // equal.
    row_list.selected_rows = [chosen, items] {
      items.get();  // an unrelated read
      return chosen.get();
    };
    // The first function reads the request and the second clears it once it has been taken.
    row_list.scroll_requests = ScrollRequests{
        [request] { return request.get(); }, [request] { request.set(std::nullopt); }};
    f.build(std::move(row_list));
    EXPECT_EQ(count_of<list::ListSelection>(f.run_posted()), 1u) << "the first selection";
    PieceHarness::write(items, Texts{"a", "b", "c", "d"});
    EXPECT_EQ(count_of<list::ListSelection>(f.run_posted()), 0u) << "the same rows again";
    PieceHarness::write(request, std::optional(ScrollRequest{2, 0, 1}));
    const auto updates = f.run_posted();
    ASSERT_EQ(count_of<list::ListScrollTo>(updates), 1u);
    EXPECT_EQ(request.get_untracked(), std::nullopt) << "the request is cleared";
    // Clearing the request is itself a change of the signal, and it must not lead to another
    // scroll.
    EXPECT_EQ(count_of<list::ListScrollTo>(f.run_posted()), 0u);
  });
}

// The rows the selected-rows function gives, in the posted selections.
std::vector<std::vector<std::uint64_t>> selections_of(const std::vector<list::ListUpdate>& updates) {
  // Keeps the order of sending, with an inner vector for each selection sent. A cleared selection
  // appears as an empty inner vector, which differs from an empty result, where no selection was
  // sent.
  std::vector<std::vector<std::uint64_t>> out;
  for (const auto& update : updates)
    if (const auto* selection = std::get_if<list::ListSelection>(&update)) out.push_back(selection->display_indices);
  return out;
}

// The native list shows a tapped row selected at once; where the
// application's selected rows do not take the tap (a row that opens
// nothing, a refused choice), the native list goes back to them.
TEST(List, ATapTheSelectedRowsDoNotTakeIsUndoneNatively) {
  on_fresh_thread([] {
    using Rows = std::vector<std::vector<std::uint64_t>>;
    PostingListFixture f;
    auto items = Signal<Texts>::create({"a", "b", "c"});
    auto chosen = Signal<std::vector<std::uint64_t>>::create({0});
    auto row_list = text_list(items, std::make_shared<CellCounter>());
    row_list.selected_rows = [chosen] { return chosen.get(); };
    // The application's side: a tap on c changes the chosen rows, and a tap on any other key
    // leaves them as they are.
    row_list.on_tap = [chosen](const std::string& key) {
      if (key == "c") chosen.set({2});  // only "c" opens anything
    };
    f.build(std::move(row_list));
    EXPECT_EQ(selections_of(f.run_posted()), (Rows{{0}}));

    // Does the whole round for one event: send it, run what it posted and return the selections
    // that came back to the native list.
    const auto tap = [&](std::uint8_t kind, orv_core::tree::AnyValue payload) {
      PieceHarness::send(f.node, kind, std::move(payload));
      return selections_of(f.run_posted());
    };
    EXPECT_EQ(tap(event_kind::selected, orv_core::tree::AnyValue::of(std::int64_t{1})), (Rows{{0}}))
        << "a refused tap";
    EXPECT_EQ(tap(event_kind::selected, orv_core::tree::AnyValue::of(std::int64_t{2})), (Rows{{2}}))
        << "a tap taken is shown once";
    // Writes {2} over {2}: the native list already shows that row, so nothing is sent.
    EXPECT_EQ(tap(event_kind::selected, orv_core::tree::AnyValue::of(std::int64_t{2})), Rows{})
        << "a tap on the selected row";
    // No on_selection_change handler is set, so the chosen rows stay {2} although the native list
    // now shows 0 and 2. One update takes it back.
    EXPECT_EQ(tap(event_kind::selection_changed, orv_core::tree::AnyValue::of(std::vector<std::uint64_t>{0, 2})),
              (Rows{{2}}))
        << "rows added natively that the application does not take";
  });
}

// Rows are grouped by the hash of their first letter: a1 and a2 form one section, b1 the other.
// Separate counters show that headers come from the header builder and rows from the row builder.
TEST(List, SectionHeadersAreBuiltFromTheHeaderBuilder) {
  on_fresh_thread([] {
    ListFixture f;
    auto headers = std::make_shared<CellCounter>();
    auto rows = std::make_shared<CellCounter>();
    auto row_list = text_list(Signal<Texts>::create({"a1", "a2", "b1"}), rows);
    row_list.sections = TextList::Sections{
        [](const std::string& s) { return key_hash_str(s.substr(0, 1)); },
        label_rows<std::string, std::string>(headers)};
    f.build(std::move(row_list));
    // The native keys include the headers, so two headers and three rows make entries 0 to 4. A
    // range taken from the item count would miss the last two.
    f.native->realise(0, f.native->keys().size() - 1, 320);
    EXPECT_EQ(headers->built, 2) << "one per section";
    EXPECT_EQ(rows->built, 3);
    EXPECT_EQ(f.shown_text(0), "item a1") << "a header shows its section's first row";
  });
}

// The first value of the signal travels in the props, so no option update follows the build. The
// two later writes, on and off again, are sent one by one and not reduced to their final value.
TEST(List, EditingFromASignalIsSentOnEveryLaterChange) {
  on_fresh_thread([] {
    ListFixture f;
    auto editing = Signal<std::uint8_t>::create(0);
    auto row_list = text_list(Signal<Texts>::create({"a"}), std::make_shared<CellCounter>());
    row_list.editing = sources::FlagSource::computed([editing] { return editing.get(); });
    f.build(std::move(row_list));
    EXPECT_EQ(count_of<list::ListOption>(f.deliver()), 0u) << "the props carry the first value";
    PieceHarness::write(editing, std::uint8_t{1});
    PieceHarness::write(editing, std::uint8_t{0});
    EXPECT_EQ(count_of<list::ListOption>(f.deliver()), 2u);
  });
}

// One report of the visible range feeds three signals: the scroll position, the visible range and
// the flag for being at the end.
TEST(List, AScrollStateRecordsTheFirstVisibleRowByKey) {
  on_fresh_thread([] {
    ListFixture f;
    const auto state = containers::ScrollState::create();
    auto row_list = text_list(Signal<Texts>::create({"a", "b", "c"}), std::make_shared<CellCounter>());
    row_list.scroll_state = state;
    auto visible = Signal<VisibleRange>::create({});
    row_list.visible_range = visible;
    f.build(std::move(row_list));
    f.native->show_range(1, 2, 0);
    const auto position = state.position.get_untracked();
    // Ends the lambda here if no row was recorded, as the next line dereferences it.
    ASSERT_TRUE(position.row.has_value());
    EXPECT_EQ(*position.row, (containers::ScrollRow{key_hash_str("b"), 1}));
    // The native list reports its last visible row, 2, while VisibleRange holds the index after
    // it, hence 3.
    EXPECT_EQ(visible.get_untracked(), (VisibleRange{1, 3}));
    EXPECT_TRUE(state.at_end.get_untracked()) << "no distance left to the end";
  });
}

}  // namespace
}  // namespace orv_pieces::structure
