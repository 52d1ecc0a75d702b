// Automation peers: the properties an element was given and its control's
// state, read together.

#include "orv/ui/automation.hpp"

#include <gtest/gtest.h>

#include "orv/ui/hit_test.hpp"
#include "orv/ui/resources.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::make;
using testing_support::text_block;
using testing_support::UiFixture;

// Each case puts content into a fresh control and reads the peer's name, with no window or layout
// involved.
TEST(Automation, ControlsWithoutANameAreNamedByTheTextTheyShow) {
  Ref<Element> row_grid = make(Kind::grid), hidden = text_block("draft");
  // The collapsed text comes before the shown one in the grid, so a search that took the first
  // text it met would answer "draft".
  hidden->set(Prop::visibility, enum_value(Visibility::collapsed));
  for (const Ref<Element>& part : {make(Kind::font_icon), hidden, text_block("Tokyo")})
    (void)row_grid->append_child(part);
  struct Case {
    Kind kind;
    Ref<Element> content;
    const char* given;
    const char* name;
  } cases[] = {
      {Kind::button, text_block("Save my trip"), "", "Save my trip"},
      {Kind::button, text_block("Save my trip"), "Save", "Save"},  // a given name wins
      {Kind::toggle_button, text_block("Economy"), "", "Economy"},
      {Kind::list_view_item, row_grid, "", "Tokyo"},  // icons and collapsed texts say nothing
      {Kind::combo_box_item, text_block("Nature"), "", "Nature"},
      {Kind::border, text_block("Tokyo"), "", ""},  // not a control
  };
  for (const Case& c : cases) {
    Ref<Element> e = make(c.kind);
    ASSERT_TRUE(e->set_child(c.content));
    // An empty `given` leaves the property unset, so the name has to come from the content.
    if (*c.given) e->set(Prop::automation_name, std::string(c.given));
    EXPECT_EQ(automation_peer(*e).name, c.name) << kind_name(c.kind);
  }
  // A text says what it shows, runs and all, unless it was named.
  Ref<Element> city = text_block("Lisbon");
  EXPECT_EQ(automation_peer(*city).name, "Lisbon");
  // The runs are joined in order with nothing put between them: the space in "Porto and Faro" is
  // the first run's own, and the run with a link counts like the other.
  city->set_runs({TextRun{.text = "Porto "}, TextRun{.text = "and Faro", .link = 0}});
  EXPECT_EQ(automation_peer(*city).name, "Porto and Faro");
  city->set(Prop::automation_name, std::string("Two cities"));
  EXPECT_EQ(automation_peer(*city).name, "Two cities");
}

// One tree is changed step by step, and a new peer is read after each change, since a peer already
// taken is a plain value to compare.
TEST(Automation, PeersReadPropertiesStateAndBounds) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas);
  Ref<Element> group = box(Kind::canvas, 20, 10, 200, 100);
  Ref<Element> check = box(Kind::check_box, 5, 5, 20, 20);
  check->set(Prop::automation_name, std::string("Window seat"));
  check->set(Prop::name, std::string("seat"));
  check->set(Prop::automation_item_status, std::string("booked"));
  check->set(Prop::automation_heading_level, std::int64_t{12});
  // An empty value is neither true nor false, so `toggled` has to be empty too, not false.
  check->set(Prop::is_checked, Value{});  // unset: no toggle state
  Ref<Element> progress = box(Kind::progress_bar, 0, 40, 100, 4);
  progress->set(Prop::maximum, 1000.0);
  progress->set(Prop::range_value, 250.0);
  (void)group->append_child(check);
  (void)group->append_child(progress);
  (void)root->append_child(group);
  f.window->set_content(root);
  // Bounds come from layout, so the tree has to be in the window and settled before they are read.
  f.settle();

  AutomationPeer peer = automation_peer(*check);
  EXPECT_EQ(peer.name, "Window seat");
  EXPECT_EQ(peer.automation_id, "seat");
  EXPECT_EQ(peer.item_status, "booked");
  EXPECT_EQ(peer.heading_level, 9);  // clamped
  EXPECT_FALSE(peer.toggled);
  EXPECT_EQ(peer.enabled, true);
  ASSERT_TRUE(peer.bounds);
  // Window coordinates: the group's 20, 10 plus the check box's own 5, 5 gives 25, 15.
  EXPECT_EQ(*peer.bounds, (Rect{25, 15, 20, 20}));

  check->set(Prop::is_checked, true);
  check->set(Prop::is_enabled, false);
  peer = automation_peer(*check);
  EXPECT_EQ(peer.toggled, true);
  EXPECT_EQ(peer.enabled, false);

  EXPECT_EQ(automation_peer(*progress).range_value, 250.0);
  // The range value of 250 is still set, but an indeterminate bar reports none.
  progress->set(Prop::is_indeterminate, true);
  EXPECT_FALSE(automation_peer(*progress).range_value);

  // Collapsing the parent is enough: the check box's own visibility is untouched, yet it loses its
  // bounds.
  group->set(Prop::visibility, enum_value(Visibility::collapsed));
  EXPECT_FALSE(automation_peer(*check).bounds);
  EXPECT_FALSE(automation_peer(*make(Kind::button)).bounds) << "in no window";
  // Nor in a closed popup, which draws its child nowhere.
  Ref<Element> popup = make(Kind::popup);
  Ref<Element> inside = make(Kind::button);
  (void)popup->set_child(inside);
  (void)root->append_child(popup);
  // Open comes first, so the second pass shows that closing takes away bounds the button already
  // had.
  for (const bool open : {true, false}) {
    popup->set(Prop::is_open, open);
    f.settle();
    EXPECT_EQ(automation_peer(*inside).bounds.has_value(), open) << open;
  }
}

// The bounds a reader is told are where the element is painted, also when
// its transform is a theme resource, and a point inside them hits it.
TEST(Automation, BoundsFollowATransformGivenAsAResource) {
  application_resources().set("ShiftedSeat", Matrix::translation(60, 30));
  UiFixture f;
  Ref<Element> root = make(Kind::canvas), seat = box(Kind::button, 20, 10, 40, 32);
  // The property holds a key, not a matrix, so the bounds are right only if the key is resolved
  // when the transform is read.
  seat->set(Prop::render_transform, ThemeKey{"ShiftedSeat"});
  (void)root->append_child(seat);
  f.window->set_content(root);
  f.settle();
  const AutomationPeer peer = automation_peer(*seat);
  ASSERT_TRUE(peer.bounds);
  // The slot at 20, 10 moved by 60, 30 gives 80, 40; a translation leaves the size alone.
  EXPECT_EQ(*peer.bounds, (Rect{80, 40, 40, 32}));
  // The point 100, 50 is inside the shifted box but outside the unshifted one, which ends at 60,
  // 42, so the hit test must apply the same transform.
  EXPECT_EQ(hit_test(*f.window, {100, 50}), seat.get());
  // The resources belong to the application, not to the fixture, so the key would otherwise
  // outlive this window.
  reset_application_resources();
}

}  // namespace
}  // namespace orv_ui
