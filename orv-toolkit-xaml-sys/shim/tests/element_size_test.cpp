// An element's laid-out size and its requested one through the C interface.

#include <gtest/gtest.h>

#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using ElementSize = ShimWindowTest;

TEST_F(ElementSize, ResizeRequestsAndWidthHeightReadsTheLayout) {
  ElementHandle* box = keep(orv_xaml_container_new());
  orv_xaml_add_child(root, box);
  orv_xaml_resize(box, 120, 80);
  double width = -1, height = -1;
  orv_xaml_width_height(box, &width, &height);
  EXPECT_EQ(width, 0);  // not laid out yet
  settle();
  window().update_layout();
  orv_xaml_width_height(box, &width, &height);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(height, 80);
  width = height = -1;
  orv_xaml_width_height(nullptr, &width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  orv_xaml_width_height(box, nullptr, nullptr);
  orv_xaml_resize(nullptr, 1, 1);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
