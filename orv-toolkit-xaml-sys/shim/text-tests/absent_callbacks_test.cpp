// Controls made without a callback: what the user does to them changes the
// control and calls nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "orv/ui/test_control.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Prop;

using AbsentCallbacks = TextWindowTest;

// Each case makes one control with a null callback, puts it in a live window and changes its value
// as a user's change would. Nothing is asserted about the new value: the test passes if handling
// the change doesn't crash on the missing callback.
TEST_F(AbsentCallbacks, UserChangesOfControlsWithoutACallbackCallNothing) {
  const OrvCivilDate day{2026, 3, 31}, next{2026, 4, 1};
  struct Case {
    const char* name;
    // Creation is deferred to the loop, so that each control is made, placed and changed under its
    // own trace name.
    std::function<ElementHandle*()> make;
    std::function<void(ElementHandle*)> change;
  };
  // Each change sets a value other than the one the control was made with, such as the slider from
  // 1 to 4 or the check box from on to off. Setting the same value might raise no change and would
  // test nothing.
  const std::vector<Case> cases = {
      {"toggle switch", [] { return orv_xaml_toggle_new(0, 1, nullptr); },
       [](ElementHandle* h) { orv_xaml_toggle_set_on(h, 1); }},
      {"check box", [] { return orv_xaml_checkbox_new(1, 1, nullptr); },
       [](ElementHandle* h) { orv_xaml_toggle_set_on(h, 0); }},
      {"slider", [] { return orv_xaml_slider_new(1, 0, 10, 1, 1, nullptr); },
       [](ElementHandle* h) { element_of(h)->set(Prop::range_value, 4.0); }},
      {"drop-down picker", [] { return orv_picker_xaml_new(0, "a\nb", 0, 1, nullptr); },
       [](ElementHandle* h) { orv_picker_xaml_set_selected(h, 1); }},
      {"segmented picker", [] { return orv_picker_xaml_new(1, "a\nb", 0, 1, nullptr); },
       [](ElementHandle* h) { orv_picker_xaml_set_selected(h, 1); }},
      {"inline picker", [] { return orv_picker_xaml_new(2, "a\nb", 0, 1, nullptr); },
       [](ElementHandle* h) { orv_picker_xaml_set_selected(h, 1); }},
      {"combo box", [] { return orv_combo_xaml_new("a\nb", "", "", 1, nullptr); },
       [](ElementHandle* h) { element_of(h)->set(Prop::selected_index, int64_t{1}); }},
      {"search field", [] { return orv_search_xaml_new("", "", 1, nullptr); },
       [](ElementHandle* h) { orv_search_xaml_set_text(h, "rome"); }},
      {"date picker", [day] { return orv_datetime_xaml_date_new(0, day, 0, day, 0, day, 1, nullptr); },
       [next](ElementHandle* h) { orv_datetime_xaml_date_set(h, next); }},
      {"time picker", [] { return orv_datetime_xaml_time_new(36000, 1, nullptr); },
       [](ElementHandle* h) { orv_datetime_xaml_time_set(h, 39600); }},
      {"disclosure", [] { return orv_xaml_disclosure_new("More", 0, 1, nullptr); },
       [](ElementHandle* h) { element_of(h)->set(Prop::is_expanded, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The control joins the window's tree first, so that the change happens to a control in use
    // and not to a detached one.
    ElementHandle* h = place_in_root(c.make(), 10, 10, 200, 40);
    ASSERT_NE(h, nullptr);
    c.change(h);
    // Change events may be delivered later than the call that causes them, so they are run here,
    // while the trace still names the control.
    settle();
  }
}

TEST_F(AbsentCallbacks, APopoverAndAnInspectorWithoutACallbackStillWork) {
  ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, nullptr), 10, 10, 80, 32);
  // The popover's content is not placed in the root by the test, so its handle is kept separately
  // for the fixture to release.
  ElementHandle* content = keep(orv_xaml_container_new());
  ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 7, nullptr), 1);
  settle();
  // The point is far from both the anchor, which ends at x 90, and the 200 by 100 popover beside
  // it. The click therefore counts as outside and closes the popover, whose missing callback must
  // not matter.
  orv_ui::test_control::click_at(window(), {600, 600});  // light dismiss
  settle();
  EXPECT_TRUE(window().open_popups().empty());

  ElementHandle* pane = nullptr;
  // The call returns the split view and hands back its pane through the last argument. Both are
  // handles to look after, so the pane is kept as well as the split view placed.
  ElementHandle* split = orv_xaml_inspector_new(1, 200, 1, 0, nullptr, nullptr, &pane);
  keep(pane);
  place_in_root(split, 0, 0, 600, 300);
  // A width above 0 shows that the pane was really laid out. The exact width is not the point
  // here.
  EXPECT_GT(element_of(pane)->actual_size().width, 0);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
