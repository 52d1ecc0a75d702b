// The repeater's positions against the plain sums of the heights it knows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "orv/ui/items_repeater.hpp"
#include "orv/ui/window.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::UiFixture;

// Items of three heights, 20, 30 and 40, in turn.
double height_of_item(std::size_t index) { return 20 + double(index % 3) * 10; }

struct Repeater : ::testing::Test {
  UiFixture f{{300, 200}};
  std::shared_ptr<ItemsRepeater> repeater = ItemsRepeater::create();

  void SetUp() override {
    repeater->set_estimated_height(25);
    repeater->set_factory({[](std::size_t index) {
                             Ref<Element> item = Element::make(Kind::canvas);
                             item->set(Prop::height, height_of_item(index));
                             return item;
                           },
                           [](Element&) {}});
    f.window->set_content(Ref<Element>(&repeater->scroll_viewer()));
    f.settle();
  }
};

TEST_F(Repeater, KnownItemsSitAtTheSumsOfTheHeightsBeforeThem) {
  constexpr std::size_t kItems = 300;
  repeater->set_item_count(kItems);
  f.settle();
  // Once every item was realised, every position is exact.
  for (double offset = 0; offset <= repeater->extent_height(); offset += 150) repeater->scroll_to(offset);
  std::vector<double> tops(kItems + 1, 0);
  for (std::size_t i = 0; i < kItems; ++i) tops[i + 1] = tops[i] + height_of_item(i);
  for (std::size_t i = 0; i < kItems; ++i) {
    ASSERT_DOUBLE_EQ(repeater->top_of(i), tops[i]) << i;
    ASSERT_DOUBLE_EQ(repeater->height_of(i), height_of_item(i)) << i;
    ASSERT_EQ(repeater->realised_height(i), height_of_item(i)) << i;
    ASSERT_EQ(repeater->index_at(tops[i] + 0.5), i) << i;
    ASSERT_EQ(repeater->index_at(tops[i + 1] - 0.5), i) << i;
  }
  EXPECT_DOUBLE_EQ(repeater->extent_height(), tops[kItems]);
  EXPECT_EQ(repeater->index_at(-5), 0u);
  EXPECT_EQ(repeater->index_at(tops[kItems] + 100), kItems - 1);
  EXPECT_DOUBLE_EQ(repeater->top_of(kItems + 7), tops[kItems]);
  EXPECT_EQ(repeater->height_of(kItems), 0);
}

TEST_F(Repeater, FewerItemsUnderTheViewRealiseTheItemsTheViewFallsBackTo) {
  repeater->set_item_count(300);
  f.settle();
  repeater->scroll_to(repeater->extent_height());
  f.settle();
  // The view is past the end of the shorter list until the layout pulls it
  // back; the repeater then realises what the view shows.
  repeater->set_item_count(100);
  EXPECT_FALSE(repeater->realised_height(0));  // a new count knows no heights
  f.settle();  // lays out: the view falls back
  f.settle();  // and reports it a turn later
  // The realised items, a run, cover the whole view.
  const auto& realised = repeater->realised();
  ASSERT_FALSE(realised.empty());
  const std::size_t last = realised.rbegin()->first;
  EXPECT_LE(repeater->top_of(realised.begin()->first), repeater->offset());
  EXPECT_GE(repeater->top_of(last) + repeater->height_of(last), repeater->offset() + repeater->viewport_height());
  EXPECT_EQ(realised.size(), realised.rbegin()->first - realised.begin()->first + 1);
}

// A new count under a view far down: the first item realised, much taller
// than the estimate, moves the view's items far up, and so may each run
// realised after it, until the heights settle. The run realised last covers
// the view.
TEST_F(Repeater, ANewCountUnderAViewFarDownRealisesItemsThatCoverTheViewOnceTheirHeightsAreKnown) {
  constexpr std::size_t kItems = 40;
  repeater->set_factory({[](std::size_t index) {
                           Ref<Element> item = Element::make(Kind::canvas);
                           item->set(Prop::height, index == kItems - 1 ? 300.0 : 44.0);
                           return item;
                         },
                         [](Element&) {}});
  repeater->set_item_count(kItems);
  f.settle();
  repeater->scroll_to(repeater->extent_height());
  f.settle();
  repeater->set_item_count(kItems);
  f.settle();
  f.settle();
  const auto& realised = repeater->realised();
  ASSERT_FALSE(realised.empty());
  const std::size_t first = realised.begin()->first, last = realised.rbegin()->first;
  EXPECT_LE(repeater->top_of(first), repeater->offset()) << "items " << first << ".." << last;
  EXPECT_GE(repeater->top_of(last) + repeater->height_of(last), repeater->offset() + repeater->viewport_height())
      << "items " << first << ".." << last;
}

// The item that holds the keyboard focus, or a control inside it, stays
// realised where it is while the view scrolls away from it: the focus and
// the view stay where the user left them. Once the focus moves on, the item
// goes as any other outside the view.
TEST_F(Repeater, TheItemHoldingTheFocusStaysRealisedOutsideTheViewUntilTheFocusLeaves) {
  for (const bool inner : {false, true}) {
    SCOPED_TRACE(inner ? "a control inside the item" : "the item");
    std::vector<Element*> recycled;
    repeater->set_factory({[](std::size_t index) {
                             Ref<Element> item = Element::make(Kind::border);
                             item->set(Prop::height, height_of_item(index));
                             item->set(Prop::is_tab_stop, true);
                             Ref<Element> control = Element::make(Kind::canvas);
                             control->set(Prop::is_tab_stop, true);
                             (void)item->set_child(control);
                             return item;
                           },
                           [&recycled](Element& item) { recycled.push_back(&item); }});
    repeater->set_item_count(300);
    f.settle();
    Element* item = repeater->try_get_element(2);
    ASSERT_NE(item, nullptr);
    Element& target = inner ? *item->children().front() : *item;
    ASSERT_TRUE(f.window->focus(target, FocusState::keyboard));
    recycled.clear();

    ASSERT_TRUE(repeater->scroll_to(3000));
    const double scrolled = repeater->offset();
    f.settle();
    EXPECT_EQ(f.window->focused(), &target) << "the focus left the item";
    EXPECT_EQ(repeater->offset(), scrolled) << "the view moved back to the focus";
    EXPECT_EQ(repeater->try_get_element(2), item);
    EXPECT_EQ(std::ranges::count(recycled, item), 0);
    EXPECT_EQ(item->get_double(Prop::canvas_top), repeater->top_of(2));
    EXPECT_GT(repeater->realised().upper_bound(2)->first, 10u) << "the items between stay unrealised";

    Element* shown = repeater->try_get_element(repeater->index_at(repeater->offset() + 100));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(f.window->focus(*shown, FocusState::keyboard));
    f.settle();
    EXPECT_EQ(repeater->try_get_element(2), nullptr) << "the item stays realised after the focus left";
    EXPECT_EQ(std::ranges::count(recycled, item), 1);
    EXPECT_EQ(repeater->offset(), scrolled);
    repeater->set_item_count(0);
    f.settle();
  }
}

// Far down a list whose items above the view were never realised, an item
// below the view changes height: the mean of the known heights, and with it
// the estimate of every item above, changes, and the items in view stay
// where they are in it.
TEST_F(Repeater, AnItemBelowTheViewChangingHeightLeavesTheItemsInViewWhereTheyAre) {
  repeater->set_item_count(300);
  f.settle();
  ASSERT_TRUE(repeater->scroll_to(3000));
  f.settle();
  const std::size_t shown = repeater->index_at(repeater->offset() + 100);
  const double at = repeater->top_of(shown) - repeater->offset();
  ASSERT_FALSE(repeater->realised_height(shown / 2)) << "the items above are estimates";
  const auto& [below, element] = *repeater->realised().rbegin();
  ASSERT_GT(repeater->top_of(below), repeater->offset() + repeater->viewport_height());
  element->set(Prop::height, 200.0);
  repeater->refresh();
  f.settle();
  EXPECT_NEAR(repeater->top_of(shown) - repeater->offset(), at, 1e-6);
}

TEST_F(Repeater, ItemsPastTheKnownOnesTakeTheMeanOfTheirHeights) {
  constexpr std::size_t kItems = 1000;
  repeater->set_item_count(kItems);
  f.settle();
  // The items realised so far are a run from the top; the rest are estimates.
  const double mean = repeater->height_of(kItems - 1);
  std::size_t known = 0;
  double sum = 0;
  while (repeater->height_of(known) == height_of_item(known)) sum += height_of_item(known++);
  ASSERT_GT(known, 0u);
  ASSERT_LT(known, 100u);
  EXPECT_NEAR(mean, sum / double(known), 1e-9);
  EXPECT_NEAR(repeater->top_of(known + 100), sum + 100 * mean, 1e-6);
  EXPECT_EQ(repeater->index_at(sum + 100.5 * mean), known + 100);
  EXPECT_NEAR(repeater->extent_height(), sum + double(kItems - known) * mean, 1e-6);
}

// Heights learnt that keep the mean (rows at the estimate, then two rows
// changing by as much in opposite ways) place the rows from the first
// changed one on, and every top still equals the sum of the heights above.
TEST_F(Repeater, HeightsThatKeepTheMeanLeaveEveryTopAtTheSumAboveIt) {
  constexpr std::size_t kItems = 2000;
  constexpr double kEstimate = 25;
  std::vector<double> heights(kItems, kEstimate);
  repeater->set_factory({[&heights](std::size_t index) {
                           Ref<Element> item = Element::make(Kind::canvas);
                           item->set(Prop::height, heights[index]);
                           return item;
                         },
                         [](Element&) {}});
  repeater->set_item_count(kItems);
  f.settle();
  // Down a page at a time, far down, then back up among rows not seen yet.
  for (double offset = 0; offset <= 3000; offset += 150) repeater->scroll_to(offset);
  repeater->scroll_to(30000);
  repeater->scroll_to(20000);
  f.settle();
  ASSERT_GE(repeater->realised().size(), 2u);
  const auto& [first, first_element] = *repeater->realised().begin();
  const auto& [last, last_element] = *repeater->realised().rbegin();
  const std::size_t wider = first, narrower = last;
  heights[wider] = kEstimate + 15;
  heights[narrower] = kEstimate - 15;
  first_element->set(Prop::height, heights[wider]);
  last_element->set(Prop::height, heights[narrower]);
  repeater->refresh();
  f.settle();
  double top = 0;
  for (std::size_t i = 0; i < kItems; ++i) {
    ASSERT_DOUBLE_EQ(repeater->top_of(i), top) << i;
    top += repeater->realised_height(i).value_or(kEstimate);
  }
  EXPECT_EQ(repeater->realised_height(wider), kEstimate + 15);
  EXPECT_EQ(repeater->realised_height(narrower), kEstimate - 15);
  EXPECT_DOUBLE_EQ(repeater->extent_height(), top);
}

// Random scrolls, height changes of realised rows and new counts: after each,
// every top is what placing all the known rows afresh with the current mean
// gives, to the bit, however few rows the repeater placed again. Heights
// with fractions, and heights nudged by a few units in the last place, make
// the mean's sum round, so a mean may change by a rounding alone.
TEST_F(Repeater, TopsAfterAnyChangeAreThoseOfPlacingEveryKnownRowAfresh) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    constexpr std::size_t kMaxItems = 400;
    std::vector<double> heights(kMaxItems);
    const auto random_height = [&random] {
      constexpr double kHeights[] = {20, 25, 30, 0.1, 24.7, 33.3, 17.125, 1e-3};
      return kHeights[random() % std::size(kHeights)] * (random() % 2 ? 1 : 3);
    };
    for (double& h : heights) h = random_height();
    repeater->set_factory({[&heights](std::size_t index) {
                             Ref<Element> item = Element::make(Kind::canvas);
                             item->set(Prop::height, heights[index]);
                             return item;
                           },
                           [](Element&) {}});
    std::size_t count = kMaxItems;
    repeater->set_item_count(count);
    f.settle();
    for (int step = 0; step < 60; ++step) {
      const unsigned what = random() % 8;
      if (what < 4) {
        repeater->scroll_to(std::uniform_real_distribution<double>(0, repeater->extent_height())(random));
      } else if (what < 7 && !repeater->realised().empty()) {
        // One to three realised rows change height.
        for (unsigned n = random() % 3 + 1; n > 0; --n) {
          auto row = repeater->realised().begin();
          std::advance(row, random() % repeater->realised().size());
          double& h = heights[row->first];
          if (random() % 2) {
            h = random_height();
          } else {
            // A few units in the last place: the sum, and so the mean, may
            // change by a rounding or not at all.
            for (unsigned ulps = random() % 4 + 1; ulps > 0; --ulps) h = std::nextafter(h, 1e9);
          }
          row->second->set(Prop::height, h);
        }
        repeater->refresh();
      } else {
        count = random() % kMaxItems + 1;
        repeater->set_item_count(count);
      }
      f.settle();
      // The mean is the height of any row not known yet.
      double mean = 0;
      for (std::size_t i = 0; i < count; ++i)
        if (!repeater->realised_height(i)) {
          mean = repeater->height_of(i);
          break;
        }
      double after_known = 0;  // the bottom of the last known row
      std::size_t next = 0;
      for (std::size_t i = 0; i <= count; ++i) {
        const double top = after_known + double(i - next) * mean;
        ASSERT_EQ(repeater->top_of(i), top) << "row " << i << " at step " << step;
        if (i == count) break;
        if (const auto h = repeater->realised_height(i)) {
          after_known = top + *h;
          next = i + 1;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orv_ui
