// A node's accessibility properties pushed to real shim elements and read
// back as the automation engine and its audit read them.

#include <gtest/gtest.h>

#include "headless_fixture.hpp"
#include "orv/core/tree/builtin_props.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_core::AnyValue;
using orv_core::NativeHandle;
using orv_spec::AccessRole;
using orv_spec::NodeProps;

// Tests go through shown() to place a view on screen, and the views list then owns it until
// TearDown. A view made directly with backend.create_view has to be pushed onto the list by the
// test, or nothing here disposes it.
class HeadlessAccessibility : public HeadlessTest {
 protected:
  // A view of `kind` placed in the main window's content.
  NativeHandle shown(std::string_view kind, const AnyValue& props) {
    const NativeHandle view = backend.create_view(kind, props, 1);
    // Fetched on the first call and kept, so a test that shows several views puts them all under
    // the same content element.
    if (!content) content = orv_xaml_window_content(backend.main_window);
    orv_xaml_add_child(content, element_of(view));
    backend.set_view_frame(view, {10, 10, 120, 30}, std::nullopt);
    views.push_back(view);
    return view;
  }
  // Views go first, in creation order, so a container goes before a child made after it; then the
  // content element that held them. The base teardown comes last because the steps before it still
  // use the backend.
  void TearDown() override {
    for (NativeHandle view : views) backend.dispose_view(view);
    if (content) orv_xaml_destroy_element(content);
    HeadlessTest::TearDown();
  }
  std::vector<NativeHandle> views;
  ElementHandle* content = nullptr;  // the main window's, asked for once
};

// An empty string leaves its property unset rather than declared as empty, which is how the button
// case below comes to have no value at all.
NodeProps declared(std::string label, std::string value, std::string id, AccessRole role, std::uint8_t level = 0) {
  NodeProps props;
  if (!label.empty()) props.label = std::move(label);
  if (!value.empty()) props.value = std::move(value);
  if (!id.empty()) props.element_id = std::move(id);
  props.role = role;
  props.role_detail = level;
  return props;
}

TEST_F(HeadlessAccessibility, DeclaredPropertiesReadBackAsDeclared) {
  namespace tree = orv_core::tree;
  tree::LabelProps label;
  label.text = "Lisbon";
  tree::ButtonProps button;
  button.title = "Save";
  struct Case {
    const char* kind;
    AnyValue props;
    NodeProps declared;
    std::uint8_t role, level;
    const char* text;  // what the control shows
  };
  // The last three entries are the expected role number, level and shown text. Button and slider
  // declare level 0 yet are expected to read back 1; the heading keeps its declared 2.
  const Case cases[] = {
      {"orv.label", AnyValue::of(label), declared("City", "3 of 28", "city_name", AccessRole::Heading, 2), 5, 2,
       "Lisbon"},
      {"orv.button", AnyValue::of(button), declared("Save the trip", "", "save_trip", AccessRole::Button), 1, 1,
       "Save"},
      {"orv.slider", AnyValue::of(tree::SliderProps{}), declared("Stay", "7 nights", "stay", AccessRole::Slider), 3,
       1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const NativeHandle view = shown(c.kind, c.props);
    backend.set_accessibility(view, c.declared);
    const orv_core::AccessibilityDescription read = backend.read_accessibility(view);
    EXPECT_TRUE(read.described);
    // The id and the label are dereferenced unchecked, so each case must declare both; only the
    // value may be left out, and then an empty string is expected.
    EXPECT_EQ(read.identifier, std::string(c.declared.element_id->view()));
    EXPECT_EQ(read.role, c.role);
    EXPECT_EQ(read.level, c.level);
    EXPECT_EQ(read.name, c.declared.label->view());
    EXPECT_EQ(read.value, c.declared.value ? c.declared.value->view() : "") << "the declared value, not the shown text";
    EXPECT_EQ(read.text, c.text);
    EXPECT_EQ(read.visible, true);
  }
}

TEST_F(HeadlessAccessibility, AChangedLabelReplacesTheNameAndAHiddenAncestorReadsNotVisible) {
  const NativeHandle box = shown("orv.container", AnyValue::of(orv_core::tree::ContainerProps{}));
  const NativeHandle inside = backend.create_view("orv.toggle", AnyValue::of(orv_core::tree::ToggleProps{1, 1, 1}), 2);
  // Attached to the box instead of the window content, so it bypasses shown() and is listed by
  // hand for disposal.
  views.push_back(inside);
  backend.attach_native(box, inside, 0);
  backend.set_view_frame(inside, {0, 0, 60, 30}, std::nullopt);
  backend.set_accessibility(inside, declared("Round trip", "", "round_trip", AccessRole::Toggle));
  // Same id and role with a new label, so a name kept from the first call would show up in the
  // next check.
  backend.set_accessibility(inside, declared("Aller-retour", "", "round_trip", AccessRole::Toggle));
  EXPECT_EQ(backend.read_accessibility(inside).name, "Aller-retour");
  EXPECT_EQ(backend.read_accessibility(inside).visible, true);

  // Only the box is collapsed; the toggle's own visibility is never touched, so the hidden reading
  // has to come from its ancestor.
  backend.set_visible(box, false);
  const orv_core::AccessibilityDescription hidden = backend.read_accessibility(inside);
  EXPECT_EQ(hidden.visible, false) << "collapsed by its container: hidden, not unknown";
  EXPECT_EQ(hidden.bounds, std::nullopt);
  backend.set_visible(box, true);
  EXPECT_EQ(backend.read_accessibility(inside).visible, true);
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
