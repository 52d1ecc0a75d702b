// Element handles: the tree operations by parent kind, common state, and
// destruction that leaves nothing behind for a reused address.

#include <gmock/gmock.h>

#include "elements.hpp"
#include "orv/ui/element.hpp"
#include "records.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;

ElementHandle* make(Kind kind) { return handle_of(Element::make(kind)); }

using Elements = ShimTest;

TEST_F(Elements, AddingAChildFollowsTheParentsKind) {
  struct Case {
    Kind parent;
    bool holds_child;
  };
  const Case cases[] = {{Kind::canvas, true},      {Kind::stack_panel, true},
                        {Kind::border, true},      {Kind::content_control, true},
                        {Kind::text_block, false}, {Kind::rectangle, false}};
  for (const Case& c : cases) {
    ElementHandle* parent = make(c.parent);
    ElementHandle* child = make(Kind::rectangle);
    orv_xaml_add_child(parent, child);
    EXPECT_EQ(element_of(child)->parent() == element_of(parent), c.holds_child)
        << orv_ui::kind_name(c.parent);
    orv_xaml_remove_child(parent, child);
    EXPECT_EQ(element_of(child)->parent(), nullptr) << orv_ui::kind_name(c.parent);
    orv_xaml_destroy_element(child);
    orv_xaml_destroy_element(parent);
  }
}

TEST_F(Elements, ReparentMovesBetweenPanelsAndNeverDropsTheChild) {
  ElementHandle* first = make(Kind::canvas);
  ElementHandle* second = make(Kind::stack_panel);
  ElementHandle* leaf = make(Kind::text_block);
  ElementHandle* child = make(Kind::rectangle);
  orv_xaml_add_child(first, child);
  orv_xaml_reparent(second, child);
  EXPECT_TRUE(element_of(first)->children().empty());
  EXPECT_EQ(element_of(child)->parent(), element_of(second));
  // A new parent that holds no children leaves the child detached.
  orv_xaml_reparent(leaf, child);
  EXPECT_EQ(element_of(child)->parent(), nullptr);
  // Null handles do nothing.
  orv_xaml_reparent(nullptr, nullptr);
  orv_xaml_add_child(nullptr, child);
  orv_xaml_remove_child(first, nullptr);
  for (ElementHandle* h : {first, second, leaf, child}) orv_xaml_destroy_element(h);
}

TEST_F(Elements, CommonStateReachesTheElement) {
  ElementHandle* button = make(Kind::button);
  ElementHandle* panel = make(Kind::stack_panel);
  orv_xaml_set_visible(button, 0);
  orv_xaml_set_enabled(button, 0);
  orv_xaml_set_name(button, "save");
  orv_xaml_set_flow_direction(button, 1);
  orv_xaml_set_flow_direction(panel, 1);  // panels keep their direction
  orv_xaml_set_passthrough(panel);
  Element* b = element_of(button);
  EXPECT_EQ(b->get_enum<orv_ui::Visibility>(Prop::visibility), orv_ui::Visibility::collapsed);
  EXPECT_FALSE(b->get_bool(Prop::is_enabled));
  EXPECT_EQ(b->get_string(Prop::name), "save");
  EXPECT_EQ(b->get_enum<orv_ui::FlowDirection>(Prop::flow_direction),
            orv_ui::FlowDirection::right_to_left);
  EXPECT_EQ(element_of(panel)->get_enum<orv_ui::FlowDirection>(Prop::flow_direction),
            orv_ui::FlowDirection::left_to_right);
  EXPECT_FALSE(element_of(panel)->get_bool(Prop::is_hit_test_visible));
  orv_xaml_hit_testable(panel);
  EXPECT_TRUE(element_of(panel)->get_bool(Prop::is_hit_test_visible));
  // A panel is hit only where it paints: it needs a background, if a clear one.
  EXPECT_NE(element_of(panel)->get_brush(Prop::background), nullptr);
  orv_xaml_destroy_element(button);
  orv_xaml_destroy_element(panel);
}

TEST_F(Elements, ControlsBuiltAsPanelsTakeTheirFlowDirection) {
  const OrvXamlIntCallback on_index = [](uint64_t, int32_t) {};
  const OrvXamlTextCallback on_text = [](uint64_t, const char*) {};
  ElementHandle* controls[] = {orv_picker_xaml_new(0, "a\nb", 0, 1, on_index),  // a drop-down
                               orv_picker_xaml_new(1, "a\nb", 0, 1, on_index),  // a row of segments
                               orv_picker_xaml_new(2, "a\nb", 0, 1, on_index),  // a column of options
                               orv_combo_xaml_new("a\nb", "", "", 1, on_text)};
  for (ElementHandle* control : controls) {
    SCOPED_TRACE(std::string(orv_ui::kind_name(element_of(control)->kind())));
    orv_xaml_set_flow_direction(control, 1);
    EXPECT_EQ(element_of(control)->get_enum<orv_ui::FlowDirection>(Prop::flow_direction),
              orv_ui::FlowDirection::right_to_left);
    orv_xaml_destroy_element(control);
  }
}

TEST_F(Elements, ATextFieldTakesADirectionWithItsAlignment) {
  ElementHandle* field = orv_xaml_text_field_new("abc", "", 1, [](uint64_t, const char*) {});
  orv_xaml_label_set_alignment(field, 2);
  orv_xaml_label_set_direction(field, 1, 0);
  EXPECT_EQ(element_of(field)->get_enum<orv_ui::FlowDirection>(Prop::flow_direction),
            orv_ui::FlowDirection::right_to_left);
  EXPECT_EQ(element_of(field)->get_enum<orv_ui::TextAlignment>(Prop::text_alignment), orv_ui::TextAlignment::left)
      << "the reading start, which right to left is the right";
  orv_xaml_label_set_direction(field, 0, 3);
  EXPECT_EQ(element_of(field)->get_enum<orv_ui::FlowDirection>(Prop::flow_direction),
            orv_ui::FlowDirection::left_to_right);
  EXPECT_EQ(element_of(field)->get_enum<orv_ui::TextAlignment>(Prop::text_alignment), orv_ui::TextAlignment::left)
      << "a field does not justify";
  orv_xaml_destroy_element(field);
}

TEST_F(Elements, PointerInputComesBackOnlyWhereTheShimTookItAway) {
  ElementHandle* passed = make(Kind::stack_panel);
  ElementHandle* label = orv_xaml_label_new("Plain", 1);
  ElementHandle* kept_off = make(Kind::stack_panel);
  orv_xaml_set_passthrough(passed);
  // Switched off for another reason, as inert content or a read-only secure field is.
  element_of(kept_off)->set(Prop::is_hit_test_visible, false);
  for (ElementHandle* h : {passed, label, kept_off}) EXPECT_FALSE(element_of(h)->get_bool(Prop::is_hit_test_visible));
  for (ElementHandle* h : {passed, label, kept_off}) orv_xaml_hit_testable(h);
  EXPECT_TRUE(element_of(passed)->get_bool(Prop::is_hit_test_visible));
  EXPECT_TRUE(element_of(label)->get_bool(Prop::is_hit_test_visible));
  EXPECT_FALSE(element_of(kept_off)->get_bool(Prop::is_hit_test_visible));
  // Once given back, a later switch-off by someone else is not undone either.
  element_of(passed)->set(Prop::is_hit_test_visible, false);
  orv_xaml_hit_testable(passed);
  EXPECT_FALSE(element_of(passed)->get_bool(Prop::is_hit_test_visible));
  for (ElementHandle* h : {passed, label, kept_off}) orv_xaml_destroy_element(h);
}

TEST_F(Elements, CursorKindsOutsideTheTableShowTheArrow) {
  ElementHandle* e = make(Kind::border);
  const std::pair<int32_t, int32_t> cases[] = {{2, 2}, {17, 17}, {18, 1}, {-3, 1}, {0, 0}};
  for (auto [asked, shown] : cases) {
    orv_xaml_set_cursor(e, asked);
    EXPECT_EQ(cursor_kind_of(element_of(e)), shown) << asked;
  }
  orv_xaml_destroy_element(e);
}

TEST_F(Elements, LoadedCallbackFiresOnEveryLoad) {
  OrvHostWindow* window = open_main();
  ElementHandle* root = orv_xaml_window_root(window);
  ElementHandle* e = make(Kind::border);
  static int loads;
  loads = 0;
  orv_xaml_on_control_loaded(e, 7, [](uint64_t ctx) { loads += ctx == 7; });
  for (int i = 0; i < 2; ++i) {
    orv_xaml_add_child(root, e);
    window_of(window)->update_layout();
    orv_xaml_remove_child(root, e);
    window_of(window)->update_layout();
  }
  EXPECT_EQ(loads, 2);
  orv_xaml_destroy_element(e);
  orv_xaml_destroy_element(root);
}

// Every registration adds a handler; destroying the handle removes them all,
// though the element itself stays in the tree.
TEST_F(Elements, EachLoadedRegistrationAddsAHandlerUntilTheHandleGoes) {
  OrvHostWindow* window = open_main();
  ElementHandle* root = orv_xaml_window_root(window);
  ElementHandle* e = make(Kind::button);
  static std::vector<uint64_t> loads;
  loads.clear();
  auto record = [](uint64_t ctx) { loads.push_back(ctx); };
  orv_xaml_on_control_loaded(e, 7, record);
  orv_xaml_on_control_loaded(e, 8, record);
  orv_xaml_add_child(root, e);
  window_of(window)->update_layout();
  orv_xaml_remove_child(root, e);
  EXPECT_EQ(loads, (std::vector<uint64_t>{7, 8}));
  orv_ui::Ref<Element> kept(element_of(e));
  orv_xaml_destroy_element(e);
  ASSERT_TRUE(element_of(root)->append_child(kept));
  window_of(window)->update_layout();
  EXPECT_EQ(loads, (std::vector<uint64_t>{7, 8}));
  element_of(root)->remove_child(*kept);
  orv_xaml_destroy_element(root);
}

// Addresses are reused after free: nothing a destroyed element had in the
// shim's tables may reach the element that lands at its address next.
TEST_F(Elements, ManyCreateDestroyCyclesLeaveNoStateBehind) {
  constexpr int kCycles = 100'000;
  int reused = 0;
  const Element* previous = nullptr;
  for (int i = 0; i < kCycles; ++i) {
    ElementHandle* e = make(Kind::border);
    const Element* address = element_of(e);
    if (address == previous) {
      ++reused;
      ASSERT_EQ(side_tables_holding(address), 0) << "cycle " << i;
      ASSERT_EQ(cursor_kind_of(address), 0) << "cycle " << i;
      ASSERT_EQ(tooltip_of(address), nullptr) << "cycle " << i;
    }
    orv_xaml_set_cursor(e, 12);
    orv_xaml_set_tooltip(e, "Save the trip");
    orv_xaml_on_control_loaded(e, 1, [](uint64_t) {});
    ASSERT_EQ(side_tables_holding(address), 3);
    orv_xaml_destroy_element(e);
    ASSERT_EQ(side_tables_holding(address), 0);
    previous = address;
  }
  // Under a plain allocator the address comes back almost every time; under
  // a sanitizer's quarantine it may not, and the check above still holds.
  RecordProperty("reused_addresses", reused);
}

// The shim makes many elements without handles and sets their state through
// borrowed ones, so such an element dies with no handle destroyed; its state
// must not reach the element that lands at its address next either.
TEST_F(Elements, ElementsDyingWithoutAHandleLeaveNoStateBehind) {
  constexpr int kCycles = 1'000;  // past the point where a table sweeps
  const Element* previous = nullptr;
  for (int i = 0; i < kCycles; ++i) {
    orv_ui::Ref<Element> e = Element::make(Kind::button);
    const Element* address = e.get();
    if (address == previous) {
      ASSERT_EQ(tooltip_of(address), nullptr) << "cycle " << i;
      ASSERT_EQ(cursor_kind_of(address), 0) << "cycle " << i;
    }
    {
      ElementHandle borrowed{e, 0};
      orv_xaml_set_cursor(&borrowed, 12);
      orv_xaml_set_tooltip(&borrowed, "Save the trip");
    }
    ASSERT_EQ(side_tables_holding(address), 2);
    e = nullptr;
    ASSERT_EQ(side_tables_holding(address), 0) << "cycle " << i;
    previous = address;
  }
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
