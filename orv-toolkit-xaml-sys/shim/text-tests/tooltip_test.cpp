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

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
