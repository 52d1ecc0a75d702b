// A UI thread that ends leaves its native views in place, as a program that
// quits does: the tree keeps them for the process, and the parts of a view
// that only the backend holds (a navigation view's page host, a scroll
// view's content) must stay reachable with them rather than be lost with
// the thread's records. Leak checks (LSan) fail this test where they are
// lost.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "headless_fixture.hpp"
#include "orv/core/tree/builtin_props.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_core::AnyValue;
using orv_core::NativeHandle;

TEST(EndedThread, KeepsThePartsOfTheViewsItLeftInPlace) {
  // Held for the process, as the tree holds them past the thread's end.
  static std::vector<NativeHandle>& left = *new std::vector<NativeHandle>;
  const std::size_t before = left.size();  // a repeated run adds to the views of the runs before
  std::thread([] {
    fresh_shim();
    WinuiBackend backend{{}};
    backend.main_window = orv_xaml_window_new("Orv Travel", 640, 480, 0, 0, nullptr);
    ASSERT_NE(backend.main_window, nullptr);
    orv_core::tree::NavProps stack;
    stack.mode = 1;
    left.push_back(backend.create_view("orv.nav", AnyValue::of(orv_core::tree::NavProps{}), 1));
    left.push_back(backend.create_view("orv.nav", AnyValue::of(stack), 2));
    left.push_back(backend.create_view("orv.scroll", AnyValue::of(orv_core::tree::ScrollProps{}), 3));
    for (NativeHandle view : left) EXPECT_NE(element_of(view), nullptr);
  }).join();
  EXPECT_EQ(left.size(), before + 3);
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
