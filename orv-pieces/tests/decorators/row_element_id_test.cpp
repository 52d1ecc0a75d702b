/*
 * Checks that a decorated cell follows its row signal: the element id, a refresh callback and a
 * shared level must match the row the signal holds. The tests wrap a label in the decorator,
 * record the refreshes and read the id back through the harness. The row moves either by a write
 * after the build, or by an event handler that runs inside the build while the first id is being
 * set. For the second way the id callable arms the view, so that the event falls on the call that
 * sends that id.
 */
#include "orv/pieces/decorators/row_element_id.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_pieces::decorators {
namespace {

using orv_pieces::testing::on_fresh_thread;
using orv_pieces::testing::PieceHarness;
using orv_reactive::Signal;

TEST(RowElementIdDecorator, TheRowsIdFollowsTheCellFromRowToRow) {
  on_fresh_thread([] {
    PieceHarness h;
    // Key 9 has no entry, so the last write below takes the callable's nullopt path.
    const std::map<std::uint64_t, std::string> ids{{1, "row.paris"}, {2, "row.rome"}};
    std::vector<std::uint64_t> refreshed;
    auto row = Signal<TreeRowRef>::create({1, 0});
    auto level = std::make_shared<std::uint16_t>(0);
    const NodeId node = h.build(RowElementIdDecorator{
        leaves::LabelPiece("Paris"),
        {row, [&](std::uint64_t key) { refreshed.push_back(key); },
         [&](std::uint64_t key) -> std::optional<std::string> {
           auto found = ids.find(key);
           if (found == ids.end()) return std::nullopt;
           return found->second;
         },
         level}});
    EXPECT_EQ(h.element_id(node), "row.paris");
    EXPECT_TRUE(refreshed.empty()) << "the build shows the row it was made for";

    PieceHarness::write(row, TreeRowRef{2, 3});
    // Going from {1, 0} to {2, 3} calls the refresh once, with the new key, and puts the new level
    // into the shared cell.
    EXPECT_EQ(refreshed, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(h.element_id(node), "row.rome");
    EXPECT_EQ(*level, 3);

    // The refresh runs even for a key that has no id; it is the id update that is skipped.
    PieceHarness::write(row, TreeRowRef{9, 0});
    EXPECT_EQ(refreshed, (std::vector<std::uint64_t>{2, 9}));
    EXPECT_EQ(h.element_id(node), "row.rome") << "a row that is gone leaves the id as it was";
  });
}

// The cell's view answers the first id it is given with an event whose
// handler moves the cell to another row: the row state, level and id must
// follow that row, not stay with the one the cell was built for.
TEST(RowElementIdDecorator, ARowTakenWhileTheFirstIdIsSetIsFollowed) {
  on_fresh_thread([] {
    PieceHarness h;
    std::vector<std::uint64_t> refreshed;
    auto row = Signal<TreeRowRef>::create({1, 0});
    auto level = std::make_shared<std::uint16_t>(0);
    const NodeId reporter = build_native_node(h.root_ctx(), "orv.probe", orv_core::tree::AnyValue{});
    bind_node_handler(reporter, [row](const NativeEvent&) { row.set({2, 3}); });
    testing::EventOnNextCall view(h, "set_accessibility", reporter);
    const NodeId node = h.build(RowElementIdDecorator{
        leaves::LabelPiece("Paris"),
        {row, [&](std::uint64_t key) { refreshed.push_back(key); },
         [&](std::uint64_t key) -> std::optional<std::string> {
           // The view is armed on each run of the callable, so a later id may raise the event
           // again. That would set the same {2, 3}, and the refresh list must still hold a single
           // 2.
           view.arm();  // the id is set right after it is made
           return key == 1 ? "row.paris" : "row.rome";
         },
         level}});
    EXPECT_TRUE(view.raised()) << "setting the id raised the event";
    EXPECT_EQ(refreshed, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(*level, 3);
    EXPECT_EQ(h.element_id(node), "row.rome");
  });
}

// The row the cell is given while its first id is being set decides what
// the first run does: the row built with needs nothing more, and a row of
// the same key at another level still moves the level on.
TEST(RowElementIdDecorator, TheFirstRunActsOnlyWhenTheRowDiffersFromTheOneBuiltWith) {
  // The first field is the row set from inside the build; the others are what must hold
  // afterwards.
  struct Case {
    TreeRowRef given;
    std::vector<std::uint64_t> refreshed;
    std::uint16_t level;
    std::string id;
  };
  // The cell is built with {1, 0}. An equal row causes no refresh, {1, 3} refreshes key 1 for its
  // level alone and keeps the id, and {2, 0} refreshes for its key alone and changes the id.
  const Case cases[] = {
      {{1, 0}, {}, 0, "row.paris"},
      {{1, 3}, {1}, 3, "row.paris"},
      {{2, 0}, {2}, 0, "row.rome"},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      std::vector<std::uint64_t> refreshed;
      auto row = Signal<TreeRowRef>::create({1, 0});
      auto level = std::make_shared<std::uint16_t>(0);
      const NodeId reporter = build_native_node(h.root_ctx(), "orv.probe", orv_core::tree::AnyValue{});
      bind_node_handler(reporter, [row, given = c.given](const NativeEvent&) { row.set(given); });
      testing::EventOnNextCall view(h, "set_accessibility", reporter);
      const NodeId node = h.build(RowElementIdDecorator{
          leaves::LabelPiece("Paris"),
          {row, [&](std::uint64_t key) { refreshed.push_back(key); },
           [&](std::uint64_t key) -> std::optional<std::string> {
             view.arm();
             return key == 1 ? "row.paris" : "row.rome";
           },
           level}});
      const std::string at = "given {" + std::to_string(c.given.key) + ", " + std::to_string(c.given.level) + "}";
      // The {1, 0} case expects no change, so without this check it would pass even if the event
      // had not come. A failure returns from the lambda, which ends this case and lets the loop go
      // on.
      ASSERT_TRUE(view.raised()) << at;
      EXPECT_EQ(refreshed, c.refreshed) << at;
      EXPECT_EQ(*level, c.level) << at;
      EXPECT_EQ(h.element_id(node), c.id) << at;
      // The handle in the searched text keeps calls for other views out of the count.
      if (c.refreshed.empty()) {
        EXPECT_EQ(h.backend->calls_of("set_accessibility(" + std::to_string(h.handle(node)) + ")").size(), 1u)
            << "the id is sent once";
      }
    });
  }
}

TEST(RowElementIdDecorator, WithoutAnIdCallableOnlyTheRowStateFollows) {
  on_fresh_thread([] {
    PieceHarness h;
    int refreshes = 0;
    auto row = Signal<TreeRowRef>::create({1, 0});
    // The last two empty braces leave out the id callable and the level, so a move has to work
    // without either.
    const NodeId node =
        h.build(RowElementIdDecorator{leaves::LabelPiece("x"), {row, [&](std::uint64_t) { ++refreshes; }, {}, {}}});
    PieceHarness::write(row, TreeRowRef{2, 0});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(h.element_id(node), std::nullopt);
  });
}

}  // namespace
}  // namespace orv_pieces::decorators
