// The node operations that forward to the shim: each reaches it with its
// arguments in the shim's order and counting, and with the few conversions
// the backend makes on the way.

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/spec/theme/palette.hpp"
#include "orv/toolkit_winui/native_children.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
using orv_core::NativeHandle;
using orv_spec::AccessRole;

// Keeps the views a case creates in a list and disposes of them in TearDown, while the backend and
// the shim are still alive. A view that a case disposes of itself must stay out of that list, or
// it would be disposed of twice.
class ViewOperations : public ::testing::Test, public testing::WinuiFixture {
 protected:
  // The node number matters only where a case needs several views told apart; otherwise the
  // default will do.
  NativeHandle box(std::uint64_t node = 1) {
    const NativeHandle view = backend.create_view("orv.container", AnyValue(), node);
    views.push_back(view);
    return view;
  }
  void TearDown() override {
    for (NativeHandle view : views) backend.dispose_view(view);
  }
  // Collects count real arguments starting at position from. Callers start at 1 because argument 0
  // is the element.
  std::vector<double> reals(const orv::testing::FakeCall& call, std::size_t from, std::size_t count) {
    std::vector<double> out;
    for (std::size_t i = from; i < from + count; ++i) out.push_back(call.real(i));
    return out;
  }

  WinuiBackend backend{{}};
  std::vector<NativeHandle> views;
};

TEST_F(ViewOperations, GeometryCallsKeepTheirArgumentsApart) {
  const NativeHandle view = box();
  // Four different numbers, so that any two swapped on the way would show.
  backend.scroll_to(view, {1, 2, 30, 40}, true);
  const auto scroll = shim.last("orv_xaml_scroll_to");
  EXPECT_EQ(reals(scroll, 1, 4), (std::vector<double>{1, 2, 30, 40}));
  EXPECT_EQ(scroll.integer(5), 1);
  backend.resize_view(view, 320, 480);
  EXPECT_EQ(reals(shim.last("orv_xaml_resize"), 1, 2), (std::vector<double>{320, 480}));

  const NativeHandle scroller = backend.create_view("orv.scroll", AnyValue::of(orv_core::tree::ScrollProps{}), 2);
  views.push_back(scroller);
  // Sizes are sent as whole numbers by rounding, not cutting: 300.4 becomes 300 and 1200.6 becomes
  // 1201.
  backend.set_content_size(scroller, 300.4, 1200.6);
  const auto content = shim.last("orv_xaml_scroll_set_content_size");
  EXPECT_NE(content.element, element_of(scroller)) << "the size is the content's";
  EXPECT_EQ(content.integer(1), 300);
  EXPECT_EQ(content.integer(2), 1201);
}

// The shim composes a translation, a scale and a rotation in degrees.
TEST_F(ViewOperations, TransformsAreTakenApartIntoTranslationScaleAndRotation) {
  struct Case {
    orv_geometry::Transform given;
    std::vector<double> sent;  // x, y, scale x, scale y, degrees
  };
  // In the third row the first column (0, 2) has length 2 and angle atan2(2, 0) = 90 degrees; the
  // determinant 0 * 0 - 2 * -2 = 4, divided by 2, gives the other scale. In the second row the
  // determinant is -1, so the mirroring lands in scale y with no rotation. The last row has length
  // 0 and must give zeros, not the NaN of a division by zero.
  const Case kCases[] = {
      {{1, 0, 0, 1, 10, 20}, {10, 20, 1, 1, 0}},
      {{1, 0, 0, -1, 0, 5}, {0, 5, 1, -1, 0}},   // mirrored top to bottom
      {{0, 2, -2, 0, 0, 0}, {0, 0, 2, 2, 90}},   // doubled and turned a quarter
      {{0, 0, 0, 0, 3, 4}, {3, 4, 0, 0, 0}},     // collapsed to a point
  };
  const NativeHandle view = box();
  for (const Case& c : kCases) {
    backend.set_transform(view, c.given, 0, 0, std::nullopt);
    const std::vector<double> sent = reals(shim.last("orv_xaml_set_transform"), 1, 5);
    // Stops here on a length mismatch, because the loop indexes both vectors.
    ASSERT_EQ(sent.size(), c.sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_NEAR(sent[i], c.sent[i], 1e-9) << i << " of " << c.sent[0];
  }
}

TEST_F(ViewOperations, AccessibilityReachesTheShimInItsHeadersOrder) {
  struct Case {
    AccessRole role;
    // Either hidden flag alone is enough to make the state 1.
    std::uint8_t detail, hidden_a, hidden_b;
    std::int64_t level, state;
  };
  const Case kCases[] = {
      {AccessRole::Heading, 3, 0, 0, 3, 0},
      {AccessRole::Button, 3, 0, 0, 0, 0},  // only a heading has a level
      {AccessRole::Button, 0, 1, 0, 0, 1},
      {AccessRole::Button, 0, 0, 1, 0, 1},
  };
  // One view serves all the rows, so level and state have to be sent afresh each time: the second
  // row expects 0 where the first had sent 3.
  const NativeHandle view = box();
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "role " << int(c.role) << ", detail " << int(c.detail));
    orv_spec::NodeProps props;
    props.label = std::string("Departures");
    props.hint = std::string("Opens the board");
    props.value = std::string("3 of 28");
    props.role = c.role;
    props.role_detail = c.detail;
    props.hidden_a = c.hidden_a;
    props.hidden_b = c.hidden_b;
    backend.set_accessibility(view, props);
    const auto call = shim.last("orv_xaml_semantics");
    EXPECT_EQ(call.text(1), "Departures");
    EXPECT_EQ(call.text(2), "Opens the board");
    EXPECT_EQ(call.text(3), "3 of 28");
    EXPECT_EQ(call.integer(4), static_cast<std::int64_t>(c.role));
    EXPECT_EQ(call.integer(5), c.level);
    EXPECT_EQ(call.integer(6), c.state);
  }
}

// The read-back record says -1 where the control does not say; 0 is a
// definite no.
TEST_F(ViewOperations, AccessibilityReadBackKeepsTheLastRoleAndTellsNoFromUnknown) {
  const NativeHandle view = box();
  // The fake answers by filling in the caller's record through the pointer, as the native side
  // would, and marks it valid.
  shim.on("orv_xaml_query_semantics", [](orv::testing::FakeCall& call) {
    auto* record = call.pointer<OrvXamlSemantics>(1);
    record->valid = 1;
    record->role = 12;
    record->checked = 0;
    record->enabled = 1;
    record->visible = -1;
  });
  const orv_core::AccessibilityDescription read = backend.read_accessibility(view);
  EXPECT_EQ(read.role, 12);
  // Three answers must stay distinct: 0 reads as false, 1 as true and -1 as no value. Treating -1
  // as true, as a plain conversion to bool would, makes an unknown visibility look like a definite
  // yes.
  EXPECT_EQ(read.checked, std::optional<bool>(false));
  EXPECT_EQ(read.enabled, std::optional<bool>(true));
  EXPECT_EQ(read.visible, std::nullopt);
}

TEST_F(ViewOperations, MonitorsAreReadNoFurtherThanTheRecordsGivenAndWhole) {
  // The call is made in two steps: with a null buffer it returns how many records there are, then
  // it fills the buffer it is given.
  shim.on("orv_xaml_monitors", [](orv::testing::FakeCall& call) {
    auto* out = call.pointer<OrvXamlMonitor>(0);
    if (out == nullptr) {
      call.result = std::int64_t{1};
      return;
    }
    out[0] = OrvXamlMonitor{0, 0, 1920, 1080, 0, 40, 1920, 1000, 1.25, 1, {}, {}};
    // The number can grow between the two calls. Room was made for 1 and 3 are reported, so only
    // the smaller number may be read; going by 3 would run past the buffer.
    call.result = std::int64_t{3};  // more than it was given room for
  });
  const std::vector<orv_core::Monitor> monitors = backend.monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].bounds, (orv_core::layout::Rect{0, 0, 1920, 1080}));
  // The work area is read from its own four fields: it starts 40 down and is 1000 high, while the
  // bounds keep the full 1080.
  EXPECT_EQ(monitors[0].work_area, (orv_core::layout::Rect{0, 40, 1920, 1000}));
  EXPECT_EQ(monitors[0].scale, 1.25);
}

TEST_F(ViewOperations, VisibilityFocusAndToastsReachTheShim) {
  const NativeHandle view = box(4);
  backend.set_visible(view, false);
  EXPECT_EQ(shim.last("orv_xaml_set_visible").integer(1), 0);
  backend.set_visible(view, true);
  EXPECT_EQ(shim.last("orv_xaml_set_visible").integer(1), 1);

  backend.set_focusable(view, {}, false);
  // Asking for false makes no call at all, which is different from sending a false.
  EXPECT_EQ(shim.count("orv_xaml_set_focusable"), 0u) << "a view that is not focusable is left alone";
  backend.set_focusable(view, {}, true);
  EXPECT_EQ(shim.count("orv_xaml_set_focusable"), 1u);

  backend.show_toast(view, "Trip saved");
  EXPECT_EQ(shim.last("orv_xaml_toast").text(1), "Trip saved");
  // Showing a toast also announces its text, so it reaches people who cannot see it. The
  // announcement takes the text first, with no element in front, hence position 0.
  const auto announced = shim.last("orv_xaml_announce");
  EXPECT_EQ(announced.text(0), "Trip saved");
  EXPECT_EQ(announced.integer(1), 0) << "politely";
}

TEST_F(ViewOperations, SystemSettingsInTheShimsCounting) {
  struct Scale {
    double answered, scale;
  };
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Only a finite, positive answer is used as it is. Zero, negative, infinite and NaN answers
  // become 1, since text sizes multiplied by them would be useless.
  for (const Scale s : {Scale{1.25, 1.25}, Scale{0, 1}, Scale{-2, 1}, Scale{inf, 1},
                        Scale{std::numeric_limits<double>::quiet_NaN(), 1}}) {
    shim.answer("orv_xaml_system_text_scale", s.answered);
    EXPECT_EQ(backend.text_scale(), s.scale) << s.answered;
  }
  // The tree's scheme (0 light, 1 dark, 2 the system's) against the shim's
  // appearance (0 the system's, 1 light, 2 dark).
  const std::int64_t kAppearances[] = {1, 2, 0};
  for (std::uint8_t scheme = 0; scheme < 3; ++scheme) {
    backend.set_color_scheme(scheme);
    EXPECT_EQ(shim.last("orv_xaml_set_appearance").integer(0), kAppearances[scheme]) << int(scheme);
  }
  using Badge = orv_core::AppBadge;
  struct BadgeCase {
    Badge badge;
    std::int64_t kind, count;
  };
  // The shim's count is a signed 32-bit number. 4,000,000,000 is above its maximum of
  // 2,147,483,647 and is held at that maximum, where a plain cast would wrap to a negative count.
  // Clear and Dot have no count and send 0.
  const BadgeCase kBadges[] = {{{Badge::Clear{}}, 0, 0},
                               {{Badge::Count{7}}, 1, 7},
                               {{Badge::Count{4'000'000'000u}}, 1, std::numeric_limits<std::int32_t>::max()},
                               {{Badge::Dot{}}, 2, 0}};
  for (const BadgeCase& c : kBadges) {
    backend.set_app_badge(c.badge);
    const auto call = shim.last("orv_xaml_set_alert_badge");
    EXPECT_EQ(call.integer(0), c.kind);
    EXPECT_EQ(call.integer(1), c.count) << c.kind;
  }
}

TEST_F(ViewOperations, ABaselineOfZeroIsABaseline) {
  const NativeHandle view = box();
  for (const double answered : {0.0, -1.0}) {
    // Captures the answer by value, because the handler stays registered after the loop variable
    // is gone.
    shim.on("orv_xaml_baseline", [answered](orv::testing::FakeCall& call) { call.result = answered; });
    // The sign decides: 0 is a real baseline at the top edge and is kept, while -1 means the view
    // has none. Testing for non-zero would lose the first.
    EXPECT_EQ(backend.native_baseline(view, "orv.label", 40),
              answered >= 0 ? std::optional<double>(answered) : std::nullopt)
        << answered;
  }
}

// Containers, lists, scroll views and the navigation's elements keep the
// shim's own direction handling; every other view takes the direction.
TEST_F(ViewOperations, TheFlowDirectionSkipsTheViewsThatLayOutTheirOwn) {
  // The same container view is used for each kind, so it is the kind passed in that decides, not
  // the view.
  const NativeHandle view = box();
  for (const std::string_view kind : {"orv.nav", "orv.list", "orv.scroll", "orv.nav_page", "orv.container"}) {
    backend.set_flow_direction(view, kind, true);
    EXPECT_EQ(shim.count("orv_xaml_set_flow_direction"), 0u) << kind;
  }
  backend.set_flow_direction(view, "orv.button", true);
  // The count is still 0 from the loop above, so exactly 1 shows that this call alone got through.
  ASSERT_EQ(shim.count("orv_xaml_set_flow_direction"), 1u);
  EXPECT_EQ(shim.last("orv_xaml_set_flow_direction").integer(1), 1);
}

// A label fitted to its width is fitted again once the width moves by more
// than a quarter of a unit.
TEST_F(ViewOperations, AFittedLabelIsFittedAgainOnlyPastAQuarter) {
  // Ten units per byte makes the 19-character title 190 wide, too wide for the 100 given below, so
  // it really has to be cut.
  shim.on("orv_xaml_label_text_size", [](orv::testing::FakeCall& call) {
    call.result = static_cast<double>(std::strlen(call.text(1)->c_str())) * 10;
  });
  struct Case {
    double width;
    bool fitted;
  };
  // A move of exactly 0.25 is not enough, in either direction; 0.3 is. The quarter has an exact
  // binary form, so the boundary rows do not depend on rounding.
  for (const Case c : {Case{100.25, false}, Case{99.75, false}, Case{100.3, true}, Case{99.7, true}}) {
    orv_core::tree::LabelProps props;
    props.text = "a long enough title";
    props.lines.truncation = 2;  // cut in the middle: the backend fits it
    // A new label each round, so the move is measured from a fitted width of 100 and not from the
    // previous row's width.
    const NativeHandle label = backend.create_view("orv.label", AnyValue::of(props), 2);
    backend.set_view_frame(label, {0, 0, 100, 20}, std::nullopt);
    // Creating the label and giving it its first frame may set the text too, so only calls after
    // this point are counted.
    const std::size_t fits = shim.count("orv_xaml_label_set_text_named");
    backend.set_view_frame(label, {0, 0, c.width, 20}, std::nullopt);
    EXPECT_EQ(shim.count("orv_xaml_label_set_text_named") - fits, c.fitted ? 1u : 0u) << c.width;
    backend.dispose_view(label);
  }
}

// Content built apart from any window, a popover's or a newly attached
// child's, takes the theme of the window it comes to show in.
TEST_F(ViewOperations, ContentBuiltApartTakesTheThemeOfTheWindowItJoins) {
  using orv_spec::ThemeRole;
  // The expected colour comes straight from the dark palette, independently of the code that
  // resolves roles for an element.
  const std::int64_t dark_text = pack_argb(system_palette(true)[ThemeRole::PrimaryText]);
  for (const bool popover : {true, false}) {
    SCOPED_TRACE(popover ? "popover" : "attached");
    const testing::DarkWindowInALightApplication dark_window(shim);
    const NativeHandle anchor = box(7);
    // The label is created while it belongs to no window, so its first colour cannot come from the
    // dark one; the answer is switched to 1 only afterwards.
    shim.answer("orv_xaml_element_window", 0);  // apart from any window
    orv_core::tree::LabelProps props;
    props.text = "Lisbon";
    props.color = orv_spec::ColorRef::role(ThemeRole::PrimaryText);
    const NativeHandle label = backend.create_view("orv.label", AnyValue::of(props), 8);
    shim.answer("orv_xaml_element_window", 1);
    shim.answer("orv_xaml_popover", 1);
    // Removes the colour set at creation, so the single call expected below is the one made on
    // joining the window.
    shim.clear_log();
    if (popover)
      backend.show_popover(anchor, label, 200, 100, {});
    else
      backend.attach_native(anchor, label, 0);
    ASSERT_EQ(shim.count("orv_xaml_label_set_color"), 1u);
    EXPECT_EQ(shim.last("orv_xaml_label_set_color").integer(1), dark_text);
    if (popover)
      backend.close_popover(label);
    else
      backend.detach_native(anchor, label);
    // The label was never put in the views list, so it is disposed of here, once it has been
    // closed or detached.
    backend.dispose_view(label);
  }
}

// The children the backend keeps per container, by which it puts a child
// inserted before others in its place: the shim only appends.
TEST_F(ViewOperations, ChildrenInsertedBeforeOthersAreAppendedAheadOfThem) {
  const Element parent = element_of(box(1)), first = element_of(box(2)), second = element_of(box(3)),
                inserted = element_of(box(4)), replacement = element_of(box(5));
  // Gives the children appended since the last time it was asked, in order, then clears the log so
  // that each check sees only its own step.
  const auto appended = [&] {
    std::vector<Element> order;
    for (const orv::testing::FakeCall& call : shim.calls())
      if (call.entry == "orv_xaml_add_child") order.push_back(call.pointer<ElementHandle>(1));
    shim.clear_log();
    return order;
  };
  add_native_child(parent, first, 0);
  add_native_child(parent, second, 9);  // past the end: appended
  EXPECT_EQ(appended(), (std::vector<Element>{first, second}));
  // Only the kept order changes here. No append follows from it, as the next check finds just the
  // three that the insertion causes.
  replace_native_child(first, replacement);  // as a rebuilt control takes its predecessor's place
  // Putting a child at 0 in front of two others takes three appends: the new one, then those that
  // belong behind it, in their old order.
  add_native_child(parent, inserted, 0);
  EXPECT_EQ(appended(), (std::vector<Element>{inserted, replacement, second}));

  // Moved to another container before it left this one, a child keeps its
  // new place.
  const Element other = element_of(box(6));
  // second is now listed under other while the first container has not let go of it yet.
  add_native_child(other, second, 0);
  // A late removal by the former container must leave the new parent alone. If it cleared the
  // parent record, the replacement on the next line would not find second's place.
  remove_native_child(parent, second);
  replace_native_child(second, first);
  shim.clear_log();
  add_native_child(other, inserted, 0);
  EXPECT_EQ(appended(), (std::vector<Element>{inserted, first}));

  // inserted moved to the other container above, so it is removed from both: the first call is
  // again a late one, the second the real one.
  for (const Element child : {inserted, replacement}) remove_native_child(parent, child);
  for (const Element child : {inserted, first}) remove_native_child(other, child);
  // The maps themselves must be empty, so a container that has lost its last child may not leave
  // an empty list behind.
  EXPECT_TRUE(winui_state().native_children.borrow()->empty());
  EXPECT_TRUE(winui_state().native_parents.borrow()->empty());
}

}  // namespace
}  // namespace orv_toolkit_winui
