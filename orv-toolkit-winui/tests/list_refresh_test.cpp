/*
 * Drives the native list's refresh against a recording shim and checks which cells get bound,
 * unbound, measured or given swipe actions, and which are left alone. A test changes the realised
 * cells, the driver or the view, which queues a refresh. shim.run_posted() then runs the queue,
 * and the test reads trace, where the driver's cell calls are noted, and the shim's call log. Both
 * records keep growing until cleared, so a test empties them just before the step it counts.
 * ListRefresh works on a very long list with few realised cells, while ListSelectionByKey owns a
 * short editable set of keys and follows the selection through drags, deletes and reloads.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "orv/core/list/row_op.hpp"
#include "orv/spec/theme/palette.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "list_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
using namespace orv_core::list;

// Far more rows than the 40 realised cells, so work done per row instead of per cell would show at
// once in the counts. Rows run from 0 to 99,999, which makes kRows itself the first index past the
// end.
constexpr std::uint64_t kRows = 100'000;

class ListRefresh : public ::testing::Test, public testing::ListFixture {
 protected:
  // A configured list of 100,000 rows showing rows 500..539, refreshed once.
  void SetUp() override {
    list = create_list();
    // The cells have to be in place before the queue runs, because the refresh asks the shim which
    // cells are visible and binds those.
    realise(40, 500);
    backend.configure_list(handle_of(list), driver(kRows));
    shim.run_posted();
    // Empties both records, so a test's counts leave out the first refresh. The list itself keeps
    // its bound cells, which later refreshes compare against.
    trace.clear();
    shim.clear_log();
  }
  // Takes the path of an ordinary view update. Work on the cells is only queued here: a test must
  // call shim.run_posted() before it looks at binds or heights.
  void update(ListUpdate change) {
    backend.update_view(handle_of(list), "orv.list", AnyValue::of(std::move(change)), std::nullopt);
  }

  Element list = nullptr;
};

TEST_F(ListRefresh, FirstRefreshBindsOnlyTheRealisedCells) {
  // A second list is needed because the fixture's own has already had its first refresh. The shim
  // reports the same realised cells for it, rows 500 to 539.
  Element fresh = create_list();
  trace.clear();
  backend.configure_list(handle_of(fresh), driver(kRows));
  EXPECT_EQ(shim.run_posted(), 1u);
  EXPECT_EQ(count_prefix("bind "), 40u);
  EXPECT_EQ(trace.front(), "bind 500 c0");
  EXPECT_EQ(shim.last("orv_winui_list_set_length").integer(1), 100'000);
  // Count, then fill a buffer of exactly that size.
  const auto queries = shim.log("orv_winui_list_cells_visible");
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(shim.count("orv_winui_list_cell_set_height"), 40u);
  EXPECT_EQ(shim.last("orv_winui_list_cell_set_height").real(4), 30);
}

TEST_F(ListRefresh, ChangesInOneTurnGiveOneRefreshWithRebind) {
  // A height change alone binds nothing, a reload binds all realised cells. With the weaker change
  // first, the shared refresh must still carry out the stronger one, though the post was already
  // queued when the reload came.
  update(ListCellHeight{cell_handle(0), 40});  // tag 2
  update(ListReload{});                         // tag 0
  EXPECT_EQ(shim.pending_posts(), 1u);
  EXPECT_EQ(shim.run_posted(), 1u);
  EXPECT_EQ(shim.count("orv_winui_list_set_length"), 1u);
  EXPECT_EQ(count_prefix("bind "), 40u);  // every realised cell, and no other
  EXPECT_EQ(count_prefix("unbind "), 0u);
}

TEST_F(ListRefresh, UnchangedCellsAreLeftAlone) {
  // The refresh compares each realised cell with what it was last given. Row, generation, key,
  // width and measured height all stand, so nothing is sent; the 40 in the update is not passed on
  // as a height.
  update(ListCellHeight{cell_handle(0), 40});
  shim.run_posted();
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(shim.count("orv_winui_list_set_length"), 0u);  // no rebind: the length stands
  EXPECT_EQ(shim.count("orv_winui_list_cell_set_height"), 0u);
}

TEST_F(ListRefresh, ReusedCellIsUnboundThenBoundUnderItsNewRealisation) {
  // Cell 0 goes from row 500 to row 540, which lies outside 500..539 and so is shown by no other
  // cell. The generation moves along with the row, as for a cell that was recycled.
  realised[0].row = 540;
  realised[0].generation = 2;
  update(ListCellHeight{cell_handle(0), 40});
  shim.run_posted();
  // The order matters: the cell lets go of its old row before it takes the new one, and it is laid
  // out at its width of 320 only once the new content is there.
  EXPECT_EQ(trace, (std::vector<std::string>{"unbind c0", "bind 540 c0", "width c0 320"}));
  const auto height = shim.last("orv_winui_list_cell_set_height");
  EXPECT_EQ(height.pointer<void>(1), cell(0));
  EXPECT_EQ(height.integer(2), 2);  // the new generation
}

TEST_F(ListRefresh, ChangedKeyRebindsWithoutUnbinding) {
  // The cells keep their rows and only the keys differ, so each is bound over its present content.
  // Compare the reused cell above, whose row changed and which is unbound first.
  key_base = 7;  // every row's data changed
  update(ListCellHeight{cell_handle(0), 40});
  shim.run_posted();
  EXPECT_EQ(count_prefix("bind "), 40u);
  EXPECT_EQ(count_prefix("unbind "), 0u);
}

TEST_F(ListRefresh, EveryRealisedCellGetsTheActionsOfItsRowAsItIsNow) {
  // Row data may change under the same key, which binds no cell again: a
  // refresh still gives each realised cell the actions of its row now, and
  // builds again only those that differ from what the cell was given.
  std::string title = "Mark read", row_title;
  std::optional<std::uint64_t> changed_row;
  ListDriver d = driver(kRows);
  // The offer reads the test's locals by reference, so later steps can change what a row offers
  // without configuring the list again, which would bind the cells. While changed_row is empty it
  // equals no row, and all rows offer title.
  d.swipe_offer = [&](std::uint64_t row, SwipeSide) {
    return std::vector<SwipeAction>{{row == changed_row ? row_title : title, std::nullopt, 0, {}}};
  };
  d.swipe_perform = [](std::uint64_t, SwipeSide, std::uint64_t) {};
  backend.configure_list(handle_of(list), std::move(d));
  shim.run_posted();
  // Runs one refresh that binds nothing and leaves only its own calls in the log. The check for
  // zero binds shows that any actions built here come from comparing offers, not from a cell being
  // bound again.
  const auto refresh = [&] {
    trace.clear();
    shim.clear_log();
    on_list_viewport(list);
    shim.run_posted();
    EXPECT_EQ(count_prefix("bind "), 0u);
  };
  title = "Mark unread";
  refresh();
  ASSERT_EQ(shim.count("orv_winui_list_action_begin"), 40u);
  EXPECT_EQ(shim.last("orv_winui_list_action_add").text(5), "Mark unread");

  refresh();  // nothing changed
  EXPECT_EQ(shim.count("orv_winui_list_action_begin"), 0u);

  // Cell 7 shows row 500 + 7 = 507. Its offer alone changes, so one cell out of 40 is built again.
  changed_row = static_cast<std::uint64_t>(realised[7].row);
  row_title = "Archive";
  refresh();
  ASSERT_EQ(shim.count("orv_winui_list_action_begin"), 1u);
  EXPECT_EQ(shim.last("orv_winui_list_action_add").text(5), "Archive");
}

TEST_F(ListRefresh, RowsUnderOneKeyKeepEachTheirOwnActions) {
  // Rows 500 and 501, 502 and 503, ... share a key but offer other actions:
  // each cell keeps what its own row offers, is not built again while that
  // stands, and a choice on either cell runs.
  std::vector<std::string> performed;
  ListDriver d = driver(kRows);
  // Integer division pairs the rows: 500 / 2 and 501 / 2 are both 250. Anything remembered by key
  // alone would mix up the two cells' actions.
  d.display_key = [](std::uint64_t row) { return row / 2; };
  d.swipe_offer = [](std::uint64_t row, SwipeSide) {
    return std::vector<SwipeAction>{{row % 2 ? "Pin" : "Archive", std::nullopt, 0, {}}};
  };
  d.swipe_perform = [&](std::uint64_t row, SwipeSide, std::uint64_t index) {
    performed.push_back(fmt::format("perform {} {}", row, index));
  };
  backend.configure_list(handle_of(list), std::move(d));
  shim.run_posted();
  ASSERT_EQ(shim.count("orv_winui_list_action_begin"), 40u);

  shim.clear_log();
  on_list_viewport(list);
  shim.run_posted();
  EXPECT_EQ(shim.count("orv_winui_list_action_begin"), 0u) << "a refresh with nothing changed";

  // The calls name a row, its key, the side and the action's index. Both rows carry key 250, so
  // the key cannot tell them apart and the row number has to decide which one performs.
  on_list_action(list, 500, 250, 0, 0);
  on_list_action(list, 501, 250, 0, 0);
  EXPECT_EQ(performed, (std::vector<std::string>{"perform 500 0", "perform 501 0"}));
}

TEST_F(ListRefresh, KeptCellsTakeTheNewThemesActionColours) {
  // Even rows tint their action with a palette role, odd rows with a fixed
  // colour. After a theme change every kept cell shows what a cell built
  // now is given, and only cells whose colour moved are built again.
  const testing::KeepThemePalette keep;
  orv_spec::set_theme_palette(orv_spec::light_palette());
  ListDriver d = driver(kRows);
  d.swipe_offer = [](std::uint64_t row, SwipeSide side) {
    // With nothing offered on the leading side each cell adds one action, so a map from cell to
    // colour is enough to hold all that is shown.
    if (side == SwipeSide::Leading) return std::vector<SwipeAction>{};
    const orv_spec::ColorRef tint = row % 2 ? orv_spec::ColorRef(orv_geometry::Rgba{0, 0.5, 1, 1})
                                            : orv_spec::ColorRef::role(orv_spec::ThemeRole::Critical);
    return std::vector<SwipeAction>{{"Remove", tint, 1, {}}};
  };
  d.swipe_perform = [](std::uint64_t, SwipeSide, std::uint64_t) {};
  backend.configure_list(handle_of(list), std::move(d));
  shim.run_posted();
  ASSERT_EQ(shim.count("orv_winui_list_action_begin"), 40u);

  // The colour pointer lives only for the call: each is read as it comes.
  std::map<ElementHandle*, orv_geometry::Rgba> shown;
  shim.on("orv_winui_list_action_add", [&](orv::testing::FakeCall& call) {
    const double* c = call.pointer<const double>(8);
    shown[call.pointer<ElementHandle>(1)] = {c[0], c[1], c[2], c[3]};
  });
  orv_spec::set_theme_palette(orv_spec::dark_palette());
  shown.clear();
  trace.clear();
  on_appearance_changed();
  shim.run_posted();
  EXPECT_EQ(count_prefix("bind "), 0u);
  // Of rows 500 to 539, 20 are even and take the palette's colour, which moved. The 20 odd rows
  // have a fixed tint and must not appear in the map at all.
  EXPECT_EQ(shown.size(), 20u);
  // A copy is taken because the handler is still installed: the direct calls below write to shown
  // as well, under cell 63.
  const auto kept = shown;
  for (std::size_t i = 0; i < 40; ++i) {
    const auto row = realised[i].row;
    if (row % 2) continue;
    // Cell 63 is not among the 40 realised cells, so it stands in for a newly built one. Its
    // colour is the reference for what the kept cell of the same row must have been sent.
    on_list_cell_actions(list, cell(63), row);  // as a cell built now
    ASSERT_TRUE(kept.contains(cell(i))) << "row " << row;
    EXPECT_EQ(kept.at(cell(i)), shown.at(cell(63))) << "row " << row;
  }
  EXPECT_EQ(shown.at(cell(63)), orv_spec::dark_palette()[orv_spec::ThemeRole::Critical]);

  shim.clear_log();
  on_list_viewport(list);
  shim.run_posted();
  EXPECT_EQ(shim.count("orv_winui_list_action_begin"), 0u) << "a refresh with nothing changed";
}

// A list in a window that shows the other theme than the application: its
// rows' action colours are that window's, and a refresh with nothing
// changed builds no cell's actions again.
TEST_F(ListRefresh, ActionColoursInAWindowOfTheOtherThemeAreThatThemes) {
  const testing::DarkWindowInALightApplication dark_window(shim);
  std::vector<orv_geometry::Rgba> shown;
  shim.on("orv_winui_list_action_add", [&](orv::testing::FakeCall& call) {
    const double* c = call.pointer<const double>(8);
    shown.push_back({c[0], c[1], c[2], c[3]});
  });
  ListDriver d = driver(kRows);
  d.swipe_offer = [](std::uint64_t, SwipeSide side) {
    if (side == SwipeSide::Leading) return std::vector<SwipeAction>{};
    return std::vector<SwipeAction>{{"Remove", orv_spec::ColorRef::role(orv_spec::ThemeRole::Critical), 1, {}}};
  };
  d.swipe_perform = [](std::uint64_t, SwipeSide, std::uint64_t) {};
  backend.configure_list(handle_of(list), std::move(d));
  shim.run_posted();
  ASSERT_EQ(shown.size(), 40u);
  const orv_geometry::Rgba dark_critical = system_palette(true)[orv_spec::ThemeRole::Critical];
  EXPECT_EQ(std::ranges::count(shown, dark_critical), 40);

  // The comparison has to resolve colours in the window's theme too. If it used the application's
  // palette, each cell's tint would look changed and all 40 would be built again at every refresh.
  shim.clear_log();
  on_list_viewport(list);
  shim.run_posted();
  EXPECT_EQ(shim.count("orv_winui_list_action_begin"), 0u) << "a refresh with nothing changed";
}

TEST_F(ListRefresh, ARowWhoseActionsFaultKeepsTheOthersWhole) {
  // Each refresh, also each frame of a scroll, asks every realised row for
  // its actions: one row's fault costs only that row its rebuild.
  orv::testing::LogCapture log;
  const auto faulting = static_cast<std::uint64_t>(realised[7].row);
  std::string title = "Mark read";
  ListDriver d = driver(kRows);
  d.swipe_offer = [&](std::uint64_t row, SwipeSide) {
    if (row == faulting) throw std::runtime_error("boom");
    return std::vector<SwipeAction>{{title, std::nullopt, 0, {}}};
  };
  d.swipe_perform = [](std::uint64_t, SwipeSide, std::uint64_t) {};
  // The first pass configures the list again and so binds the cells, the second leaves them bound.
  // A throwing offer must be contained on both paths.
  for (const bool rebind : {true, false}) {
    SCOPED_TRACE(rebind ? "cells bound again" : "cells kept");
    if (rebind) backend.configure_list(handle_of(list), d);
    // The new title in the second pass gives the healthy rows something to rebuild. With the title
    // unchanged, kept cells would be skipped and the count would be 0 instead of 39.
    title = rebind ? "Mark read" : "Mark unread";
    shim.clear_log();
    on_list_viewport(list);
    shim.run_posted();
    // One cell of 40 drops out, leaving 39. As many ends as begins means no cell is left with a
    // half-built set, and the offer ignores the side, so each cell adds two actions: 39 * 2 = 78.
    EXPECT_EQ(shim.count("orv_winui_list_action_begin"), 39u);
    EXPECT_EQ(shim.count("orv_winui_list_action_end"), 39u);
    EXPECT_EQ(shim.count("orv_winui_list_action_add"), 78u);
    for (const auto& call : shim.calls()) {
      if (call.entry == "orv_winui_list_action_begin") {
        EXPECT_NE(call.pointer<void>(1), cell(7));
      }
    }
  }
  EXPECT_FALSE(log.messages("orv_process::ffi_guard").empty());
}

TEST_F(ListRefresh, SmallSizeChangesCauseNoRelayout) {
  // A change of exactly 0.25 still counts as unchanged, 0.3 does not. Both 320.25 and 30.25 are
  // exact in binary, so the first two cases sit right on the limit. A moved width lays out one
  // cell and sends its height again; a moved height touches all 40 cells, since they share
  // measured_height, but lays out none.
  struct Case {
    double width_change, height_change;
    std::size_t layouts, heights;
  } cases[] = {{0.25, 0, 0, 0}, {0, 0.25, 0, 0}, {0.3, 0, 1, 1}, {0, 0.3, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.width_change) + " " + ::testing::PrintToString(c.height_change));
    realised[3].width += c.width_change;
    measured_height += c.height_change;
    trace.clear();
    shim.clear_log();
    update(ListCellHeight{cell_handle(3), 0});
    shim.run_posted();
    // The prefix matches c30 to c39 besides c3, so a needless layout of one of those cells would
    // fail the check as well.
    EXPECT_EQ(count_prefix("width c3"), c.layouts);
    EXPECT_EQ(count_prefix("bind "), 0u);
    // Only the cell whose width moved gets a new height beside a height change.
    const std::size_t expected_heights = c.height_change > 0.25 ? 40 : c.heights;
    EXPECT_EQ(shim.count("orv_winui_list_cell_set_height"), expected_heights);
    // Start each case from what the shim now has.
    realised[3].width = 320;
    // Only the width is put back. measured_height keeps what the cases added: it stands at 30.25
    // after the second, and the last adds its 0.3 to that.
    update(ListReload{});
    shim.run_posted();
  }
}

TEST_F(ListRefresh, CellsWithoutRowOrWidthAreNeitherBoundNorSized) {
  // Row -1 marks a cell that shows no row. Together with the cell of zero width and the one past
  // the last row, three cells drop out, which leaves 40 - 3 = 37 binds.
  realised[0].row = -1;
  realised[1].width = 0;
  realised[2].row = static_cast<std::int32_t>(kRows);  // past the end
  // Moves the measured height well away from 30, so each cell that may be sized has a new height
  // to send and a skipped one shows up in the count.
  measured_height = 50;
  update(ListReload{});
  shim.run_posted();
  EXPECT_EQ(count_prefix("bind "), 37u);
  EXPECT_EQ(count_prefix("bind 501"), 0u);
  EXPECT_EQ(count_prefix("unbind c0"), 1u);  // its old row went away
  EXPECT_EQ(shim.count("orv_winui_list_cell_set_height"), 37u);
}

TEST_F(ListRefresh, FixedHeightsMeasureOnlyHeadersAndInertRows) {
  // 44 is passed on as it is, while 0.5 is raised to the smallest height sent, 1. The header and
  // the inert row ignore the fixed height in both passes and get the measured 30.
  for (double fixed : {44.0, 0.5}) {
    SCOPED_TRACE(fixed);
    ListProps props;
    props.row_height = {0, fixed};
    Element fixed_list = create_list(props);
    ListDriver d = driver(kRows);
    d.is_section_header = [](std::uint64_t row) { return row == 500; };
    d.is_decoration = [](std::uint64_t row) { return row == 501; };
    backend.configure_list(handle_of(fixed_list), std::move(d));
    shim.clear_log();
    shim.run_posted();
    std::vector<double> heights;
    for (const auto& call : shim.calls())
      if (call.entry == "orv_winui_list_cell_set_height" && call.element == fixed_list) heights.push_back(call.real(4));
    ASSERT_EQ(heights.size(), 40u);
    EXPECT_EQ(heights[0], 30);  // the header, measured
    EXPECT_EQ(heights[1], 30);  // the inert row, measured
    EXPECT_EQ(heights[2], fixed == 44 ? 44 : 1);
    EXPECT_EQ(shim.last("orv_winui_list_headers").integer(2), 1);
    EXPECT_EQ(shim.last("orv_winui_list_set_inert").integer(2), 1);
    backend.dispose_view(handle_of(fixed_list));
  }
}

// The pinned copy of a header is bound stale and released at disposal; a
// driver without those two entries gets an ordinary bind and unbind.
TEST_F(ListRefresh, PinnedHeaderIsBoundStaleOnceAndReleasedAtDisposal) {
  struct Case {
    bool stale_entries;
    const char* bind;
    const char* release;
  };
  for (const Case& c : {Case{true, "stale 500 c50", "release c50"}, Case{false, "bind 500 c50", "unbind c50"}}) {
    SCOPED_TRACE(c.bind);
    Element sectioned = create_list();
    ListDriver d = driver(kRows);
    // Row 500 is a header and also the row of cell 0, so it is wanted twice: once as an ordinary
    // row and once as the pinned copy.
    d.is_section_header = [](std::uint64_t row) { return row % 10 == 0; };
    if (c.stale_entries) {
      d.make_cell_stale = [this](std::uint64_t row, std::uint64_t handle) {
        trace.push_back(fmt::format("stale {} c{}", row, cell_index(handle)));
      };
      d.release_cell = [this](std::uint64_t handle) { trace.push_back(fmt::format("release c{}", cell_index(handle))); };
    }
    backend.configure_list(handle_of(sectioned), std::move(d));
    // Lies outside the 40 realised cells, which lets the trace tell the pinned copy (c50) from the
    // row itself (c0).
    ElementHandle* pinned = cell(50);
    // Answers the refresh's question about the pinned header: the cell and its width of 320 go out
    // through the pointers, the header's row is the result.
    shim.on("orv_winui_list_pinned_header", [&](orv::testing::FakeCall& call) {
      *call.pointer<ElementHandle*>(1) = pinned;
      *call.pointer<double>(2) = 320;
      call.result = std::int64_t{500};
    });
    trace.clear();
    shim.clear_log();
    shim.run_posted();
    EXPECT_EQ(count_prefix(c.bind), 1u);
    EXPECT_EQ(count_prefix("bind 500 c0"), 1u) << "the header row itself is bound as a row";
    EXPECT_EQ(shim.last("orv_winui_list_pinned_header_place").integer(1), 500);
    trace.clear();
    // Flags of 0 ask for a plain refresh without rebinding. The pinned copy is placed again but
    // not bound again, hence a second placement with an empty trace.
    schedule_list_flush(sectioned, 0);
    shim.run_posted();
    EXPECT_TRUE(trace.empty()) << "same row, key and size";
    EXPECT_EQ(shim.count("orv_winui_list_pinned_header_place"), 2u);
    backend.dispose_view(handle_of(sectioned));
    // Disposal lets go of the pinned copy alone. The driver hears nothing about the 40 realised
    // cells at this point, so the whole trace is one entry.
    EXPECT_EQ(trace, (std::vector<std::string>{c.release}));
    EXPECT_EQ(shim.count("orv_winui_list_dispose"), 1u);
  }
}

TEST_F(ListRefresh, ListWithoutHeadersNeverPins) {
  // Even the refresh that binds everything skips both header calls when the driver marks no row as
  // a header.
  schedule_list_flush(list, kRebindAll);
  shim.run_posted();
  EXPECT_EQ(shim.count("orv_winui_list_pinned_header"), 0u);
  EXPECT_EQ(shim.count("orv_winui_list_headers"), 0u);
}

TEST_F(ListRefresh, VisibleRangeIsReportedThroughTheDriver) {
  std::optional<VisibleRange> reported;
  ListDriver d = driver(kRows);
  d.visible_range = [&](VisibleRange range) { reported = range; };
  backend.configure_list(handle_of(list), std::move(d));
  // The first and last cells stay realised but are out of view. The report covers visible cells
  // only, so 500..539 shrinks to 501..538.
  realised[0].visible = 0;
  realised[39].visible = 0;
  shim.on("orv_winui_list_metrics", [](orv::testing::FakeCall& call) {
    *call.pointer<double>(1) = 10'000;
    *call.pointer<double>(2) = 2'000;
    *call.pointer<double>(3) = 500;
  });
  shim.run_posted();
  ASSERT_TRUE(reported);
  EXPECT_EQ(reported->first, 501u);
  EXPECT_EQ(reported->last, 538u);
  // What is left of the first metric after the other two: 10,000 - 2,000 - 500 = 7,500.
  EXPECT_EQ(reported->value, 7'500);

  reported.reset();
  for (auto& record : realised) record.visible = 0;
  schedule_list_flush(list, 0);
  shim.run_posted();
  EXPECT_FALSE(reported);  // no visible cell, no report
}

TEST_F(ListRefresh, RevealsWaitForTheirTurnAndDieWithTheList) {
  update(ListScrollTo{70});
  update(ListScrollToEnd{});
  EXPECT_FALSE(backend.is_idle());  // reveals pending
  shim.run_posted();
  std::vector<std::pair<std::int64_t, std::int64_t>> reveals;
  for (const auto& call : shim.calls())
    if (call.entry == "orv_winui_list_set_reveal") reveals.emplace_back(call.integer(1), call.integer(2));
  // Reveals are not merged as refreshes are: both reach the shim, in the order they were asked
  // for. Scrolling to the end names no row and passes -1.
  EXPECT_EQ(reveals, (std::vector<std::pair<std::int64_t, std::int64_t>>{{70, 1}, {-1, 3}}));
  EXPECT_EQ(shim.count("orv_winui_list_layout_reveal"), 1u);  // one refresh after both
  EXPECT_TRUE(backend.is_idle());

  // True means the request was queued, not carried out. Disposal comes before the queue runs, so
  // this reveal never reaches the shim, and a request made after disposal is refused outright.
  EXPECT_TRUE(backend.scroll_list(handle_of(list), ListScrollRequest{true, 5'000'000'000, true, 1}));
  backend.dispose_view(handle_of(list));
  shim.clear_log();
  shim.run_posted();
  EXPECT_EQ(shim.count("orv_winui_list_set_reveal"), 0u);
  EXPECT_FALSE(backend.scroll_list(handle_of(list), ListScrollRequest{}));
  list = nullptr;
}

// The shim may hand a disposed list's address to the next list: the old
// list's reveal must not count off the new one's, or the new list reads
// as idle while its own reveal still waits.
TEST_F(ListRefresh, ARevealOfADisposedListLeavesTheNextListOnItsElementBusy) {
  update(ListScrollTo{70});
  dispose_list(list);
  std::optional<bool> busy_between;
  // Queued after the old list's reveal and before the new one's, so it sees the moment when the
  // first has been dropped and the second still waits.
  post_call([&] { busy_between = lists_busy(std::chrono::steady_clock::now()); });
  // Makes the shim return the old address for the new list, so both lists share one element and
  // can't be told apart by pointer.
  shim.answer("orv_winui_list_new", list);
  ASSERT_EQ(create_list(), list);
  EXPECT_TRUE(backend.scroll_list(handle_of(list), ListScrollRequest{true, 3, false, 1}));
  shim.run_posted();
  EXPECT_EQ(busy_between, true);
  EXPECT_FALSE(lists_busy(std::chrono::steady_clock::now()));
  EXPECT_EQ(shim.count("orv_winui_list_set_reveal"), 1u);  // only the new list's
}

TEST_F(ListRefresh, PendingRefreshHoldsUpIdlenessForASecondOnly) {
  // Times are passed to lists_busy, so the test checks the limit without sleeping: a refresh
  // pending for 900 ms still counts as busy, one pending for 2 s no longer does.
  const auto now = std::chrono::steady_clock::now();
  EXPECT_FALSE(lists_busy(now));
  update(ListReload{});
  EXPECT_TRUE(lists_busy(now + std::chrono::milliseconds(900)));
  EXPECT_FALSE(lists_busy(now + std::chrono::seconds(2)));
  // Having no refresh queued is not enough to be idle. While the shim answers that the list is
  // settling, the backend stays busy even after the queue has run.
  shim.answer("orv_winui_list_settling", 1);
  shim.run_posted();
  EXPECT_FALSE(backend.is_idle());  // the shim still settles it
}

TEST_F(ListRefresh, ARefreshThatEndsEarlyOrFaultsLeavesTheListClean) {
  orv::testing::LogCapture log;
  // Two ways out before the end: without a count function the refresh has nothing to do, and a
  // throwing make_cell breaks it off in the middle of binding. The marks must be cleared on both.
  std::vector<ListDriver> sources{driver(kRows), driver(kRows)};
  sources[0].count = nullptr;  // nothing to show
  sources[1].make_cell = [](std::uint64_t, std::uint64_t) { throw std::runtime_error("boom"); };
  for (ListDriver& source : sources) {
    Element fresh = create_list();
    backend.configure_list(handle_of(fresh), std::move(source));
    shim.run_posted();
    // A stale mark would date the next refresh from this one.
    EXPECT_FALSE(native_lists().borrow()->at(fresh).dirty_since.has_value());
    EXPECT_FALSE(native_lists().borrow()->at(fresh).flush_scheduled);
  }
  // Exactly one message is expected: the throw is contained and logged, while the absent count
  // function is an ordinary case and logs nothing.
  EXPECT_EQ(log.messages("orv_process::ffi_guard"),
            std::vector<std::string>{"panic contained at an FFI boundary: boom"});
}

TEST_F(ListRefresh, RefreshForADisposedListDoesNothing) {
  update(ListReload{});
  backend.dispose_view(handle_of(list));
  // Cleared after disposal, which makes calls of its own. The refresh queued earlier still runs,
  // and must find the list gone and touch neither driver nor shim.
  trace.clear();
  shim.clear_log();
  shim.run_posted();
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(shim.log().empty());
  EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
}

TEST_F(ListRefresh, FrameChangesRefreshOnlyWhenTheSizeMoves) {
  backend.set_view_frame(handle_of(list), {0, 0, 320, 480}, std::nullopt);
  backend.set_view_frame(handle_of(list), {10, 10, 320, 480}, std::nullopt);
  EXPECT_EQ(shim.count("orv_winui_list_frame"), 1u);
  EXPECT_EQ(shim.pending_posts(), 1u);
}

TEST_F(ListRefresh, TheListHearsEachNewSizeAsWidthThenHeight) {
  struct Case {
    orv_core::layout::Rect frame;
    bool sent;
  };
  // Each frame is compared with the one before it, so the order of the cases matters: the second
  // is silent only because the first already sent 320 by 480.
  const Case kCases[] = {{{0, 0, 320, 480}, true},
                         {{10, 10, 320, 480}, false},  // moved, not resized
                         {{0, 0, 320, 500}, true},     // only the height changed
                         {{0, 0, 300, 500}, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.frame.width << " by " << c.frame.height);
    shim.clear_log();
    backend.set_view_frame(handle_of(list), c.frame, std::nullopt);
    ASSERT_EQ(shim.count("orv_winui_list_frame"), c.sent ? 1u : 0u);
    if (!c.sent) continue;
    const auto sent = shim.last("orv_winui_list_frame");
    EXPECT_EQ(sent.real(1), c.frame.width);
    EXPECT_EQ(sent.real(2), c.frame.height);
  }
}

TEST_F(ListRefresh, SelectionUpdateReachesTheShimAndLaterRefreshes) {
  std::vector<std::int32_t> sent;
  shim.on("orv_winui_list_set_selected", [&](orv::testing::FakeCall& call) {
    const auto* rows = call.pointer<const std::int32_t>(1);
    sent.assign(rows, rows + call.integer(2));
  });
  // The shim hears of the selection during the update itself, before any queued work runs, and
  // gets the rows in ascending order although they were given as 9, 3.
  update(ListSelection{{9, 3}});
  EXPECT_EQ(sent, (std::vector<std::int32_t>{3, 9}));
  sent.clear();
  schedule_list_flush(list, 0);
  shim.clear_log();
  shim.run_posted();
  EXPECT_EQ(shim.count("orv_winui_list_set_selected"), 1u);
  EXPECT_EQ(sent, (std::vector<std::int32_t>{3, 9}));
  const auto lists = native_lists().borrow();
  const KeptSelection& selection = lists->at(list).selection;
  ASSERT_EQ(selection.rows.size(), 2u);
  // The selection is kept by key as well as by row, so that it can follow a row that moves. Here
  // row 3 has key 1003 and row 9 has key 1009.
  EXPECT_EQ(selection.rows[0].key, 1003u);  // the rows' keys
  EXPECT_EQ(selection.rows[1].key, 1009u);
  ASSERT_TRUE(selection.anchor);
  EXPECT_EQ(selection.anchor->key, 1009u);
}

// Eight rows keyed 100..107 that the user drags and deletes and the
// application changes; `sent` is what the shim was last told is selected.
class ListSelectionByKey : public ::testing::Test, public testing::ListFixture {
 protected:
  void SetUp() override {
    shim.on("orv_winui_list_set_selected", [this](orv::testing::FakeCall& call) {
      const auto* rows = call.pointer<const std::int32_t>(1);
      sent.assign(rows, rows + call.integer(2));
    });
  }
  // A fresh list (the previous one goes) over the eight rows, refreshed once.
  void open_list() {
    if (list != nullptr) dispose_list(list);
    keys = {100, 101, 102, 103, 104, 105, 106, 107};
    ListProps props;
    props.selectable = true;
    props.reorderable = true;
    props.multi_select = 1;
    list = create_list(props);
    realise(8, 0);
    // Starts from the fixture's driver and replaces what depends on the rows, so the count, keys
    // and headers always follow the present contents of keys.
    ListDriver d = driver(0);
    d.count = [this] { return static_cast<std::uint64_t>(keys.size()); };
    d.display_key = [this](std::uint64_t row) { return keys.at(row) & ~kHeader; };
    d.is_section_header = [this](std::uint64_t row) { return (keys.at(row) & kHeader) != 0; };
    d.move_target = [](std::uint64_t, std::uint64_t to) { return static_cast<std::int64_t>(to); };
    // The target is an index into the list after the row has been taken out. Moving 2 to 5 removes
    // key 102, then inserts it before 106, so it ends at index 5.
    d.move = [this](std::uint64_t from, std::uint64_t to) {
      const std::uint64_t key = keys.at(from);
      keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(from));
      keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(to), key);
    };
    d.can_delete = [](std::uint64_t) { return true; };
    d.remove = [this](std::uint64_t row) { keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(row)); };
    backend.configure_list(handle_of(list), std::move(d));
    shim.run_posted();
    sent.clear();
  }
  void update(ListUpdate change) {
    backend.update_view(handle_of(list), "orv.list", AnyValue::of(std::move(change)), std::nullopt);
  }
  // Acts as the user's swipe on the trailing side, with index -1 for the built-in delete. The key
  // is read before the call, since the removal shifts the rows after it.
  void swipe_delete(std::int32_t row) { on_list_action(list, row, keys.at(static_cast<std::size_t>(row)), 1, -1); }

  // Marks a key in `keys` as a section header's: its display key is the
  // rest, which a row's key may equal.
  static constexpr std::uint64_t kHeader = std::uint64_t{1} << 63;
  std::vector<std::uint64_t> keys;
  std::vector<std::int32_t> sent;
  Element list = nullptr;
};

TEST_F(ListSelectionByKey, TheSelectedKeysStayHighlightedWhereverTheirRowsGo) {
  constexpr std::int32_t kPlain = 0, kExtend = 2, kAdd = 32;
  struct Case {
    const char* name;
    std::function<void()> select, change;
    std::vector<std::int32_t> shown;  // after the refresh
    std::optional<std::int32_t> extend_to = std::nullopt;
    std::vector<std::int32_t> extended = {};
  };
  // Expected rows are positions after the change. In the first case key 102 is selected at row 2
  // and follows its drag to row 5; in the second, row 1 moves from above key 105 to below it, so
  // the selection slides from 5 to 4.
  const Case cases[] = {
      {"the selected row dragged down", [&] { on_list_tap(list, 2, kPlain); },
       [&] { on_list_move(list, 2, 5); }, {5}},
      {"a row dragged across it", [&] { on_list_tap(list, 5, kPlain); },
       [&] { on_list_move(list, 1, 6); }, {4}},
      {"a row inserted above", [&] { on_list_tap(list, 2, kPlain); },
       [&] {
         keys.insert(keys.begin(), 99);
         update(ListRowChanges{{RowOp::insert(0)}});
       },
       {3}},
      {"a row above deleted by a swipe", [&] { on_list_tap(list, 5, kPlain); }, [&] { swipe_delete(1); }, {4}},
      {"the selected row deleted", [&] { on_list_tap(list, 2, kPlain); }, [&] { swipe_delete(2); }, {}},
      {"a selection update, then a drag", [&] { update(ListSelection{{2, 6}}); },
       [&] { on_list_move(list, 6, 0); }, {0, 3}},
      {"a reload without one of two", [&] {
         on_list_tap(list, 1, kAdd);
         on_list_tap(list, 4, kAdd);
       },
       [&] {
         // Removes key 101, one of the two selected. It drops out of the selection, and key 104
         // moves up from row 4 to row 3.
         keys.erase(keys.begin() + 1);
         update(ListReload{});
       },
       {3}},
      {"a range extends from the anchor's row", [&] { on_list_tap(list, 2, kPlain); },
       [&] {
         keys.insert(keys.begin(), 99);
         update(ListRowChanges{{RowOp::insert(0)}});
       },
       {3}, 6, {3, 4, 5, 6}},
      {"a deleted anchor is forgotten", [&] { on_list_tap(list, 2, kPlain); }, [&] { swipe_delete(2); }, {}, 4,
       {4}},
      {"a header of the same key inserted above", [&] { on_list_tap(list, 2, kPlain); },
       [&] {
         // This header's display key is 102 too, the same as the selected row's. Matching by key
         // alone would highlight row 0, but the selection has to stay with the ordinary row, now
         // at 3.
         keys.insert(keys.begin(), kHeader | 102);
         update(ListRowChanges{{RowOp::insert(0)}});
       },
       {3}},
      {"two selected rows of one key", [&] {
         // Rows 2 and 3 now share key 102 and both are selected. After the insertion they must
         // come back as two rows, 3 and 4, not as one row found twice.
         keys[3] = 102;
         on_list_tap(list, 2, kAdd);
         on_list_tap(list, 3, kAdd);
       },
       [&] {
         keys.insert(keys.begin(), 99);
         update(ListRowChanges{{RowOp::insert(0)}});
       },
       {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_list();
    c.select();
    shim.run_posted();
    c.change();
    // A value no refresh sends. Without it, a case that expects an empty selection would pass even
    // if the shim had been told nothing.
    sent = {-1};
    shim.run_posted();
    EXPECT_EQ(sent, c.shown);
    // Checks the anchor apart from the highlight. With its row moved from 2 to 3, extending to 6
    // gives 3..6; with its row deleted there is nothing to extend from, and the tap selects row 4
    // alone.
    if (c.extend_to) {
      on_list_tap(list, *c.extend_to, kExtend);
      EXPECT_EQ(sent, c.extended);
    }
  }
}

}  // namespace
}  // namespace orv_toolkit_winui
