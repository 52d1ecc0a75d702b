// Entries that lay the window out before they act: the layout reports
// loads and sizes to the program, whose answer may take the entry's own
// element out of the window and destroy its handle. The entry then finishes
// without it.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

// What the program does when the next layout loads the tripwire: the
// element leaves the root and its handle goes.
struct Doomed {
  ElementHandle* root = nullptr;
  ElementHandle* element = nullptr;
};
Doomed doomed;

void take_out_doomed(uint64_t) {
  if (!doomed.element) return;
  orv_xaml_remove_child(doomed.root, doomed.element);
  orv_xaml_destroy_element(std::exchange(doomed.element, nullptr));
}

struct Case {
  std::string name;
  std::function<ElementHandle*()> make;
  std::function<void(ElementHandle*)> act;
};

class LayoutAnswers : public ShimWindowTest {
 protected:
  void TearDown() override {
    doomed = {};
    ShimWindowTest::TearDown();
  }
  // A container not yet laid out whose load, in the next layout, takes
  // `element` away.
  void arm_tripwire(ElementHandle* element) {
    doomed = {root, element};
    ElementHandle* tripwire = keep(orv_xaml_container_new());
    orv_xaml_set_geometry(tripwire, 0, 0, 10, 10);
    orv_xaml_on_control_loaded(tripwire, 0, take_out_doomed);
    orv_xaml_add_child(root, tripwire);
  }
};

ElementHandle* new_scroll_view() {
  ElementHandle* content = nullptr;
  ElementHandle* view = orv_xaml_scroll_new(&content, 0);
  orv_xaml_scroll_set_content_size(content, 200, 2000);
  // The content stays with the view; only the view's handle goes.
  orv_xaml_destroy_element(content);
  return view;
}

TEST_F(LayoutAnswers, AnEntryWhoseElementGoesInItsLayoutFinishesWithoutIt) {
  const Case cases[] = {
      {"context menu", [] { return orv_xaml_container_new(); },
       [](ElementHandle* e) { orv_xaml_show_context_menu(e, "A\t5\t-1\t0\t0\t1\tCopy\n"); }},
      {"scroll to a rectangle", new_scroll_view,
       [](ElementHandle* e) { orv_xaml_scroll_to(e, 0, 2500, 10, 10, 0); }},
      {"scroll to a fraction", new_scroll_view, [](ElementHandle* e) { orv_xaml_scroll_to_fraction(e, 0.5, 0); }},
      {"measure", [] { return orv_xaml_container_new(); },
       [](ElementHandle* e) {
         double width = -1, height = -1;
         orv_xaml_measure(e, 100, 100, &width, &height);
         EXPECT_EQ(width, 0);
         EXPECT_EQ(height, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementHandle* element = c.make();
    orv_xaml_set_geometry(element, 20, 20, 200, 100);
    orv_xaml_add_child(root, element);
    settle();
    arm_tripwire(element);
    c.act(element);
    EXPECT_EQ(doomed.element, nullptr) << "the layout ran no program answer";
    EXPECT_TRUE(window().open_popups().empty());
    settle();
  }
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
