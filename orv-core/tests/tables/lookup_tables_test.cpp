/*
 * Checks the core's lookup tables: pending and completed image requests, layout records by node,
 * named piece operations, and the keys and grow weights computed for lists and flows. Tests that
 * fill a table run their body through on_fresh_thread, so entries left by one test can't show up
 * in the next. The list key tests call functions that get their whole input as arguments and need
 * no such thread. The weight test builds real nodes under the fixture's root and reads them
 * through a layout context.
 */
#include "orv/core/tables/lookup_tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "orv/base/panic.hpp"
#include "support/fresh_thread.hpp"
#include "../tree_fixture.hpp"

namespace orv_core::tables {
namespace {

// The tables are per thread: each test body runs on a thread of its own.
using orv_core::testing::on_fresh_thread;

// Inserting under an id that is still pending replaces the request and hands the replaced one
// back, so the caller can still reach its shared state. The table keeps one entry per id, hence a
// count of 1 after two inserts.
TEST(ImageRequests, ReinsertingAPendingIdReturnsTheEarlierRequest) {
  on_fresh_thread([] {
    auto first_shared = std::make_shared<ImageRequestShared>();
    EXPECT_FALSE(image_request_insert(7, 1, first_shared).has_value());
    auto earlier = image_request_insert(7, 2);
    ASSERT_TRUE(earlier.has_value());
    EXPECT_EQ(earlier->serial, 1u);
    EXPECT_EQ(earlier->shared, first_shared);
    EXPECT_EQ(image_requests_pending(), 1u);

    auto current = image_request_take(7);
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->serial, 2u);
    ASSERT_NE(current->shared, nullptr) << "a request without shared state gets a fresh one";
    EXPECT_FALSE(current->shared->finished);
    // Taking removes the entry, so a second take of the same id finds nothing.
    EXPECT_FALSE(image_request_take(7).has_value());
  });
}

// Completions are not merged: 3 pushed twice comes back twice, in push order. Taking the list also
// drains it.
TEST(ImageRequests, CompletedIdsComeBackInOrderAndTheListEmpties) {
  on_fresh_thread([] {
    image_push_completed(3);
    image_push_completed(1);
    image_push_completed(3);
    EXPECT_EQ(image_take_completed(), (std::vector<std::uint64_t>{3, 1, 3}));
    EXPECT_TRUE(image_take_completed().empty());
  });
}

TEST(ImageRequests, ACompletionThatTouchesTheTableRunsAfterTheBorrowEnds) {
  on_fresh_thread([] {
    bool ran = false;
    image_request_insert(1, 1, nullptr, [&] {
      image_push_completed(1);  // would fault if the table were still borrowed
      ran = true;
    });
    // The take moves the request out to the caller, who then runs its callback, so the callback
    // may enter the tables again.
    auto request = image_request_take(1);
    request->on_complete();
    EXPECT_TRUE(ran);
    EXPECT_EQ(image_take_completed(), std::vector<std::uint64_t>{1});
  });
}

// Insert and remove both return the record held before, or null if there was none. The two records
// have equal contents but are compared by pointer, which is what tells a from b.
TEST(LayoutRecords, InsertReturnsThePreviousRecord) {
  on_fresh_thread([] {
    const NodeId node = NodeId::from_word(0x0000000300000005ull);
    auto a = std::make_shared<const NodeLayoutRecord>();
    auto b = std::make_shared<const NodeLayoutRecord>();
    EXPECT_EQ(layout_record_insert(node, a), nullptr);
    EXPECT_EQ(layout_record_insert(node, b), a);
    EXPECT_EQ(layout_record(node), b);
    EXPECT_EQ(layout_record_remove(node), b);
    EXPECT_EQ(layout_record(node), nullptr);
  });
}

// The misses differ from the registered pair in case, a trailing space, one character more or
// fewer, or an empty name. A lookup that folded case, trimmed or compared prefixes would find one
// of them.
TEST(PieceOps, LookupMatchesKindAndNameExactly) {
  on_fresh_thread([] {
    piece_op_register("orv.slider", "step", [](NodeId, tree::AnyValue) {});
    EXPECT_NE(piece_op_lookup("orv.slider", "step"), nullptr);
    const std::pair<const char*, const char*> misses[] = {
        {"orv.slider", "Step"}, {"orv.slider", "step "}, {"orv.Slider", "step"},
        {"orv.slider", "stepx"}, {"orv.slide", "step"}, {"orv.slider", ""},
    };
    for (auto [kind, name] : misses) {
      EXPECT_EQ(piece_op_lookup(kind, name), nullptr) << kind << " / " << name;
    }
  });
}

TEST(PieceOps, RunCallsTheOperationWithNodeAndArgumentsAndSaysWhetherItRan) {
  on_fresh_thread([] {
    const NodeId node = NodeId::from_word(0x0000000100000009ull);
    NodeId seen = NodeId::null();
    int seen_arg = 0;
    piece_op_register("orv.stepper", "bump", [&](NodeId n, tree::AnyValue args) {
      seen = n;
      // The dereference relies on the caller having wrapped an int, as AnyValue::of(41) does
      // below.
      seen_arg = *args.get_if<int>();
      // Registering from inside an operation must not trip the registry's borrow.
      piece_op_register("orv.stepper", "later", [](NodeId, tree::AnyValue) {});
    });
    EXPECT_TRUE(run_piece_op("orv.stepper", "bump", node, tree::AnyValue::of(41)));
    EXPECT_EQ(seen, node);
    EXPECT_EQ(seen_arg, 41);
    EXPECT_NE(piece_op_lookup("orv.stepper", "later"), nullptr);
    EXPECT_FALSE(run_piece_op("orv.stepper", "missing", node, tree::AnyValue::of(1)));
  });
}

// Of {2, -1, 99, 0}, -1 and 99 lie outside the four slots, and the rest keep the order asked for:
// 102, 100. Index 3 is in range but its slot is empty, so {3, 1} leaves 101. A repeated index
// repeats its key, and the int64 extremes would expose an index that is narrowed or wrapped before
// the range check.
TEST(ListKeys, RowKeysSkipNegativeOutOfRangeAndEmptySlots) {
  const std::vector<std::optional<std::uint64_t>> table = {100, 101, 102, std::nullopt};
  struct Case {
    std::vector<std::int64_t> indexes;
    std::vector<std::uint64_t> keys;
  };
  const Case cases[] = {
      {{2, -1, 99, 0}, {102, 100}},
      {{3, 1}, {101}},
      {{}, {}},
      {{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 4}, {}},
      {{1, 1}, {101, 101}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_row_keys(c.indexes, table), c.keys) << ::testing::PrintToString(c.indexes);
  }
}

TEST(ListKeys, ItemKeysFollowTheItemKinds) {
  // An extra's key is a fixed base plus its index plus one, so ExtraItem{2} ends in 0003. Headers
  // read header_keys by section: section 0 gives 77, and section 2, past the end, gives 0. Rows
  // ask the callback, so row 1 gives 1001.
  const std::vector<FlatListItem> items = {
      ExtraItem{0}, SectionHeaderItem{0}, DataRowItem{0}, DataRowItem{1},
      ExtraItem{2}, SectionHeaderItem{2}, ExtraItem{4},
  };
  const std::vector<std::uint64_t> header_keys = {77};
  auto keys = list_item_keys(items, header_keys, [](std::uint64_t row) { return 1000 + row; });
  EXPECT_EQ(keys, (std::vector<std::uint64_t>{0x5da75c0ff5e70001, 77, 1000, 1001,
                                              0x5da75c0ff5e70003, 0, 0x5da75c0ff5e70005}));
}

struct GrowWeights : tree::TreeFixture {
  NodeId child(double weight, bool expand_width, bool expand_height, bool spacer) {
    NodeId id = view(root);
    // This is a reference into the node, so the assignments below change the tree itself.
    layout::LayoutTraits& traits = tree->node(id)->layout_traits;
    traits.weight = weight;
    traits.expand_width = expand_width;
    traits.expand_height = expand_height;
    traits.spacer = spacer;
    return id;
  }
};

// A child counts when it expands in width and is no spacer. Its weight is used if positive; 0, -3
// and NaN fall back to 1. The last two children weigh 0 despite their weight of 4, one growing in
// height alone and the other being a spacer.
TEST_F(GrowWeights, OnlyHorizontalGrowersThatAreNotSpacersWeigh) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<NodeId> children = {
      child(2.5, true, false, false),  child(0, true, false, false),
      child(-3, true, false, false),   child(nan, true, false, false),
      child(4, false, true, false),    child(4, true, false, true),
  };
  layout::LayoutCx cx(*tree, root, false);
  EXPECT_EQ(flow_grow_weights(children, cx), (std::vector<double>{2.5, 1, 1, 1, 0, 0}));
}

}  // namespace
}  // namespace orv_core::tables
