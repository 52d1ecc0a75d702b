#pragma once
// A headless loop with one published window, for tests that need a window.

#include <memory>

#include "orv/ui/element.hpp"
#include "orv/ui/headless_driver.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/window.hpp"

namespace orv_ui::testing_support {

struct UiFixture {
  explicit UiFixture(Size size = {400, 300}) {
    auto headless = make_headless_driver();
    driver = headless.get();
    loop = std::make_unique<Loop>(std::move(headless));
    window = std::move(*Window::open(*loop, {"test", size, 1.0}));
    loop->publish(*window);
  }
  ~UiFixture() {
    window.reset();
    test_control::disarm_all_failures();
    test_control::reset_system_settings();
  }
  // Runs everything queued (input, messages, posts) and lays out.
  void settle() {
    loop->run_pending();
    window->update_layout();
  }

  HeadlessDriver* driver;
  std::unique_ptr<Loop> loop;
  std::unique_ptr<Window> window;
};

inline Ref<Element> make(Kind kind) { return Element::make(kind); }

// A box with an explicit size at a canvas position.
inline Ref<Element> box(Kind kind, double x, double y, double w, double h) {
  Ref<Element> e = Element::make(kind);
  e->set(Prop::canvas_left, x);
  e->set(Prop::canvas_top, y);
  e->set(Prop::width, w);
  e->set(Prop::height, h);
  return e;
}

}  // namespace orv_ui::testing_support
