#pragma once
// A test whose window shows a canvas, for controls placed on it by position.

#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace orv_ui::testing_support {

struct CanvasTest : ::testing::Test {
  UiFixture ui;
  Ref<Element> root = Element::make(Kind::canvas);
  void SetUp() override { ui.window->set_content(root); }
  // A box of `kind` placed on the canvas, then laid out.
  Ref<Element> add(Kind kind, double x, double y, double w, double h) {
    Ref<Element> e = box(kind, x, y, w, h);
    EXPECT_TRUE(root->append_child(e));
    ui.settle();
    return e;
  }
  void key(std::uint32_t k, std::uint32_t modifiers = 0) { press(ui, k, modifiers); }
};

}  // namespace orv_ui::testing_support
