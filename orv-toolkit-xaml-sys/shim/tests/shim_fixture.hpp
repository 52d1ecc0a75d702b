#pragma once
// A fresh shim on the headless driver for every test.

#include <cstdlib>

#include <gtest/gtest.h>

#include "orv/ui/test_control.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim::testing {

class ShimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORV_DISPLAY_DRIVER", "headless", 1);
    unsetenv("ORV_THEME");
    reset();
  }
  void TearDown() override {
    reset();
    orv_ui::test_control::disarm_all_failures();
    orv_ui::test_control::reset_system_settings();
  }

  OrvHostWindow* open_main(int width = 1040, int height = 860) {
    return orv_xaml_window_new("Orv Travel", width, height, 320, 400, nullptr);
  }
  // Runs what is queued now, then time up to `ms` on the virtual clock.
  void settle(int ms = 0) { loop().advance(std::chrono::milliseconds(ms)); }
};

}  // namespace orv_toolkit_xaml_sys::shim::testing
