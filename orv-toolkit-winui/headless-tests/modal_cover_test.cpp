// A cover shown over a page takes the keyboard: the focus moves into it,
// Tab and Shift+Tab stay within it, typing and presses reach nothing behind
// it, and the focus goes back to the page when it hides.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "headless_fixture.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/toolkit_winui/winui_state.hpp"
#include "orv/ui/test_control.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_core::AnyValue;
using orv_core::NativeHandle;
namespace tree = orv_core::tree;
namespace tc = orv_ui::test_control;

// Builds a 640 by 480 window whose page holds a text field and a button, then lets each test lay a
// cover with its own controls over it. The helpers create native views through the backend, while
// input is injected at the window rather than at a control, so where a key or press ends up
// depends on the focus and on what the cover lets through. The helpers that show, type and tab
// settle before returning, so a test can check focus and text straight after them.
class ModalCover : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    backend.root_element = orv_xaml_window_root(backend.main_window);
    *winui_state().content_size.borrow_mut() = {640, 480};
    page = backend.create_view("orv.container", AnyValue::of(tree::ContainerProps{}), 1);
    backend.attach_native(handle_of(backend.root_element), page, 0);
    backend.set_view_frame(page, {0, 0, 640, 480}, std::nullopt);
    page_field = field(page, 2, 10);
    page_button = button(page, 3, "Behind", 60);
    backend.set_view_frame(page_button, {10, 60, 120, 32}, std::nullopt);
  }
  void TearDown() override {
    // Views go in reverse order of creation, so a cover's field and button are disposed before the
    // cover itself, and the page's controls before the page and the root.
    for (auto it = views.rbegin(); it != views.rend(); ++it) backend.dispose_view(*it);
    backend.dispose_view(page);
    backend.dispose_view(handle_of(backend.root_element));
    HeadlessTest::TearDown();
  }

  NativeHandle field(NativeHandle parent, ContextWord context, double y) {
    const NativeHandle view = backend.create_view("orv.text_field", AnyValue::of(tree::TextFieldProps{}), context);
    // A parent not yet in the map starts at 0, so its first child is attached at index 0, the next
    // at 1.
    backend.attach_native(parent, view, children[parent]++);
    backend.set_view_frame(view, {10, y, 200, 32}, std::nullopt);
    views.push_back(view);
    return view;
  }
  NativeHandle button(NativeHandle parent, ContextWord context, const char* title, double y) {
    tree::ButtonProps props;
    props.title = title;
    const NativeHandle view = backend.create_view("orv.button", AnyValue::of(props), context);
    backend.attach_native(parent, view, children[parent]++);
    backend.set_view_frame(view, {10, y, 120, 32}, std::nullopt);
    views.push_back(view);
    return view;
  }
  // The cover is not attached to the page here; recording it in `views` is what gets it disposed
  // in TearDown.
  NativeHandle cover(tree::CoverProps props) {
    const NativeHandle view = backend.create_view("orv.cover", AnyValue::of(props), 20);
    views.push_back(view);
    return view;
  }
  void show(NativeHandle cover, bool shown) {
    backend.update_view(cover, "orv.cover",
                        shown ? AnyValue::of(tree::CoverUpdate{tree::CoverUpdate::Show{}})
                              : AnyValue::of(tree::CoverUpdate{tree::CoverUpdate::Hide{}}),
                        std::nullopt);
    settle();
  }
  orv_ui::Element* element(NativeHandle view) { return shim::element_of(element_of(view)); }
  std::string text(NativeHandle view) { return element(view)->get_string(orv_ui::Prop::text); }
  // Names no target: the text goes to the window, so the field that changes shows who holds the
  // keyboard.
  void type(const std::string& typed) {
    tc::inject_text(window(), typed);
    settle();
  }
  void tab(bool back) {
    const std::uint32_t modifiers = back ? std::uint32_t{orv_ui::kModShift} : 0;
    tc::inject_key(window(), orv_ui::kKeyTab, true, modifiers);
    tc::inject_key(window(), orv_ui::kKeyTab, false, modifiers);
    settle();
  }

  NativeHandle page = 0, page_field = 0, page_button = 0;
  std::vector<NativeHandle> views;
  std::map<NativeHandle, std::size_t> children;  // attached so far, each in tree order
};

TEST_F(ModalCover, TakesTheKeyboardWhileItShowsAndGivesTheFocusBackWhenItHides) {
  for (const std::uint8_t half : {0, 1}) {
    SCOPED_TRACE(half ? "half-height cover" : "full cover");
    const NativeHandle sheet = cover(tree::CoverProps{0, half, 1, 0});
    const NativeHandle sheet_field = field(sheet, 21, 10);
    const NativeHandle sheet_button = button(sheet, 22, "Done", 60);
    // Both rounds share the page's field, and the first leaves "ac" in it; without this reset the
    // second round's check for "a" would fail.
    orv_xaml_text_field_set_text(element_of(page_field), "");
    settle();
    orv_xaml_control_focus(element_of(page_field), 1);
    type("a");
    show(sheet, true);
    EXPECT_EQ(window().focused(), element(sheet_field));
    type("b");
    EXPECT_EQ(text(page_field), "a") << "typing reaches nothing behind the cover";
    std::vector<const orv_ui::Element*> seen;
    // Starting in the cover's field, three Tabs give button, field, button, and two Shift+Tabs
    // give field, button. The second Tab and the last Shift+Tab wrap round an end, where the focus
    // could otherwise slip out to the page.
    for (const bool back : {false, false, false, true, true}) {
      tab(back);
      seen.push_back(window().focused());
    }
    const orv_ui::Element* in_field = element(sheet_field);
    const orv_ui::Element* in_button = element(sheet_button);
    EXPECT_EQ(seen, (std::vector<const orv_ui::Element*>{in_button, in_field, in_button, in_field, in_button}));
    show(sheet, false);
    EXPECT_EQ(window().focused(), element(page_field));
    type("c");
    EXPECT_EQ(text(page_field), "ac");
    // Only the "b" typed while the cover showed is here, so the later "c" went to the page alone.
    EXPECT_EQ(text(sheet_field), "b");
  }
}

TEST_F(ModalCover, APressOnThePageAboveAHalfHeightCoverReachesNothing) {
  const NativeHandle sheet = cover(tree::CoverProps{0, 1, 1, 0});
  button(sheet, 22, "Done", 10);
  show(sheet, true);
  // Drops whatever was delivered during setup and showing, so the check below counts only what
  // follows.
  delivered.clear();
  // The page's button spans x 10 to 130 and y 60 to 92, so this point is inside it, at mid-height.
  tc::click_at(window(), {50, 76});  // the page's button, above the cover's top
  settle();
  EXPECT_TRUE(delivered.empty());
  EXPECT_NE(window().focused(), element(page_button));
  show(sheet, false);
  tc::click_at(window(), {50, 76});
  settle();
  EXPECT_FALSE(delivered.empty()) << "hidden, the cover leaves the page its clicks";
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
