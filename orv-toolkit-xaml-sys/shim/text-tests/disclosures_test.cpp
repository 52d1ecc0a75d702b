// Disclosures, popovers and the inspector, through injected clicks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "orv/ui/menu.hpp"
#include "orv/ui/test_control.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;
namespace tc = orv_ui::test_control;

std::vector<int32_t> toggles;
std::vector<uint64_t> dismissals;
std::vector<std::array<int32_t, 3>> sizes;
// The popover whose anchor's focus callback runs `on_anchor_focus`, and
// what a popover opened from there answered.
ElementHandle* reentrant_content = nullptr;
ElementHandle* reentrant_anchor = nullptr;
int32_t reopened = -1;
void (*on_anchor_focus)() = nullptr;

class Disclosures : public TextWindowTest {
 protected:
  void SetUp() override {
    TextWindowTest::SetUp();
    toggles.clear();
    dismissals.clear();
    sizes.clear();
  }
  void click(double x, double y) {
    tc::click_at(window(), {x, y});
    settle();
  }
  // An inspector with a pane of 199.9 reporting into `sizes`, placed in a
  // root of 600 by 300.
  ElementHandle* placed_inspector(ElementHandle** pane) {
    ElementHandle* content = nullptr;
    ElementHandle* split = orv_xaml_inspector_new(
        4, 199.9, 1, 0, [](uint64_t, int32_t part, int32_t w, int32_t h) { sizes.push_back({part, w, h}); },
        &content, pane);
    keep(content);
    keep(*pane);
    return place_in_root(split, 0, 0, 600, 300);
  }
  // A button that does nothing, at (10, 10) in `container`.
  ElementHandle* add_button(ElementHandle* container, const char* label) {
    ElementHandle* button = keep(orv_xaml_button_new(label, 1, [](uint64_t) {}));
    orv_xaml_set_geometry(button, 10, 10, 80, 32);
    orv_xaml_add_child(container, button);
    return button;
  }
  // An anchor and a content holding one button, the reentrant pair: the
  // anchor's focus callback runs `on_anchor_focus` once as it gets the
  // focus back.
  struct Reentrant {
    ElementHandle* anchor;
    ElementHandle* content;
    ElementHandle* inner;
  };
  Reentrant place_reentrant() {
    ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), 10, 10, 80, 32);
    ElementHandle* content = keep(orv_xaml_container_new());
    ElementHandle* inner = add_button(content, "Inner");
    reentrant_content = content;
    reentrant_anchor = anchor;
    orv_xaml_enable_focus(anchor, 1, [](uint64_t, int32_t focused) {
      if (focused == 1 && on_anchor_focus) std::exchange(on_anchor_focus, nullptr)();
    });
    return {anchor, content, inner};
  }
};

TEST_F(Disclosures, OnlyUserChangesReportAndOnlyTheHeaderToggles) {
  ElementHandle* d = place_in_root(
      orv_xaml_disclosure_new("Details", 0, 3, [](uint64_t, int32_t on) { toggles.push_back(on); }), 10, 10, 300, 200);
  ElementHandle* body = orv_xaml_label_new("Body", 0);
  orv_xaml_add_child(d, body);
  keep(body);
  orv_xaml_disclosure_expand(d, 0);
  orv_xaml_disclosure_expand(d, 1);
  EXPECT_TRUE(element_of(d)->get_bool(Prop::is_expanded));
  EXPECT_TRUE(toggles.empty());
  settle();
  click(100, 100);  // on the content: nothing
  click(100, 30);
  click(100, 30);
  EXPECT_EQ(toggles, (std::vector<int32_t>{0, 1}));
  double w = -1, h = -1;
  orv_xaml_disclosure_measure(d, 300, &w, &h);
  EXPECT_GE(h, 48);
  orv_xaml_disclosure_measure(nullptr, 300, &w, &h);  // nothing to measure: both zero
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  orv_xaml_disclosure_set_header(d, "More");
  EXPECT_EQ(element_of(d)->get_string(Prop::text), "More");
}

// Open or closed, a disclosure is at least as wide as its header: the
// title and the chevron beside it, within the width it is offered.
TEST_F(Disclosures, ADisclosureMeasuresAtLeastItsHeader) {
  struct Measured {
    double width = -1, height = -1;
  };
  auto measured = [this](const char* title, int32_t expanded, const char* body, double offered) {
    ElementHandle* d = keep(orv_xaml_disclosure_new(title, expanded, 0, [](uint64_t, int32_t) {}));
    if (body) orv_xaml_add_child(d, keep(orv_xaml_label_new(body, 0)));
    Measured m;
    orv_xaml_disclosure_measure(d, offered, &m.width, &m.height);
    return m;
  };
  const Measured empty = measured("", 0, nullptr, -1);
  const Measured closed = measured("Details", 0, "Body", -1);
  const Measured longer = measured("Details of the second leg", 0, "Body", -1);
  EXPECT_EQ(closed.height, 48);
  EXPECT_GT(empty.width, 0) << "the chevron has its room";
  EXPECT_GT(closed.width, empty.width) << "the title has its room";
  EXPECT_GT(longer.width, closed.width);
  EXPECT_EQ(measured("Details", 0, "Body", 300).width, closed.width);
  EXPECT_LE(measured("Details of the second leg", 0, "Body", 60).width, 60);
  const Measured open = measured("Details", 1, "B", -1);  // content narrower than the header
  EXPECT_EQ(open.width, closed.width);
  EXPECT_GT(open.height, 48);
  EXPECT_EQ(measured("Details", 1, nullptr, -1).width, closed.width);
}

TEST_F(Disclosures, APopoverReportsALightDismissOnceAndACloseNever) {
  ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), 10, 10, 80, 32);
  ElementHandle* content = keep(orv_xaml_container_new());
  auto dismissed = [](uint64_t ctx) { dismissals.push_back(ctx); };
  ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 7, dismissed), 1);
  settle();
  Element& c = *element_of(content);
  ASSERT_NE(c.parent(), nullptr);
  EXPECT_EQ(c.parent()->kind(), Kind::popup);
  EXPECT_DOUBLE_EQ(c.actual_size().width, 200);
  click(600, 600);  // outside: light dismiss
  click(600, 600);
  EXPECT_EQ(dismissals, (std::vector<uint64_t>{7}));

  ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 8, dismissed), 1);
  orv_xaml_close_popover(content);
  orv_xaml_close_popover(content);  // no popover left: nothing
  click(600, 600);
  EXPECT_EQ(dismissals, (std::vector<uint64_t>{7}));
  EXPECT_EQ(c.parent(), nullptr);
}

// A popover opens below its anchor from its leading edge and stays in the
// window: moved left at the right edge, above its anchor at the bottom; one
// larger than the window keeps its leading top corner in view, the top
// right when its anchor reads right to left.
TEST_F(Disclosures, APopoverOpensInsideTheWindow) {
  struct Case {
    const char* what;
    int anchor_x, anchor_y;
    double width, height;
    bool rtl;
    double x, y;  // where the popover's top left comes to lie
  };
  const Case cases[] = {
      {"below", 10, 10, 200, 100, false, 10, 42},
      {"at the right edge", 1000, 10, 200, 100, false, 840, 42},
      {"at the bottom", 10, 820, 200, 100, false, 10, 720},
      {"right to left: ending where its anchor ends", 500, 10, 200, 100, true, 330, 42},
      {"right to left at the left edge", 10, 10, 200, 100, true, 0, 42},
      {"larger than the window", 100, 10, 1200, 900, false, 0, 0},
      {"larger, right to left", 100, 10, 1200, 900, true, -160, 0},
  };
  for (const Case& c : cases) {
    ElementHandle* anchor =
        place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), c.anchor_x, c.anchor_y, 30, 32);
    orv_xaml_set_flow_direction(anchor, c.rtl);
    ElementHandle* content = keep(orv_xaml_container_new());
    ASSERT_EQ(orv_xaml_popover(anchor, content, c.width, c.height, 1, nullptr), 1) << c.what;
    settle();
    const orv_ui::Point at = element_of(content)->transform_to_window().apply({0, 0});
    EXPECT_EQ(at.x, c.x) << c.what;
    EXPECT_EQ(at.y, c.y) << c.what;
    orv_xaml_close_popover(content);
  }
}

// Content that grows while shown is placed again, as it would have been
// opened at that size: above its anchor once there is no room below, moved
// left at the right edge.
TEST_F(Disclosures, APopoverWhoseContentGrowsIsPlacedAgainInsideTheWindow) {
  struct Case {
    const char* what;
    int anchor_x, anchor_y;
    double width, height, grown_width, grown_height;
    double x, y;  // where the grown popover's top left comes to lie
  };
  const Case cases[] = {
      {"taller at the bottom", 10, 700, 200, 100, 200, 300, 10, 400},
      {"wider at the right edge", 900, 10, 100, 100, 300, 100, 740, 42},
      {"smaller at the bottom: below again", 10, 700, 200, 300, 200, 100, 10, 732},
  };
  for (const Case& c : cases) {
    ElementHandle* anchor =
        place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), c.anchor_x, c.anchor_y, 30, 32);
    ElementHandle* content = keep(orv_xaml_container_new());
    ASSERT_EQ(orv_xaml_popover(anchor, content, c.width, c.height, 1, nullptr), 1) << c.what;
    settle();
    orv_xaml_resize(content, c.grown_width, c.grown_height);
    settle();
    const orv_ui::Point at = element_of(content)->transform_to_window().apply({0, 0});
    EXPECT_EQ(at.x, c.x) << c.what;
    EXPECT_EQ(at.y, c.y) << c.what;
    orv_xaml_close_popover(content);
  }
}

TEST_F(Disclosures, ANewPopoverForTheSameContentReplacesTheOldSilently) {
  ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), 10, 10, 80, 32);
  ElementHandle* content = keep(orv_xaml_container_new());
  auto dismissed = [](uint64_t ctx) { dismissals.push_back(ctx); };
  ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 1, dismissed), 1);
  orv_ui::Ref<Element> first(element_of(content)->parent());
  ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 2, dismissed), 1);
  settle();
  EXPECT_FALSE(first->get_bool(Prop::is_open));
  EXPECT_EQ(window().open_popups().size(), 1u);
  click(600, 600);
  EXPECT_EQ(dismissals, (std::vector<uint64_t>{2}));
}

// Replacing a popover that holds the focus gives the focus back to its
// anchor, whose focus callback may close the popover or open another for
// the content while the old one still holds it: the close finds nothing
// left to close, the other popover does not show, and the replacement
// does. Nothing of the old popover is left showing or reporting.
TEST_F(Disclosures, AFocusCallbackOfTheAnchorMayCloseOrReopenWhatIsReplaced) {
  struct Case {
    const char* what;
    void (*reaction)();
    int32_t reopened;  // what the callback's popover answered
  };
  const Case cases[] = {
      {"closed", [] { orv_xaml_close_popover(reentrant_content); }, -1},
      {"reopened", [] {
         reopened = orv_xaml_popover(reentrant_anchor, reentrant_content, 200, 100, 3,
                                     [](uint64_t ctx) { dismissals.push_back(ctx); });
       }, 0},
  };
  for (const Case& c : cases) {
    dismissals.clear();
    const auto [anchor, content, inner] = place_reentrant();
    auto dismissed = [](uint64_t ctx) { dismissals.push_back(ctx); };
    ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 1, dismissed), 1) << c.what;
    settle();
    orv_xaml_control_focus(inner, 1);
    settle();
    on_anchor_focus = c.reaction;
    reopened = -1;
    EXPECT_EQ(orv_xaml_popover(anchor, content, 200, 100, 2, dismissed), 1) << c.what;
    EXPECT_EQ(reopened, c.reopened) << c.what;
    EXPECT_EQ(on_anchor_focus, nullptr) << c.what << ": the anchor did not get the focus back";
    settle();
    EXPECT_EQ(window().open_popups().size(), 1u) << c.what;
    EXPECT_TRUE(dismissals.empty()) << c.what;
    click(600, 600);
    EXPECT_EQ(dismissals, std::vector<uint64_t>{2}) << c.what;
    EXPECT_TRUE(window().open_popups().empty()) << c.what;
    orv_xaml_close_popover(content);
    orv_xaml_remove_child(root, anchor);
  }
}

// The focus goes back to the anchor before a dismissal is reported: a
// popover the anchor's focus callback closes (and opens again, on the same
// word) then reports nothing, and the one opened again reports its own
// dismissal later, once.
TEST_F(Disclosures, APopoverClosedFromTheAnchorsFocusCallbackReportsNothing) {
  struct Case {
    const char* what;
    void (*reaction)();
    std::size_t open_after;
  };
  const Case cases[] = {
      {"closed", [] { orv_xaml_close_popover(reentrant_content); }, 0},
      {"closed and opened again", [] {
         orv_xaml_close_popover(reentrant_content);
         reopened = orv_xaml_popover(reentrant_anchor, reentrant_content, 200, 100, 1,
                                     [](uint64_t ctx) { dismissals.push_back(ctx); });
       }, 1},
  };
  for (const Case& c : cases) {
    dismissals.clear();
    const auto [anchor, content, inner] = place_reentrant();
    ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 1, [](uint64_t ctx) { dismissals.push_back(ctx); }), 1);
    settle();
    orv_xaml_control_focus(inner, 1);
    settle();
    on_anchor_focus = c.reaction;
    tc::inject_key(window(), orv_ui::kKeyEscape, true);
    settle();
    EXPECT_EQ(on_anchor_focus, nullptr) << c.what << ": the anchor did not get the focus back";
    EXPECT_TRUE(dismissals.empty()) << c.what;
    EXPECT_EQ(window().open_popups().size(), c.open_after) << c.what;
    click(600, 600);
    EXPECT_EQ(dismissals, std::vector<uint64_t>(c.open_after, 1)) << c.what;
    orv_xaml_close_popover(content);
    orv_xaml_remove_child(root, anchor);
  }
}

// Content destroyed while its popover shows takes the popover with it,
// unreported: no handle is left that could close it.
TEST_F(Disclosures, DestroyedContentClosesItsPopover) {
  ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), 10, 10, 80, 32);
  ElementHandle* content = orv_xaml_container_new();
  auto dismissed = [](uint64_t ctx) { dismissals.push_back(ctx); };
  ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 1, dismissed), 1);
  settle();
  const orv_ui::Weak<Element> shown(element_of(content));
  orv_xaml_destroy_element(content);
  settle();
  EXPECT_TRUE(window().open_popups().empty());
  EXPECT_FALSE(shown.lock());  // nothing holds it any more
  click(600, 600);
  EXPECT_TRUE(dismissals.empty());
}

// Focus moving within the popover keeps it; moving out of it dismisses a
// light-dismiss popover and leaves any other open.
TEST_F(Disclosures, APopoverClosesWhenTheFocusLeavesIt) {
  ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), 10, 10, 80, 32);
  ElementHandle* content = keep(orv_xaml_container_new());
  ElementHandle* inner[2];
  for (int i = 0; i < 2; ++i) {
    inner[i] = keep(orv_xaml_button_new("Inner", 1, [](uint64_t) {}));
    orv_xaml_set_geometry(inner[i], 10, 10 + 40 * i, 80, 32);
    orv_xaml_add_child(content, inner[i]);
  }
  auto dismissed = [](uint64_t ctx) { dismissals.push_back(ctx); };
  for (bool light : {true, false}) {
    SCOPED_TRACE(light);
    dismissals.clear();
    ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 5, dismissed), 1);
    Element& popup = *element_of(content)->parent();
    popup.set(Prop::is_light_dismiss_enabled, light);
    settle();
    orv_xaml_control_focus(inner[0], 1);
    orv_xaml_control_focus(inner[1], 1);
    settle();
    EXPECT_TRUE(popup.get_bool(Prop::is_open));
    orv_xaml_control_focus(anchor, 1);
    settle();
    EXPECT_EQ(popup.get_bool(Prop::is_open), !light);
    EXPECT_EQ(dismissals, light ? std::vector<uint64_t>{5} : std::vector<uint64_t>{});
    orv_xaml_close_popover(content);
  }
}

// A context menu opened from inside a popover takes the focus without
// taking the popover down: the keyboard opens it, chooses its row, and the
// popover is still there.
TEST_F(Disclosures, AContextMenuOpenedInsideAPopoverKeepsItOpen) {
  ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), 10, 10, 80, 32);
  ElementHandle* content = keep(orv_xaml_container_new());
  ElementHandle* inner = add_button(content, "Inner");
  orv_xaml_set_context_menu(inner, "A\t5\t-1\t0\t0\t1\tCopy\n");
  ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 5, [](uint64_t ctx) { dismissals.push_back(ctx); }), 1);
  Element& popup = *element_of(content)->parent();
  settle();
  orv_xaml_control_focus(inner, 1);
  tc::inject_key(window(), orv_ui::kKeyF10, true, orv_ui::kModShift);
  settle();
  Element* menu = orv_ui::context_flyout(*element_of(inner));
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(orv_ui::is_menu_flyout_open(*menu));
  EXPECT_TRUE(popup.get_bool(Prop::is_open));
  tc::inject_key(window(), orv_ui::kKeyEnter, true);
  settle();
  EXPECT_FALSE(orv_ui::is_menu_flyout_open(*menu));
  EXPECT_TRUE(popup.get_bool(Prop::is_open));
  EXPECT_TRUE(dismissals.empty());
  orv_xaml_close_popover(content);
}

TEST_F(Disclosures, TheInspectorReportsTruncatedSizesOfBothParts) {
  ElementHandle* pane = nullptr;
  ElementHandle* split = placed_inspector(&pane);
  EXPECT_EQ(sizes, (std::vector<std::array<int32_t, 3>>{{0, 400, 300}, {1, 199, 300}}));
  EXPECT_GT(element_of(pane)->transform_to_window().apply({0, 0}).x, 400);  // on the right
  sizes.clear();
  orv_xaml_inspector_set_open(split, 0);
  settle();
  EXPECT_EQ(sizes.front(), (std::array<int32_t, 3>{0, 600, 300}));
}

TEST_F(Disclosures, TheInspectorsSizesBeyondThePixelRangeSaturate) {
  ElementHandle* pane = nullptr;
  ElementHandle* split = placed_inspector(&pane);
  sizes.clear();
  orv_xaml_resize(split, 5e9, 1e300);
  settle();
  EXPECT_THAT(sizes, ::testing::UnorderedElementsAre(std::array<int32_t, 3>{0, INT32_MAX, INT32_MAX},
                                                     std::array<int32_t, 3>{1, 199, INT32_MAX}));
}

TEST_F(Disclosures, ASwatchOpensItsPickerInAFlyoutAndReportsUserColours) {
  static std::vector<std::array<double, 4>> colours;
  colours.clear();
  ElementHandle* swatch = place_in_root(orv_colorpicker_xaml_new(1, 0, 0, 1, 0, "Colour", 2,
                                                          [](uint64_t, double r, double g, double b, double a) {
                                                            colours.push_back({r, g, b, a});
                                                          }),
                                 10, 10, 100, 30);
  click(40, 25);
  ASSERT_EQ(window().open_popups().size(), 1u);
  Element& picker = *window().open_popups()[0]->child();
  EXPECT_EQ(picker.kind(), Kind::color_picker);
  picker.set(Prop::color, orv_ui::Color{255, 0, 0, 255});  // the user picks blue
  EXPECT_EQ(colours, (std::vector<std::array<double, 4>>{{0, 0, 1, 1}}));
  EXPECT_EQ(element_of(swatch)->child()->child()->get_string(Prop::text), "#0000ff");
  click(600, 600);
  EXPECT_TRUE(window().open_popups().empty());
  EXPECT_EQ(picker.parent(), nullptr);
  click(40, 25);  // and again
  EXPECT_EQ(window().open_popups().size(), 1u);
}

TEST_F(Disclosures, ASwatchLeavingTheWindowClosesItsPickerWhichReportsNothing) {
  static int reports;
  reports = 0;
  ElementHandle* swatch = orv_colorpicker_xaml_new(1, 0, 0, 1, 0, "Colour", 2,
                                                   [](uint64_t, double, double, double, double) { ++reports; });
  orv_xaml_set_geometry(swatch, 10, 10, 100, 30);
  orv_xaml_add_child(root, swatch);
  settle();
  click(40, 25);
  ASSERT_EQ(window().open_popups().size(), 1u);
  orv_ui::Ref<Element> picker(window().open_popups()[0]->child());
  orv_xaml_remove_child(root, swatch);
  orv_ui::Weak<Element> gone(element_of(swatch));
  orv_xaml_destroy_element(swatch);
  settle();
  ASSERT_TRUE(gone.expired());  // the swatch and its colour text went with it
  EXPECT_TRUE(window().open_popups().empty());
  EXPECT_EQ(picker->parent(), nullptr);
  picker->set(Prop::color, orv_ui::Color{255, 0, 128, 0});
  EXPECT_EQ(reports, 0);
}

// Each way a popover ends with the focus inside it: Escape (reported once,
// as the user's dismissal), a press outside (reported) and the program's
// close (not reported). The focus goes back to the anchor every time, the
// first two before the dismissal is heard.
TEST_F(Disclosures, APopoverClosedWithTheFocusInsideGivesItBackToItsAnchor) {
  static orv_ui::Window* shown_in = nullptr;
  static std::vector<Element*> focused_when_dismissed;
  shown_in = &window();
  struct Case {
    const char* what;
    int ends;  // 0: Escape, 1: a press outside, 2: close_popover
    std::vector<uint64_t> reported;
  };
  const Case cases[] = {{"Escape", 0, {5}}, {"a press outside", 1, {5}}, {"the program's close", 2, {}}};
  ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), 10, 10, 80, 32);
  ElementHandle* content = keep(orv_xaml_container_new());
  ElementHandle* inner = add_button(content, "Inner");
  auto dismissed = [](uint64_t ctx) {
    dismissals.push_back(ctx);
    focused_when_dismissed.push_back(shown_in->focused());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dismissals.clear();
    focused_when_dismissed.clear();
    ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 5, dismissed), 1);
    orv_ui::Ref<Element> popup(element_of(content)->parent());
    settle();
    orv_xaml_control_focus(inner, 1);
    ASSERT_EQ(window().focused(), element_of(inner));
    if (c.ends == 0) {
      tc::inject_key(window(), orv_ui::kKeyEscape, true);
      tc::inject_key(window(), orv_ui::kKeyEscape, false);
      tc::inject_key(window(), orv_ui::kKeyEscape, true);  // already closed: nothing more
    } else if (c.ends == 1) {
      click(600, 600);
    } else {
      orv_xaml_close_popover(content);
    }
    settle();
    EXPECT_FALSE(popup->get_bool(Prop::is_open));
    EXPECT_EQ(dismissals, c.reported);
    EXPECT_EQ(window().focused(), element_of(anchor));
    EXPECT_EQ(focused_when_dismissed, std::vector<Element*>(c.reported.size(), element_of(anchor)));
    orv_xaml_close_popover(content);
  }
}

// Escape belongs first to a list or calendar a control inside a popover
// or a cover has open: the first closes that, the second the surface.
TEST_F(Disclosures, EscapeClosesAnOpenListInsideAPopoverOrCoverBeforeIt) {
  struct Control {
    const char* name;
    ElementHandle* (*make)();
    uint32_t opener;
    Prop open;
  };
  const Control controls[] = {
      {"a combo box's list",
       [] { return orv_combo_xaml_new("Rome\nOslo", "", "City", 0, [](uint64_t, const char*) {}); }, orv_ui::kKeyF4,
       Prop::is_drop_down_open},
      {"a date picker's calendar",
       [] {
         const OrvCivilDate day{2026, 3, 31};
         return orv_datetime_xaml_date_new(0, day, 0, day, 0, day, 0, [](uint64_t, int32_t, int32_t, int32_t) {});
       },
       orv_ui::kKeyEnter, Prop::is_calendar_open},
  };
  struct Surface {
    const char* name;
    void (*show)(ElementHandle* root, ElementHandle* anchor, ElementHandle* content);
    void (*end)(ElementHandle* content);
  };
  const Surface surfaces[] = {
      {"popover",
       [](ElementHandle*, ElementHandle* anchor, ElementHandle* content) {
         ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 5, [](uint64_t ctx) { dismissals.push_back(ctx); }), 1);
       },
       [](ElementHandle* content) { orv_xaml_close_popover(content); }},
      {"cover",
       [](ElementHandle* root, ElementHandle*, ElementHandle* content) {
         orv_xaml_set_geometry(content, 0, 0, 400, 300);
         orv_xaml_add_child(root, content);
         orv_xaml_cover_escape(content, 5, [](uint64_t ctx) { dismissals.push_back(ctx); });
       },
       [](ElementHandle* content) { orv_xaml_set_visible(content, 0); }},
  };
  for (const Surface& surface : surfaces) {
    for (const Control& control : controls) {
      SCOPED_TRACE(std::string(control.name) + " in a " + surface.name);
      dismissals.clear();
      ElementHandle* content = keep(orv_xaml_container_new());
      ElementHandle* inside = keep(control.make());
      orv_xaml_set_geometry(inside, 10, 10, 180, 34);
      orv_xaml_add_child(content, inside);
      ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), 10, 10, 80, 32);
      surface.show(root, anchor, content);
      settle();
      orv_xaml_control_focus(inside, 1);
      tc::inject_key(window(), control.opener, true);
      settle();
      ASSERT_TRUE(element_of(inside)->get_bool(control.open));
      tc::inject_key(window(), orv_ui::kKeyEscape, true);
      settle();
      EXPECT_FALSE(element_of(inside)->get_bool(control.open));
      EXPECT_TRUE(dismissals.empty());
      tc::inject_key(window(), orv_ui::kKeyEscape, true);
      settle();
      EXPECT_EQ(dismissals, (std::vector<uint64_t>{5}));
      surface.end(content);
    }
  }
}

// A popover opened over a cover takes the first Escape, wherever the focus
// is outside it (on its anchor in the cover, on a control beside the
// cover): it reports its dismissal, and only the next Escape dismisses the
// cover.
TEST_F(Disclosures, APopoverOverACoverTakesEscapeBeforeIt) {
  struct Case {
    const char* what;
    bool beside;  // the focus on a button beside the cover, else on the anchor in it
  };
  const Case cases[] = {{"the focus on the anchor", false}, {"the focus beside the cover", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dismissals.clear();
    ElementHandle* cover = keep(orv_xaml_container_new());
    orv_xaml_set_geometry(cover, 0, 0, 400, 300);
    orv_xaml_add_child(root, cover);
    orv_xaml_cover_escape(cover, 7, [](uint64_t ctx) { dismissals.push_back(ctx); });
    ElementHandle* anchor = add_button(cover, "Open");
    ElementHandle* beside = place_in_root(orv_xaml_button_new("Beside", 1, [](uint64_t) {}), 500, 10, 80, 32);
    ElementHandle* content = keep(orv_xaml_container_new());
    add_button(content, "Inner");
    settle();
    if (c.beside) orv_xaml_control_focus(beside, 1);
    else click(20, 20);  // the click that opens it
    ASSERT_EQ(window().focused(), element_of(c.beside ? beside : anchor));
    ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 5, [](uint64_t ctx) { dismissals.push_back(ctx); }), 1);
    orv_ui::Ref<Element> popup(element_of(content)->parent());
    settle();
    tc::inject_key(window(), orv_ui::kKeyEscape, true);
    settle();
    EXPECT_EQ(dismissals, (std::vector<uint64_t>{5}));
    EXPECT_FALSE(popup->get_bool(Prop::is_open));
    tc::inject_key(window(), orv_ui::kKeyEscape, true);
    settle();
    EXPECT_EQ(dismissals, (std::vector<uint64_t>{5, 7}));
    orv_xaml_close_popover(content);
    orv_xaml_remove_child(root, cover);
    orv_xaml_remove_child(root, beside);
  }
}

// A press outside closes every open popover once. A dismissal handler
// that closes another popover and opens a new one in its place must neither
// touch the one it closed nor see the new one closed by the same press.
TEST_F(Disclosures, ADismissalHandlerMayCloseAndOpenPopoversDuringThePress) {
  static ElementHandle *first_content, *second_anchor, *second_content, *third_content;
  ElementHandle* first_anchor = place_in_root(orv_xaml_button_new("One", 1, [](uint64_t) {}), 10, 10, 80, 32);
  second_anchor = place_in_root(orv_xaml_button_new("Two", 1, [](uint64_t) {}), 300, 10, 80, 32);
  first_content = keep(orv_xaml_container_new());
  second_content = keep(orv_xaml_container_new());
  third_content = keep(orv_xaml_container_new());
  auto dismissed = [](uint64_t ctx) {
    dismissals.push_back(ctx);
    if (ctx != 1) return;
    orv_xaml_close_popover(first_content);
    orv_xaml_close_popover(second_content);
    ASSERT_EQ(orv_xaml_popover(second_anchor, third_content, 200, 100, 3,
                               [](uint64_t ctx) { dismissals.push_back(ctx); }),
              1);
  };
  ASSERT_EQ(orv_xaml_popover(first_anchor, first_content, 200, 100, 1, dismissed), 1);
  ASSERT_EQ(orv_xaml_popover(second_anchor, second_content, 200, 100, 2, dismissed), 1);
  settle();
  ASSERT_EQ(window().open_popups().size(), 2u);
  click(600, 600);
  EXPECT_EQ(dismissals, (std::vector<uint64_t>{1}));
  ASSERT_EQ(window().open_popups().size(), 1u);
  EXPECT_EQ(window().open_popups().front(), element_of(third_content)->parent());
  orv_xaml_close_popover(third_content);
}

// A popover anchored in another's content belongs to it: a press or the
// focus in the inner one leaves the outer open, a press outside both
// dismisses both, each once.
TEST_F(Disclosures, APopoverOpenedFromAPopoverKeepsItOpen) {
  ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), 10, 10, 80, 32);
  ElementHandle* outer = keep(orv_xaml_container_new());
  ElementHandle* inner_anchor = add_button(outer, "More");
  ElementHandle* inner = keep(orv_xaml_container_new());
  ElementHandle* inner_button = add_button(inner, "Deep");
  auto dismissed = [](uint64_t ctx) { dismissals.push_back(ctx); };
  ASSERT_EQ(orv_xaml_popover(anchor, outer, 300, 200, 1, dismissed), 1);
  settle();
  ASSERT_EQ(orv_xaml_popover(inner_anchor, inner, 200, 100, 2, dismissed), 1);
  settle();
  const orv_ui::Point at = element_of(inner_button)->transform_to_window().apply({5, 5});
  click(at.x, at.y);
  orv_xaml_control_focus(inner_button, 1);
  settle();
  EXPECT_TRUE(dismissals.empty());
  EXPECT_EQ(window().open_popups().size(), 2u);
  click(900, 700);
  std::sort(dismissals.begin(), dismissals.end());
  EXPECT_EQ(dismissals, (std::vector<uint64_t>{1, 2}));
  orv_xaml_close_popover(inner);
  orv_xaml_close_popover(outer);
}

// It still belongs to it once the popover between them has closed: with
// three nested and the middle one closed by Escape, a press or the focus in
// the innermost leaves the outermost open.
TEST_F(Disclosures, APopoverOpenedFromAClosedPopoverStillKeepsTheOuterOpen) {
  ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), 10, 10, 80, 32);
  ElementHandle* contents[3];
  ElementHandle* buttons[3];
  for (int i = 0; i < 3; ++i) {
    contents[i] = keep(orv_xaml_container_new());
    buttons[i] = add_button(contents[i], "In");
  }
  auto dismissed = [](uint64_t ctx) { dismissals.push_back(ctx); };
  ASSERT_EQ(orv_xaml_popover(anchor, contents[0], 300, 200, 1, dismissed), 1);
  settle();
  ASSERT_EQ(orv_xaml_popover(buttons[0], contents[1], 250, 150, 2, dismissed), 1);
  settle();
  ASSERT_EQ(orv_xaml_popover(buttons[1], contents[2], 200, 100, 3, dismissed), 1);
  settle();
  Element& outer = *element_of(contents[0])->parent();
  Element& middle = *element_of(contents[1])->parent();
  orv_xaml_control_focus(buttons[1], 1);
  tc::inject_key(window(), orv_ui::kKeyEscape, true);
  tc::inject_key(window(), orv_ui::kKeyEscape, false);
  settle();
  ASSERT_FALSE(middle.get_bool(Prop::is_open));
  ASSERT_EQ(dismissals, (std::vector<uint64_t>{2}));
  const orv_ui::Point at = element_of(buttons[2])->transform_to_window().apply({5, 5});
  click(at.x, at.y);
  orv_xaml_control_focus(buttons[2], 1);
  settle();
  EXPECT_TRUE(outer.get_bool(Prop::is_open));
  EXPECT_EQ(dismissals, (std::vector<uint64_t>{2}));
  click(900, 700);
  EXPECT_FALSE(outer.get_bool(Prop::is_open));
  std::sort(dismissals.begin(), dismissals.end());
  EXPECT_EQ(dismissals, (std::vector<uint64_t>{1, 2, 3}));
  for (ElementHandle* content : contents) orv_xaml_close_popover(content);
}

// So does a colour swatch's picker opened from a popover.
TEST_F(Disclosures, ASwatchPickerOpenedFromAPopoverKeepsItOpen) {
  ElementHandle* anchor = place_in_root(orv_xaml_button_new("Open", 1, [](uint64_t) {}), 10, 10, 80, 32);
  ElementHandle* outer = keep(orv_xaml_container_new());
  ElementHandle* swatch =
      keep(orv_colorpicker_xaml_new(1, 0, 0, 1, 0, "Colour", 2, [](uint64_t, double, double, double, double) {}));
  orv_xaml_set_geometry(swatch, 10, 10, 100, 30);
  orv_xaml_add_child(outer, swatch);
  ASSERT_EQ(orv_xaml_popover(anchor, outer, 300, 200, 1, [](uint64_t ctx) { dismissals.push_back(ctx); }), 1);
  settle();
  const orv_ui::Point on_swatch = element_of(swatch)->transform_to_window().apply({20, 15});
  click(on_swatch.x, on_swatch.y);
  ASSERT_EQ(window().open_popups().size(), 2u);
  Element& picker = *window().open_popups()[1]->child();
  ASSERT_EQ(picker.kind(), Kind::color_picker);
  const orv_ui::Point in_picker = picker.transform_to_window().apply({10, 10});
  click(in_picker.x, in_picker.y);
  EXPECT_TRUE(dismissals.empty());
  EXPECT_EQ(window().open_popups().size(), 2u);
  click(900, 700);
  EXPECT_EQ(dismissals, (std::vector<uint64_t>{1}));
  EXPECT_EQ(picker.parent(), nullptr);
  orv_xaml_close_popover(outer);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
