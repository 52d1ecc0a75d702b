// Tooltips lay out text, and with it fontconfig, whose process-wide caches
// are never freed: this suite stays out of the leak-checked runs.

#include <gmock/gmock.h>

#include "orv/ui/element.hpp"
#include "pointer.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;

class Tooltips : public ShimTest {
 protected:
  void SetUp() override {
    setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1);
    ShimTest::SetUp();
    main = open_main();
    root = orv_xaml_window_root(main);
  }
  void TearDown() override {
    orv_xaml_destroy_element(root);
    ShimTest::TearDown();
  }
  ElementHandle* add(Kind kind, ElementHandle* parent, double x, double y, double w, double h) {
    auto e = Element::make(kind);
    e->set(Prop::canvas_left, x);
    e->set(Prop::canvas_top, y);
    e->set(Prop::width, w);
    e->set(Prop::height, h);
    ElementHandle* handle = handle_of(e);
    orv_xaml_add_child(parent, handle);
    return handle;
  }
  orv_ui::Window& window() { return *window_of(main); }

  OrvHostWindow* main = nullptr;
  ElementHandle* root = nullptr;
};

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

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
