#pragma once
// Tests that lay out text read the project's fonts, so sizes are the same
// on every machine.

#include <cstdlib>

#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {

class TextWindowTest : public ShimWindowTest {
 protected:
  void SetUp() override {
    setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1);
    ShimWindowTest::SetUp();
  }
};

}  // namespace orv_toolkit_xaml_sys::shim::testing
