#pragma once
// A headless loop with one published window, for tests that need a window.

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// A text block showing `text`.
inline Ref<Element> text_block(std::string text) {
  Ref<Element> e = Element::make(Kind::text_block);
  e->set(Prop::text, std::move(text));
  return e;
}

// A key pressed and released, then everything it caused.
inline void press(UiFixture& f, std::uint32_t key, std::uint32_t modifiers = 0) {
  test_control::inject_key(*f.window, key, true, modifiers);
  test_control::inject_key(*f.window, key, false, modifiers);
  f.settle();
}

// How dark a pixel is, 0 to 255.
inline int darkness(const Bitmap& b, int x, int y) {
  const std::uint8_t* px = b.pixel(x, y);
  return 255 - (px[0] + px[1] + px[2]) / 3;
}

// A box with an explicit size at a canvas position.
inline Ref<Element> box(Kind kind, double x, double y, double w, double h) {
  Ref<Element> e = Element::make(kind);
  e->set(Prop::canvas_left, x);
  e->set(Prop::canvas_top, y);
  e->set(Prop::width, w);
  e->set(Prop::height, h);
  return e;
}

// `root` and everything under it, in tree order, so that an index names
// the same element in two trees built alike.
inline std::vector<Element*> in_tree_order(Element& root) {
  std::vector<Element*> out;
  auto visit = [&](auto& self, Element& e) -> void {
    out.push_back(&e);
    for (const auto& child : e.children()) self(self, *child);
  };
  visit(visit, root);
  return out;
}

// Where the layouts of two trees built alike differ, element by element in
// tree order; empty when none does.
inline std::string layouts_unlike(Element& a, Element& b) {
  const std::vector<Element*> x = in_tree_order(a), y = in_tree_order(b);
  if (x.size() != y.size()) return "tree sizes";
  std::string out;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const LayoutState &p = x[i]->layout(), &q = y[i]->layout();
    if (p.slot != q.slot || p.desired != q.desired || p.ink != q.ink) out += " element " + std::to_string(i);
  }
  return out;
}

}  // namespace orv_ui::testing_support
