// Buttons: clicks, icon content, style kinds and the selected look.

#include <gtest/gtest.h>

#include "elements.hpp"
#include "orv/ui/resources.hpp"
#include "orv/ui/test_control.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;

// Kept outside the fixture because the click handler is a plain function pointer and reaches the
// test only through globals and its context number. SetUp resets the count and makes a fresh
// button; tests then drive it by injected clicks or by the C functions and read the result from
// the element behind the handle.
int clicks = 0;
uint64_t clicked_ctx = 0;

class Buttons : public TextWindowTest {
 protected:
  void SetUp() override {
    TextWindowTest::SetUp();
    clicks = 0;
    // The context 77 is handed back unchanged on each click, which lets a test tell that its own
    // button was the one that called.
    button = orv_xaml_button_new("Save", 77, [](uint64_t ctx) {
      ++clicks;
      clicked_ctx = ctx;
    });
    // The button covers x 20 to 120 and y 20 to 52. The click tests choose their points inside and
    // outside this area.
    orv_xaml_set_geometry(button, 20, 20, 100, 32);
    orv_xaml_add_child(root, button);
    settle();
  }
  void TearDown() override {
    // The button's handle is released while the window is still up, before the base class takes
    // that down.
    orv_xaml_destroy_element(button);
    TextWindowTest::TearDown();
  }
  Element& b() { return *element_of(button); }
  // Looks only at the button's own dictionary, so a value from the theme doesn't count as an
  // override. A button that never had an override may have no dictionary at all.
  bool overrides(const char* key) {
    const orv_ui::ResourceDictionary* own = b().own_resources();
    return own && own->own(key);
  }
  ElementHandle* button = nullptr;
};

TEST_F(Buttons, AnInjectedClickCallsOnClickOnceWithItsContext) {
  orv_ui::test_control::click_at(window(), {40, 30});
  settle();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(clicked_ctx, 77u);
  orv_ui::test_control::click_at(window(), {400, 300});  // elsewhere
  settle();
  // The count is still 1 after a click elsewhere, so the handler is tied to the button and not to
  // the window.
  EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, IconOnlyContentShowsTheLabelAsTooltipAndName) {
  orv_xaml_button_set_style(button, 5, 0, 0);
  // The icon is given as a hexadecimal code point, and "0" stands for no icon. The last argument
  // asks for the icon alone, so the label moves to the tooltip and the accessible name.
  EXPECT_EQ(orv_xaml_button_set_content(button, "Add", "E710", "", "", 1), 0);
  Element* panel = b().child();
  ASSERT_EQ(panel->children().size(), 1u);
  EXPECT_EQ(panel->children()[0]->kind(), Kind::font_icon);
  EXPECT_STREQ(tooltip_of(&b()), "Add");
  EXPECT_EQ(automation_name_of(&b()), "Add");
  EXPECT_EQ(b().get_thickness(Prop::padding), orv_ui::Thickness::uniform(3));
  // Text content drops the padding but keeps tooltip and name.
  orv_xaml_button_set_text(button, "Add trip");
  EXPECT_FALSE(b().has_local(Prop::padding));
  EXPECT_STREQ(tooltip_of(&b()), "Add");
  // icon_only without an icon shows the label and no tooltip.
  orv_xaml_button_set_content(button, "Plain", "0", "", "", 1);
  EXPECT_EQ(b().child()->children().size(), 1u);
  EXPECT_EQ(b().child()->children()[0]->kind(), Kind::text_block);
  EXPECT_EQ(tooltip_of(&b()), nullptr);
  // An automation identifier is no accessible name: the content still names the button.
  orv_xaml_set_name(button, "save-button");
  orv_xaml_button_set_content(button, "Other", "E710", "", "", 0);
  EXPECT_EQ(automation_name_of(&b()), "Other");
  // A name given by the semantics stays, until they give an empty one.
  orv_xaml_semantics(button, "Save trip", "", "", 0, 0, 0);
  orv_xaml_button_set_content(button, "Again", "E710", "", "", 0);
  EXPECT_EQ(automation_name_of(&b()), "Save trip");
  orv_xaml_semantics(button, "", "", "", 0, 0, 0);
  orv_xaml_button_set_content(button, "Again", "E710", "", "", 0);
  EXPECT_EQ(automation_name_of(&b()), "Again");
}

TEST_F(Buttons, StyleKindsAreResourceOverridesAndColours) {
  // The order matters: going from 5 back to 4 must remove the hover and pressed overrides, and
  // going on to 0 must remove the rest. Each kind has to clear what the one before it left.
  struct Case {
    int32_t kind;
    bool disabled_and_border, hover_and_pressed;
  } cases[] = {{4, true, false}, {5, true, true}, {4, true, false}, {0, false, false}};
  for (const Case& c : cases) {
    orv_xaml_button_set_style(button, c.kind, 0, 0);
    EXPECT_EQ(overrides("ButtonBackgroundDisabled"), c.disabled_and_border) << c.kind;
    EXPECT_EQ(overrides("ButtonBorderBrushPressed"), c.disabled_and_border) << c.kind;
    EXPECT_EQ(overrides("ButtonBackgroundPointerOver"), c.hover_and_pressed) << c.kind;
    EXPECT_EQ(overrides("ButtonBackgroundPressed"), c.hover_and_pressed) << c.kind;
  }
  orv_xaml_button_set_style(button, 2, 0, 0);
  ASSERT_NE(b().style(), nullptr);
  // Kind 2 works through a style object with its own resource prefix, unlike 4 and 5. Kind 3 must
  // drop that style again before its own colours can show.
  EXPECT_EQ(b().style()->resource_prefix, "AccentButton");
  orv_xaml_button_set_style(button, 3, 0xFF102030, 0xFFFFFFFF);
  EXPECT_EQ(b().style(), nullptr);
  EXPECT_EQ(b().get_color(Prop::background), orv_ui::Color::argb(0xFF102030));
  // The selected look wins over any style and leaves with the selection.
  orv_xaml_button_set_selected(button, 1);
  // The style is set while the button is selected, so its colours are held back. They appear only
  // when the selection ends, as 0xFF102030 does below.
  orv_xaml_button_set_style(button, 3, 0xFF102030, 0xFFFFFFFF);
  EXPECT_EQ(b().get_color(Prop::background), orv_ui::Color::argb(0xFF0067C0));
  EXPECT_EQ(b().get_color(Prop::foreground), orv_ui::Color::argb(0xFFFFFFFF));
  orv_xaml_button_set_selected(button, 0);
  EXPECT_EQ(b().get_color(Prop::background), orv_ui::Color::argb(0xFF102030));
  orv_xaml_button_set_style(button, 4, 0, 0);
  // Selecting and deselecting must bring back the transparent background of kind 4, not a colour
  // left from kind 3 or from the selected look.
  orv_xaml_button_set_selected(button, 1);
  orv_xaml_button_set_selected(button, 0);
  EXPECT_EQ(b().get_color(Prop::background), orv_ui::kTransparent);
  // Other elements are left alone.
  orv_xaml_button_set_style(root, 5, 0, 0);
  EXPECT_EQ(element_of(root)->own_resources(), nullptr);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
