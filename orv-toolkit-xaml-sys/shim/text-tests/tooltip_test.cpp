// Tooltips lay out text, and with it fontconfig, whose process-wide caches
// are never freed: this suite stays out of the leak-checked runs.

#include <gmock/gmock.h>

#include "orv/ui/element.hpp"
#include "pointer.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Kind;

class Tooltips : public TextWindowTest {};

TEST_F(Tooltips, ShowAfterThePointerRests) {
  ElementHandle* save = add(Kind::button, root, 10, 10, 80, 30);
  ElementHandle* plain = add(Kind::button, root, 200, 10, 80, 30);
  orv_xaml_set_tooltip(save, "Save the trip");
  settle();
  using orv_ui::PointerPhase;
  orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {20, 20});
  settle(499);
  EXPECT_EQ(shown_tooltip(window()), std::nullopt);
  orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {25, 22});  // same element
  settle(1);
  EXPECT_EQ(shown_tooltip(window()), "Save the trip");
  orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {210, 20});
  settle(1000);
  EXPECT_EQ(shown_tooltip(window()), std::nullopt);
  // Moving away before the delay cancels the pending show.
  orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {20, 20});
  settle(300);
  orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {210, 20});
  settle(1000);
  EXPECT_EQ(shown_tooltip(window()), std::nullopt);
  orv_xaml_set_tooltip(save, "");  // cleared
  orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {20, 20});
  settle(1000);
  EXPECT_EQ(shown_tooltip(window()), std::nullopt);
  orv_xaml_destroy_element(save);
  orv_xaml_destroy_element(plain);
}

// An element that goes or hides while its tooltip shows or is due, or that a
// dialog covers, takes the tooltip with it: left up, the caption
// would name a control the user can no longer point at, and stay while the
// pointer moves over plain content.
TEST_F(Tooltips, GoWithTheirElement) {
  using orv_ui::PointerPhase;
  enum class Goes { destroyed, removed, hidden, under_dialog };
  struct Case {
    const char* name;
    Goes goes;
    bool while_due;  // before the pointer rested long enough
  };
  const Case cases[] = {
      {"destroyed while shown", Goes::destroyed, false},
      {"destroyed while due", Goes::destroyed, true},
      {"removed while due", Goes::removed, true},
      {"removed while shown", Goes::removed, false},
      {"hidden while due", Goes::hidden, true},
      {"hidden while shown", Goes::hidden, false},
      {"under a dialog while due", Goes::under_dialog, true},
      {"under a dialog while shown", Goes::under_dialog, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementHandle* save = add(Kind::button, root, 10, 10, 80, 30);
    orv_xaml_set_tooltip(save, "Save the trip");
    settle();
    orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {20, 20});
    settle(c.while_due ? 100 : 600);
    EXPECT_EQ(shown_tooltip(window()), c.while_due ? std::nullopt : std::optional<std::string>("Save the trip"));
    if (c.goes == Goes::hidden) orv_xaml_set_visible(save, 0);
    else if (c.goes == Goes::under_dialog) orv_xaml_present_dialog(7, "Title", "Message", "OK", "0", main);
    else orv_xaml_remove_child(root, save);
    if (c.goes == Goes::destroyed) orv_xaml_destroy_element(save);
    settle(1000);
    EXPECT_EQ(shown_tooltip(window()), std::nullopt) << "before the pointer moves";
    orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {300, 300});  // plain content
    settle(1000);
    EXPECT_EQ(shown_tooltip(window()), std::nullopt) << "after the pointer moved";
    if (c.goes == Goes::under_dialog) orv_xaml_dismiss_dialog(7);
    if (c.goes == Goes::hidden || c.goes == Goes::under_dialog) orv_xaml_remove_child(root, save);
    if (c.goes != Goes::destroyed) orv_xaml_destroy_element(save);
  }
}

// A tooltip showing follows its element's text, as a language switch sets
// every one, and closes when the program clears it.
TEST_F(Tooltips, ShownOnesFollowTheirText) {
  using orv_ui::PointerPhase;
  ElementHandle* save = add(Kind::button, root, 10, 10, 80, 30);
  ElementHandle* other = add(Kind::button, root, 200, 10, 80, 30);
  orv_xaml_set_tooltip(save, "Save the trip");
  orv_xaml_set_tooltip(other, "Other");
  settle();
  orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {20, 20});
  settle(600);
  ASSERT_EQ(shown_tooltip(window()), "Save the trip");
  orv_xaml_set_tooltip(other, "Autre");  // not the one showing
  orv_xaml_set_tooltip(save, "Enregistrer le voyage");
  settle();
  EXPECT_EQ(shown_tooltip(window()), "Enregistrer le voyage");
  orv_xaml_set_tooltip(save, "");
  settle();
  EXPECT_EQ(shown_tooltip(window()), std::nullopt);
  orv_xaml_set_tooltip(save, "Save the trip");  // set again, it waits for the pointer to rest anew
  settle(1000);
  EXPECT_EQ(shown_tooltip(window()), std::nullopt);
  orv_xaml_remove_child(root, save);
  orv_xaml_remove_child(root, other);
  orv_xaml_destroy_element(save);
  orv_xaml_destroy_element(other);
}

// A tooltip of an element at the window's edge stays in the window, whole,
// and clear of the pointer, also when its text grows while it shows: near
// the bottom it shows above the pointer.
TEST_F(Tooltips, StayInTheWindow) {
  using orv_ui::PointerPhase;
  struct Case {
    const char* name;
    double x, y;  // the element's box of 30 by 30, in the root view
  };
  const orv_ui::Size client = window().client_size();
  const Case cases[] = {
      {"at the right edge", client.width - 30, 10},
      {"at the bottom edge", 10, client.height - 30},
      {"at the bottom right corner", client.width - 30, client.height - 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementHandle* save = add(Kind::button, root, c.x, c.y, 30, 30);
    orv_xaml_set_tooltip(save, "Save the trip under its name in the list of saved trips");
    settle();
    const orv_ui::Point pointer = element_of(save)->transform_to_window().apply({15, 15});
    orv_ui::test_control::inject_pointer(window(), PointerPhase::move, pointer);
    settle(600);
    auto expect_whole_and_clear_of_the_pointer = [&](const char* when) {
      SCOPED_TRACE(when);
      ASSERT_TRUE(shown_tooltip(window()));
      const orv_ui::Element* box = nullptr;
      for (orv_ui::Element* popup : window().open_popups())
        if (popup->get_string(orv_ui::Prop::name) == "ToolTip") box = popup->child();
      ASSERT_NE(box, nullptr);
      const orv_ui::Point top_left = box->transform_to_window().apply({0, 0});
      const orv_ui::Size size = box->actual_size();
      EXPECT_GE(top_left.x, 0);
      EXPECT_GE(top_left.y, 0);
      EXPECT_LE(top_left.x + size.width, client.width);
      EXPECT_LE(top_left.y + size.height, client.height);
      const bool over_pointer = pointer.x >= top_left.x && pointer.x < top_left.x + size.width &&
                                pointer.y >= top_left.y && pointer.y < top_left.y + size.height;
      EXPECT_FALSE(over_pointer);
    };
    expect_whole_and_clear_of_the_pointer("shown");
    orv_xaml_set_tooltip(save, "Save the trip under its name in the list of saved trips, where it stays for the session");
    settle();
    expect_whole_and_clear_of_the_pointer("given a longer text");
    orv_xaml_remove_child(root, save);
    orv_xaml_destroy_element(save);
    orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {300, 300});
    settle(100);
  }
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
