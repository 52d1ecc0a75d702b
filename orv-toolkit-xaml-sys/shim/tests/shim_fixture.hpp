#pragma once
// A fresh shim on the headless driver for every test.

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "orv/ui/element.hpp"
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
    for (ElementHandle* h : owned) orv_xaml_destroy_element(h);
    owned.clear();
    reset();
    orv_ui::test_control::disarm_all_failures();
    orv_ui::test_control::reset_system_settings();
  }

  OrvHostWindow* open_main(int width = 1040, int height = 860) {
    return orv_xaml_window_new("Orv Travel", width, height, 320, 400, nullptr);
  }
  // Runs what is queued now, then time up to `ms` on the virtual clock.
  void settle(int ms = 0) { loop().advance(std::chrono::milliseconds(ms)); }
  // A handle the test owns, destroyed when it ends.
  ElementHandle* keep(ElementHandle* handle) {
    owned.push_back(handle);
    return handle;
  }

  std::vector<ElementHandle*> owned;
};

// A main window whose root view takes the elements a test adds.
class ShimWindowTest : public ShimTest {
 protected:
  void SetUp() override {
    ShimTest::SetUp();
    main = open_main();
    root = orv_xaml_window_root(main);
  }
  void TearDown() override {
    orv_xaml_destroy_element(root);
    ShimTest::TearDown();
  }
  // A new element of `kind` at (x, y) with a fixed size, added to `parent`
  // (`keep` it to have it destroyed when the test ends).
  ElementHandle* add(orv_ui::Kind kind, ElementHandle* parent, double x, double y, double w, double h) {
    auto e = orv_ui::Element::make(kind);
    e->set(orv_ui::Prop::canvas_left, x);
    e->set(orv_ui::Prop::canvas_top, y);
    e->set(orv_ui::Prop::width, w);
    e->set(orv_ui::Prop::height, h);
    ElementHandle* handle = handle_of(e);
    orv_xaml_add_child(parent, handle);
    return handle;
  }
  // A control an entry made, laid out at (x, y) in the root view and kept.
  ElementHandle* place_in_root(ElementHandle* control, int32_t x, int32_t y, int32_t w, int32_t h) {
    orv_xaml_set_geometry(control, x, y, w, h);
    orv_xaml_add_child(root, control);
    settle();
    return keep(control);
  }
  orv_ui::Window& window() { return *window_of(main); }

  OrvHostWindow* main = nullptr;
  ElementHandle* root = nullptr;
};

}  // namespace orv_toolkit_xaml_sys::shim::testing
