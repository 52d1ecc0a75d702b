/*
 * Checks how a list answers taps, reordering, row actions and scrolling. The selection rules are
 * tested on a bare RowSelection through apply_list_tap, while the on_list_ handlers run against a
 * list on the fake shim. A handler checks the row it is given, asks the closures of the
 * ListDriver, and answers through a return value, a delivered event, shim calls, or rows marked
 * for rebinding with an update posted. Each list is configured and its posted work run before the
 * handler is called, so logged calls and pending posts belong to the handler alone.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "orv/core/tree/event_kinds.hpp"
#include "orv/testing/log_capture.hpp"
#include "list_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using namespace orv_core::list;
namespace kind = orv_core::tree::event_kind;

// Rows 5 (a header) and 6 (inert) never enter a range selection.
ListDriver ten_rows_with_header_and_inert(std::uint64_t rows = 10) {
  // Keys are the row plus 100, so a key passed where a row belongs, or the reverse, shows up: row
  // 2 has key 102.
  ListDriver d;
  d.count = [rows] { return rows; };
  d.display_key = [](std::uint64_t row) { return row + 100; };
  d.is_section_header = [](std::uint64_t row) { return row == 5; };
  d.is_decoration = [](std::uint64_t row) { return row == 6; };
  return d;
}

TEST(ListTap, SelectionRules) {
  // None means that no event comes back and the selection stays as it was. Activated leaves the
  // selection alone too, but reports the row.
  enum Expect { None, Activated, Single, Multi };
  struct Case {
    const char* name;
    std::int32_t flags;
    bool multi;
    std::set<std::uint64_t> before;
    std::optional<std::uint64_t> anchor;
    std::int64_t row;
    Expect expect;
    // For Multi this is also the expected event payload, in ascending row order.
    std::set<std::uint64_t> after;
    std::int64_t single = -1;  // the single-selection payload
    std::uint64_t rows = 10;
    bool selectable = true;
    bool activatable = true;
  };
  // In the flags column 1 toggles, 2 extends, 4 activates, 16 selects all, 32 adds, 64 removes and
  // 0 is a plain tap. Extending from anchor 1 to row 8 covers 1..8 without 5 and 6, which leaves
  // {1, 2, 3, 4, 7, 8}. With five rows an anchor of 9 is pulled back to row 4, so extending to row
  // 2 gives {2, 3, 4}. On a single-selection list, select all, extend and toggle come down to
  // selecting the tapped row.
  const Case cases[] = {
      {"activation", 4, false, {1}, {}, 3, Activated, {1}},
      {"activation when not enabled", 4, false, {1}, {}, 3, None, {1}, -1, 10, true, false},
      {"activation past the end", 4, false, {1}, {}, 10, None, {1}},
      {"tap on a list without selection", 0, false, {}, {}, 3, None, {}, -1, 10, false},
      {"select all", 16, true, {1}, {}, 2, Multi, {0, 1, 2, 3, 4, 7, 8, 9}},
      {"select all on a single list", 16, false, {1}, {}, 2, Single, {2}, 2},
      {"add, single", 32, false, {1}, {}, 3, Single, {3}, 3},
      {"add, multi", 32, true, {1}, {}, 3, Multi, {1, 3}},
      {"remove the only one", 64, false, {3}, {}, 3, Single, {}, -1},
      {"extend from the anchor", 2, true, {1}, 1, 8, Multi, {1, 2, 3, 4, 7, 8}},
      {"extend without an anchor", 2, true, {}, {}, 4, Multi, {4}},
      {"extend from an anchor past the end", 2, true, {}, 9, 2, Multi, {2, 3, 4}, -1, 5},
      {"extend on a single list", 2, false, {1}, 1, 8, Single, {8}, 8},
      {"toggle off", 1, true, {1, 3}, {}, 3, Multi, {1}},
      {"toggle on", 1, true, {1}, {}, 3, Multi, {1, 3}},
      {"toggle on a single list", 1, false, {1}, {}, 3, Single, {3}, 3},
      {"plain tap", 0, true, {1, 2}, {}, 7, Multi, {7}},
      {"plain tap on a header row", 0, false, {}, {}, 5, Single, {5}, 5},
      {"row before the start", 0, false, {1}, {}, -1, None, {1}},
      {"row past the end", 32, true, {1}, {}, 10, None, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ListDriver callbacks = ten_rows_with_header_and_inert(c.rows);
    ListProps props;
    props.selectable = c.selectable;
    props.activatable = c.activatable;
    props.multi_select = c.multi ? 1 : 0;
    // Without an anchor the flag is false and the row 0 is only a filler.
    RowSelection selection{c.before, c.anchor.has_value(), c.anchor.value_or(0)};
    const auto event = apply_list_tap(selection, props, c.flags, c.row, c.rows, callbacks);
    EXPECT_EQ(selection.rows, c.after);
    switch (c.expect) {
      case None: EXPECT_FALSE(event); break;
      case Activated:
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, kind::activated);
        // The payload types differ: activation carries an unsigned row, single selection a signed
        // one, because -1 there reports that nothing is selected.
        EXPECT_EQ(*event->payload_as<std::uint64_t>(), static_cast<std::uint64_t>(c.row));
        break;
      case Single:
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, kind::selected);
        EXPECT_EQ(*event->payload_as<std::int64_t>(), c.single);
        break;
      case Multi:
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, kind::selection_changed);
        EXPECT_EQ(*event->payload_as<std::vector<std::uint64_t>>(),
                  std::vector<std::uint64_t>(c.after.begin(), c.after.end()));
        break;
    }
  }
}

TEST(ListTap, AnchorFollowsTapsButNotExtension) {
  const ListDriver callbacks = ten_rows_with_header_and_inert();
  ListProps props;
  props.selectable = true;
  props.multi_select = 1;
  RowSelection selection;
  apply_list_tap(selection, props, 0, 2, 10, callbacks);
  // Extending selects 2..4 but leaves the anchor on row 2, where the plain tap put it. The next
  // extension, to row 0, therefore gives {0, 1, 2}; from an anchor on row 4 it would have given
  // 0..4.
  apply_list_tap(selection, props, 2, 4, 10, callbacks);
  EXPECT_EQ(selection.anchor_row, 2u);
  apply_list_tap(selection, props, 2, 0, 10, callbacks);
  EXPECT_EQ(selection.rows, (std::set<std::uint64_t>{0, 1, 2}));
}

class ListCallbacksTest : public ::testing::Test, public testing::ListFixture {
 protected:
  // Configuring may post work and call the shim. Both are flushed here so that a test can count
  // posts and calls from zero.
  Element configured(ListDriver d, ListProps props = {}) {
    Element list = create_list(props, 9);
    backend.configure_list(handle_of(list), std::move(d));
    shim.run_posted();
    shim.clear_log();
    return list;
  }
  std::uint8_t dirty_bits(Element list) { return native_lists().borrow()->at(list).dirty_bits; }
};

TEST_F(ListCallbacksTest, TapSendsTheSelectionAndTheEvent) {
  ListProps props;
  props.selectable = true;
  props.multi_select = 1;
  Element list = configured(ten_rows_with_header_and_inert(), props);
  std::vector<std::int32_t> sent;
  // The rows arrive as a pointer and a count. They are copied during the call so that the test
  // does not depend on how long the array lives.
  shim.on("orv_winui_list_set_selected", [&](orv::testing::FakeCall& call) {
    const auto* rows = call.pointer<const std::int32_t>(1);
    sent.assign(rows, rows + call.integer(2));
  });
  on_list_tap(list, 3, 32);
  on_list_tap(list, 1, 32);
  // Row 3 was tapped first, yet the rows are sent in ascending order.
  EXPECT_EQ(sent, (std::vector<std::int32_t>{1, 3}));
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].context, 9u);
  EXPECT_EQ(payload<std::vector<std::uint64_t>>(1), (std::vector<std::uint64_t>{1, 3}));

  // Header and inert rows cannot be tapped at all.
  for (std::int32_t row : {5, 6}) on_list_tap(list, row, 0);
  // on_list_tap does this filtering: apply_list_tap itself selects a header row, as the "plain tap
  // on a header row" case shows.
  EXPECT_EQ(delivered.size(), 2u);
  EXPECT_EQ(shim.count("orv_winui_list_set_selected"), 2u);
  on_list_tap(nullptr, 1, 0);  // an unknown list
  EXPECT_EQ(delivered.size(), 2u);
}

TEST_F(ListCallbacksTest, ReorderTarget) {
  struct Case {
    const char* name;
    std::int32_t from, to;
    // What move_target returns. A negative answer refuses the move, and one past the end is
    // brought back to the last row, so 15 becomes 9 in ten rows.
    std::int64_t answer;
    bool has_pair;
    std::int32_t expected;
  } cases[] = {
      {"answer past the end", 2, 3, 15, true, 9},
      {"answer inside", 2, 3, 4, true, 4},
      {"from past the end", 10, 3, 4, true, -1},
      {"to before the start", 2, -1, 4, true, -1},
      {"refused", 2, 3, -1, true, -1},
      {"no reorder pair", 2, 3, 4, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListDriver d = ten_rows_with_header_and_inert();
    // Reordering needs both closures. With neither set, the handler answers -1, just as for a
    // refusal.
    if (c.has_pair) {
      d.move_target = [&](std::uint64_t, std::uint64_t) { return c.answer; };
      d.move = [](std::uint64_t, std::uint64_t) {};
    }
    Element list = configured(std::move(d));
    EXPECT_EQ(on_list_reorder_target(list, c.from, c.to), c.expected);
    dispose_list(list);
  }
}

TEST_F(ListCallbacksTest, MoveCallsTheHandlerAndRebinds) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> moves;
  ListDriver d = ten_rows_with_header_and_inert();
  d.move_target = [](std::uint64_t, std::uint64_t to) { return static_cast<std::int64_t>(to); };
  d.move = [&](std::uint64_t from, std::uint64_t to) { moves.emplace_back(from, to); };
  Element list = configured(std::move(d));
  // A move onto its own row still reaches the handler.
  on_list_move(list, 3, 3);
  on_list_move(list, 3, 10);  // past the end: nothing
  EXPECT_EQ(moves, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{3, 3}}));
  // A move shifts other rows as well, so the whole list is marked for rebinding, not just the two
  // rows named.
  EXPECT_EQ(dirty_bits(list), kRebindAll);
  EXPECT_EQ(shim.pending_posts(), 1u);
}

TEST_F(ListCallbacksTest, CellActionsListBothSidesThenDelete) {
  ListDriver d = ten_rows_with_header_and_inert();
  d.swipe_offer = [](std::uint64_t, SwipeSide side) {
    std::vector<SwipeAction> actions;
    if (side == SwipeSide::Trailing) {
      actions.push_back({"Archive", std::nullopt, 0, std::nullopt});
      actions.push_back({"Flag", orv_spec::ColorRef(orv_geometry::Rgba{1, 0, 0, 1}), 2, std::uint8_t{0}});
    }
    return actions;
  };
  d.swipe_perform = [](std::uint64_t, SwipeSide, std::uint64_t) {};
  d.can_delete = [](std::uint64_t) { return true; };
  d.remove = [](std::uint64_t) {};
  ListProps props;
  props.delete_label = "Delete";
  Element list = configured(std::move(d), props);
  on_list_cell_actions(list, cell(0), 2);
  const auto calls = shim.calls();
  // One begin, three adds and one end.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].entry, "orv_winui_list_action_begin");
  EXPECT_EQ(calls[4].entry, "orv_winui_list_action_end");
  struct Added {
    std::int64_t side, index;
    std::string title;
    std::int64_t role;
  };
  // Side 1 is trailing. Delete comes after the offered actions and has index -1 because it is not
  // one of swipe_offer's answers; on_list_action receives the same -1 when the user picks it.
  const Added expected[] = {{1, 0, "Archive", 0}, {1, 1, "Flag", 2}, {1, -1, "Delete", 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& call = calls[i + 1];
    EXPECT_EQ(call.integer(2), 102);  // the row's key
    EXPECT_EQ(call.integer(3), expected[i].side);
    EXPECT_EQ(call.integer(4), expected[i].index);
    EXPECT_EQ(call.text(5), expected[i].title);
    EXPECT_EQ(call.integer(7), expected[i].role);
  }
  EXPECT_EQ(calls[3].text(6), "E74D");
  EXPECT_EQ(calls[1].text(6), "");
  // The colour travels as a pointer, which is null for an action without one.
  EXPECT_EQ(calls[1].pointer<const double>(8), nullptr);
  EXPECT_NE(calls[2].pointer<const double>(8), nullptr);

  shim.clear_log();
  on_list_cell_actions(list, cell(0), 5);   // a header carries no actions
  on_list_cell_actions(list, cell(0), 10);  // past the end
  EXPECT_TRUE(shim.log().empty());
}

TEST_F(ListCallbacksTest, InvokedActionsCheckTheRowKey) {
  std::vector<std::string> calls;
  bool deletable = true;
  ListDriver d = ten_rows_with_header_and_inert();
  d.swipe_offer = [](std::uint64_t, SwipeSide) { return std::vector<SwipeAction>{}; };
  d.swipe_perform = [&](std::uint64_t row, SwipeSide side, std::uint64_t action) {
    calls.push_back(fmt::format("perform {} {} {}", row, static_cast<int>(side), action));
  };
  d.can_delete = [&](std::uint64_t) { return deletable; };
  d.remove = [&](std::uint64_t row) { calls.push_back(fmt::format("remove {}", row)); };
  Element list = configured(std::move(d));

  // Row 2 now has key 102, so 999 belongs to a row that has since moved or gone. Acting on the
  // index alone would hit the wrong row.
  on_list_action(list, 2, 999, 1, 0);  // the row's key moved on
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(shim.pending_posts(), 0u);

  on_list_action(list, 2, 102, 1, 1);
  // Index -1 means delete on either side, so this calls remove and not swipe_perform.
  on_list_action(list, 3, 103, 0, -1);
  deletable = false;
  // can_delete is asked again when the choice arrives, so an earlier yes does not let row 4 be
  // removed.
  on_list_action(list, 4, 104, 1, -1);  // the guard changed its mind
  EXPECT_EQ(calls, (std::vector<std::string>{"perform 2 1 1", "remove 3"}));
  EXPECT_EQ(dirty_bits(list), kRebindAll);
  // Two actions ran, but they share one pending update.
  EXPECT_EQ(shim.pending_posts(), 1u);
}

// A row's actions follow its data: row 2 offers "Mark read" while unread
// and "Mark unread" once read, under the same key. A choice runs only when
// the row still offers, where the user chose, the action its cell showed.
TEST_F(ListCallbacksTest, AChoiceRunsOnlyTheActionTheCellShowed) {
  struct Case {
    const char* name;
    bool read_after;        // the row's state when the choice arrives
    bool flag_after;        // whether it offers a second action then
    std::int32_t index;     // the index chosen on side 0
    bool runs;
  } cases[] = {
      {"unchanged", false, true, 0, true},
      {"the action changed under the same key", true, true, 0, false},
      {"other data changed, the action looks the same", false, false, 0, true},
      {"the action is gone", false, false, 1, false},
      {"an index the cell never showed", false, true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool read = false, flag = true;
    std::vector<std::string> performed;
    ListDriver d = ten_rows_with_header_and_inert();
    // The closure reads the two flags by reference, so its answer can change between building the
    // cell and the user's choice.
    d.swipe_offer = [&](std::uint64_t, SwipeSide side) {
      std::vector<SwipeAction> actions;
      if (side == SwipeSide::Leading) {
        actions.push_back({read ? "Mark unread" : "Mark read", std::nullopt, 0, std::nullopt});
        if (flag) actions.push_back({"Flag", std::nullopt, 0, std::uint8_t{3}});
      }
      return actions;
    };
    d.swipe_perform = [&](std::uint64_t row, SwipeSide side, std::uint64_t action) {
      performed.push_back(fmt::format("perform {} {} {}", row, static_cast<int>(side), action));
    };
    Element list = configured(std::move(d));
    on_list_cell_actions(list, cell(0), 2);
    read = c.read_after;
    flag = c.flag_after;
    // Key 102 still matches in each case, so only the comparison with the shown action can stop
    // the call. In the second case index 0 showed "Mark read" and is now "Mark unread", so nothing
    // runs; in the third only "Flag" has gone, and index 0 still runs.
    on_list_action(list, 2, 102, 0, c.index);
    EXPECT_EQ(performed, c.runs ? std::vector<std::string>{fmt::format("perform 2 0 {}", c.index)}
                                : std::vector<std::string>{});
    // Either way the row's actions are built again.
    EXPECT_EQ(dirty_bits(list), kRebindAll);
    // The driver's closures refer to locals of this iteration, so the list is disposed of before
    // they go out of scope.
    dispose_list(list);
  }
}

TEST_F(ListCallbacksTest, FaultInAClosureGivesTheFallback) {
  orv::testing::LogCapture log;
  ListDriver d = ten_rows_with_header_and_inert();
  // The return type is spelled out because a body that only throws would be deduced as void, which
  // does not fit a closure that returns a row.
  d.move_target = [](std::uint64_t, std::uint64_t) -> std::int64_t { throw std::runtime_error("boom"); };
  d.move = [](std::uint64_t, std::uint64_t) {};
  Element list = configured(std::move(d));
  // The exception stops at the handler, and the caller gets the same -1 as for a refused move.
  EXPECT_EQ(on_list_reorder_target(list, 1, 2), -1);
  EXPECT_EQ(log.messages("orv_process::ffi_guard"),
            std::vector<std::string>{"panic contained at an FFI boundary: boom"});
}

// The row's providers run before the shim starts rebuilding the cell's
// actions: one that faults leaves the cell the whole set it was last given,
// never a rebuild begun and not ended.
TEST_F(ListCallbacksTest, AFaultingProviderLeavesTheCellItsLastWholeSet) {
  enum Fault { None, Leading, Trailing, DeleteGuard };
  const std::pair<Fault, const char*> cases[] = {
      {Leading, "leading actions"}, {Trailing, "trailing actions"}, {DeleteGuard, "delete guard"}};
  for (const auto& [fault, name] : cases) {
    SCOPED_TRACE(name);
    orv::testing::LogCapture log;
    Fault now = None;
    // Throws only in the provider that `now` names, so with None the providers all answer
    // normally.
    const auto boom_at = [&now](Fault where) {
      if (now == where) throw std::runtime_error("boom");
    };
    ListDriver d = ten_rows_with_header_and_inert();
    d.swipe_offer = [&](std::uint64_t, SwipeSide side) {
      boom_at(side == SwipeSide::Leading ? Leading : Trailing);
      return std::vector<SwipeAction>{{side == SwipeSide::Leading ? "Pin" : "Archive", std::nullopt, 0, {}}};
    };
    d.swipe_perform = [](std::uint64_t, SwipeSide, std::uint64_t) {};
    d.can_delete = [&](std::uint64_t) {
      boom_at(DeleteGuard);
      return true;
    };
    d.remove = [](std::uint64_t) {};
    Element list = configured(std::move(d));
    on_list_cell_actions(list, cell(0), 2);
    // "Pin", "Archive" and delete: the whole set that the cell must keep.
    ASSERT_EQ(shim.count("orv_winui_list_action_add"), 3u);

    shim.clear_log();
    now = fault;
    on_list_cell_actions(list, cell(0), 2);
    // Not even the begin call is sent, whichever provider fails. A begin sent before asking them
    // could leave the cell half rebuilt.
    EXPECT_TRUE(shim.log().empty());
    EXPECT_EQ(log.messages("orv_process::ffi_guard"),
              std::vector<std::string>{"panic contained at an FFI boundary: boom"});

    // The next build, of this cell or another, is whole again.
    now = None;
    // A different cell and row show that the fault left nothing behind that blocks later builds.
    on_list_cell_actions(list, cell(1), 3);
    const auto calls = shim.calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.front().entry, "orv_winui_list_action_begin");
    EXPECT_EQ(calls.back().entry, "orv_winui_list_action_end");
    dispose_list(list);
  }
}

TEST_F(ListCallbacksTest, UserScrollResetsTheVisibleRows) {
  int resets = 0;
  ListDriver d = ten_rows_with_header_and_inert();
  d.reset = [&] { ++resets; };
  Element list = configured(std::move(d));
  on_list_scrolled(list);
  on_list_viewport(list);
  // Counting starts before the list is configured, so this one reset covers configuring, the
  // scroll and the viewport call together.
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(shim.pending_posts(), 1u);
}

}  // namespace
}  // namespace orv_toolkit_winui
