// Feedback toasts and dividers.

#include <utility>

#include <gtest/gtest.h>

#include "dividers.hpp"
#include "text_fixture.hpp"
#include "toasts.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Prop;

// Centring gives (300 - 120) / 2 = 90 and 200 - 40 - 16 = 144. The second toast is larger than its
// window, so the sums come to -40 and -26 and both are clamped to 0.
TEST(ToastOffset, CentredSixteenAboveTheBottomAndNeverOffTheTopLeft) {
  EXPECT_EQ(toast_offset({300, 200}, {120, 40}), (orv_ui::Point{90, 144}));
  EXPECT_EQ(toast_offset({100, 30}, {180, 40}), (orv_ui::Point{0, 0}));
}

// The label gives each toast an element of the window to be requested from.
class Toasts : public TextWindowTest {
 protected:
  void SetUp() override {
    TextWindowTest::SetUp();
    label = orv_xaml_label_new("Trips", 0);
    orv_xaml_add_child(root, label);
    settle();
  }
  // The label goes before the base fixture tears down. A test that destroys it early leaves null
  // here.
  void TearDown() override {
    orv_xaml_destroy_element(label);
    TextWindowTest::TearDown();
  }
  // Returns the popups, not their borders, so a test reaches the text through child()->child().
  // The pointers are not owning and last only as long as the popup does.
  std::vector<Element*> toasts() {
    std::vector<Element*> found;
    for (Element* popup : window().open_popups())
      if (popup->child() && popup->child()->get_string(Prop::name) == "OrvFeedbackToast") found.push_back(popup);
    return found;
  }
  ElementHandle* label = nullptr;
};

TEST_F(Toasts, AToastSitsCentredAboveTheBottomAndClosesAfterThreeSeconds) {
  orv_xaml_toast(label, "Saved to your trips");
  settle();
  ASSERT_EQ(toasts().size(), 1u);
  Element& popup = *toasts()[0];
  // Held here: the closed popup lets its child go, and nothing else keeps it.
  const orv_ui::Ref<Element> kept_border(popup.child());
  Element& border = *kept_border;
  const Element* top = popup.parent();
  while (top->parent()) top = top->parent();
  // The topmost ancestor of the popup supplies the size that the limits and offsets below are
  // worked out from.
  orv_ui::Size root_size = top->actual_size(), d = border.layout().desired;
  ASSERT_GT(root_size.width, 0);
  EXPECT_EQ(border.get_double(Prop::max_width), root_size.width - 24);
  EXPECT_DOUBLE_EQ(popup.get_double(Prop::horizontal_offset), (root_size.width - d.width) / 2);
  EXPECT_DOUBLE_EQ(popup.get_double(Prop::vertical_offset), root_size.height - d.height - 16);
  EXPECT_EQ(border.child()->get_string(Prop::text), "Saved to your trips");
  // The two steps pin the closing time: still open after 2999 ms, gone one millisecond later.
  settle(2999);
  EXPECT_EQ(toasts().size(), 1u);
  settle(1);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(border.parent(), nullptr);  // the popup let its child go
}

TEST_F(Toasts, AResizedWindowMovesTheToastToStayCentredAboveTheBottom) {
  orv_xaml_toast(label, "Saved");
  settle();
  ASSERT_EQ(toasts().size(), 1u);
  Element& popup = *toasts()[0];
  // The toast is already open here, so its offsets and width limit have to be worked out again;
  // 700 wide gives a limit of 676.
  window().resize({700, 500});
  settle();
  orv_ui::Size d = popup.child()->layout().desired;
  EXPECT_DOUBLE_EQ(popup.get_double(Prop::horizontal_offset), (700 - d.width) / 2);
  EXPECT_DOUBLE_EQ(popup.get_double(Prop::vertical_offset), 500 - d.height - 16);
  EXPECT_DOUBLE_EQ(popup.child()->get_double(Prop::max_width), 700 - 24);
}

TEST_F(Toasts, AWindowThatGoesWhileItsToastShowsTakesTheToastWithIt) {
  orv_xaml_toast(label, "Saved");
  settle();
  ASSERT_EQ(toasts().size(), 1u);
  // Weak references, because a strong one would itself keep the elements alive and defeat the
  // checks below.
  const orv_ui::Weak<Element> popup(toasts()[0]);
  const orv_ui::Weak<Element> window_root(toasts()[0]->parent());
  // Swapping in null keeps TearDown from destroying the same label handle twice.
  orv_xaml_destroy_element(std::exchange(label, nullptr));
  orv_xaml_destroy_element(std::exchange(root, nullptr));
  reset();
  EXPECT_TRUE(window_root.expired()) << "the toast kept its window's elements alive";
  EXPECT_TRUE(popup.expired());
}

// "Two" appears at 2000 ms. At 3500 the timer of "One" would have ended at 3000, yet "Two" must
// remain; at 5000 its own three seconds are over.
TEST_F(Toasts, ANewToastClosesTheFirstAndKeepsItsOwnThreeSeconds) {
  orv_xaml_toast(label, "One");
  settle(2000);
  orv_xaml_toast(label, "Two");
  settle();
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_EQ(toasts()[0]->child()->child()->get_string(Prop::text), "Two");
  settle(1500);  // the first one's timer has passed
  EXPECT_EQ(toasts().size(), 1u);
  settle(1500);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(Toasts, DividersAreOnePixelAndFixedGreyUnderAThemeOverride) {
  ElementHandle* vertical = orv_xaml_divider_new(1);
  EXPECT_DOUBLE_EQ(element_of(vertical)->get_double(Prop::width), 1);
  // NaN stands for a height that was not set. It equals nothing, itself included, so the check
  // needs isnan.
  EXPECT_TRUE(std::isnan(element_of(vertical)->get_double(Prop::height)));
  orv_xaml_destroy_element(vertical);
  orv_xaml_set_appearance(2);
  ElementHandle* fixed = orv_xaml_divider_new(0);
  EXPECT_EQ(element_of(fixed)->get_color(Prop::background), (orv_ui::Color{0x33, 0x80, 0x80, 0x80}));
  orv_xaml_destroy_element(fixed);
  // The appearance is set without naming a window, so it is put back for the tests that follow.
  orv_xaml_set_appearance(0);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
