// The navigation list: items with section headers and index conversions.

#include <vector>

#include <gtest/gtest.h>

#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Prop;

// At file scope because the list's callback takes no captures; SetUp empties it so that no test
// sees the reports of another.
std::vector<int32_t> reported;

class NavigationList : public ShimTest {
 protected:
  void SetUp() override {
    ShimTest::SetUp();
    reported.clear();
    list = orv_xaml_navlist_new(5, [](uint64_t ctx, int32_t index) {
      EXPECT_EQ(ctx, 5u);
      reported.push_back(index);
    });
  }
  // The list's handle goes before the base fixture is torn down.
  void TearDown() override {
    orv_xaml_destroy_element(list);
    ShimTest::TearDown();
  }
  ElementHandle* list = nullptr;
};

// Header lines pair with titles by position: the empty first line gives "A" none, "Tools" stands
// above "B", and the fourth has no title to stand above. The children are therefore A, Tools, B,
// C.
TEST_F(NavigationList, HeadersStandAboveTheirTitlesAndAreNotCounted) {
  orv_xaml_navlist_set_items(list, "A\nB\nC", "\nTools\n\nIgnored");
  Element* e = element_of(list);
  ASSERT_EQ(e->children().size(), 4u);
  Element& header = *e->children()[1];
  EXPECT_FALSE(header.get_bool(Prop::is_enabled));
  EXPECT_EQ(header.get_double(Prop::min_height), 32);
  EXPECT_EQ(header.child()->get_string(Prop::text), "Tools");
  EXPECT_EQ(header.child()->get_int(Prop::font_weight), 600);
  EXPECT_EQ(e->children()[2]->child()->get_string(Prop::text), "B");

  // Title 1 is child 2, since the header takes up child 1. Reports use title indices, so child 3
  // is reported as 2, and the header, which is no title, as -1. Selections made by code are
  // reported too, but only when the selection changes.
  orv_xaml_navlist_set_selected(list, 1);
  EXPECT_EQ(e->get_int(Prop::selected_index), 2);
  e->set(Prop::selected_index, int64_t{3});  // as a user selecting C
  orv_xaml_navlist_set_selected(list, 2);    // already shown: nothing
  e->set(Prop::selected_index, int64_t{1});  // the header
  orv_xaml_navlist_set_selected(list, -1);
  orv_xaml_navlist_set_selected(list, 7);    // names none: stays cleared
  EXPECT_EQ(reported, (std::vector<int32_t>{1, 2, -1, -1}));
}

TEST_F(NavigationList, EmptyTextsGiveNoItems) {
  // An empty text means no titles at all, not one empty title.
  orv_xaml_navlist_set_items(list, "", nullptr);
  EXPECT_TRUE(element_of(list)->children().empty());
  orv_xaml_navlist_set_items(list, "A\n\nB", "");
  EXPECT_EQ(element_of(list)->children().size(), 3u);  // the empty title stays in place
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
