// Laying out only what a change reaches: every box, every size reported and
// every pixel must be what laying out and painting the whole window gives.

#include <cairo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "orv/ui/hit_test.hpp"
#include "orv/ui/layout.hpp"
#include "orv/ui/settings.hpp"
#include "orv/ui/test_control.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::in_tree_order;
using testing_support::layouts_unlike;
using testing_support::make;
using testing_support::text_block;
using testing_support::UiFixture;

Ref<Element> card(double x, double y, Ref<Element> content) {
  Ref<Element> e = box(Kind::border, x, y, 60, 24);
  e->set(Prop::background, solid(Color::rgb(220, 230, 250)));
  e->set(Prop::border_brush, solid(Color::rgb(40, 40, 120)));
  e->set(Prop::border_thickness, Thickness::uniform(1));
  (void)e->set_child(std::move(content));
  return e;
}

// A window whose tree mixes what stops a change early (cards of a fixed
// size in a canvas) with what passes it on (stacks and a border sized by
// their content, a grid's auto column), a collapsed panel among them.
struct Scene : UiFixture {
  Scene() : UiFixture({320, 240}) {
    root = make(Kind::canvas);
    root->set(Prop::background, solid(kWhite));
    for (int i = 0; i < 3; ++i) (void)root->append_child(card(10 + 70.0 * i, 10, text_block("card")));
    column = make(Kind::stack_panel);
    column->set(Prop::canvas_top, 50.0);
    column->set(Prop::spacing, 2.0);
    for (const char* text : {"one", "two", "three"}) (void)column->append_child(text_block(text));
    hidden = make(Kind::stack_panel);
    hidden->set(Prop::visibility, enum_value(Visibility::collapsed));
    Ref<Element> holder = make(Kind::border);
    (void)holder->set_child(text_block("hidden"));
    (void)hidden->append_child(holder);
    (void)column->append_child(hidden);
    (void)column->append_child(text_block("last"));
    (void)root->append_child(column);
    Ref<Element> framed = make(Kind::border);
    framed->set(Prop::canvas_left, 150.0);
    framed->set(Prop::canvas_top, 50.0);
    framed->set(Prop::padding, Thickness::uniform(3));
    framed->set(Prop::background, solid(Color::rgb(250, 230, 210)));
    grid = make(Kind::grid);
    grid->set_column_definitions({GridLength::autosize(), GridLength::pixels(40)});
    grid->set_row_definitions({GridLength::autosize(), GridLength::autosize()});
    for (int i = 0; i < 4; ++i) {
      Ref<Element> cell = text_block(i == 0 ? "wide" : "x");
      cell->set(Prop::grid_row, std::int64_t{i / 2});
      cell->set(Prop::grid_column, std::int64_t{i % 2});
      (void)grid->append_child(cell);
    }
    (void)framed->set_child(grid);
    (void)root->append_child(framed);
    window->set_content(root);
    elements = in_tree_order(*root);
    for (std::size_t i = 0; i < elements.size(); ++i)
      elements[i]->add_handler(Event::size_changed, [this, i](Element&, EventArgs& args) {
        const SizeData& size = std::get<SizeData>(args.payload);
        resized.push_back(std::to_string(i) + ":" + std::to_string(size.current.width) + "x" +
                          std::to_string(size.current.height));
      });
    window->paint();
    // A first repaint of a region, which finds out where subtrees draw.
    root->children()[2]->set(Prop::border_brush, solid(Color::rgb(120, 40, 40)));
    window->paint();
    resized.clear();
  }
  Element& card_label(int i) { return *root->children()[std::size_t(i)]->child(); }
  Element& row(int i) { return *column->children()[std::size_t(i)]; }
  std::vector<std::uint8_t> pixels() const {
    cairo_surface_t* surface = window->surface();
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    return {data, data + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface)};
  }

  Ref<Element> root, column, hidden, grid;
  std::vector<Element*> elements;  // in tree order, as built
  std::vector<std::string> resized;
};

// Where two scenes' layouts differ, element by element of their trees as
// they are now; empty when none does.
std::string unlike(const Scene& a, const Scene& b) { return layouts_unlike(*a.root, *b.root); }

TEST(Relayout, WhatAChangeReachesIsLaidOutAndPaintedAsTheWholeWindowWouldBe) {
  struct Case {
    const char* name;
    std::vector<std::function<void(Scene&)>> frames;  // changes, each followed by a paint
  } cases[] = {
      {"a label in a card of a fixed size", {[](Scene& s) { s.card_label(1).set(Prop::text, std::string("wider text")); }}},
      {"a label that grows moves its siblings",
       {[](Scene& s) { s.row(0).set(Prop::font_size, 24.0); }, [](Scene& s) { s.row(0).set(Prop::font_size, 14.0); }}},
      {"a label that widens its stack and its canvas child",
       {[](Scene& s) { s.row(2).set(Prop::text, std::string("three and a lot more")); }}},
      {"a row collapses and shows again",
       {[](Scene& s) { s.row(1).set(Prop::visibility, enum_value(Visibility::collapsed)); },
        [](Scene& s) { s.row(1).set(Prop::visibility, enum_value(Visibility::visible)); }}},
      {"a change inside a panel while it is collapsed, then it shows",
       {[](Scene& s) { s.hidden->set(Prop::visibility, enum_value(Visibility::visible)); },
        [](Scene& s) { s.hidden->set(Prop::visibility, enum_value(Visibility::collapsed)); },
        [](Scene& s) { s.hidden->child()->child()->set(Prop::text, std::string("shown at last, and long")); },
        [](Scene& s) { s.hidden->set(Prop::visibility, enum_value(Visibility::visible)); }}},
      // A whole pass does not reach into the collapsed panel: what it measured
      // there before answers nothing once it shows.
      {"the text scale changed while a panel is collapsed, then it shows",
       {[](Scene& s) { s.hidden->set(Prop::visibility, enum_value(Visibility::visible)); },
        [](Scene& s) { s.hidden->set(Prop::visibility, enum_value(Visibility::collapsed)); },
        [](Scene& s) {
          SystemSettings larger;
          larger.text_scale = 1.5;
          test_control::set_system_settings(larger);
          s.loop->run_pending();
        },
        [](Scene& s) { s.hidden->set(Prop::visibility, enum_value(Visibility::visible)); }}},
      {"a font size its descendants inherit", {[](Scene& s) { s.column->set(Prop::font_size, 20.0); }}},
      {"a card moved in its canvas", {[](Scene& s) { s.root->children()[0]->set(Prop::canvas_top, 120.0); }}},
      {"a grid cell moved to the auto column and widened",
       {[](Scene& s) {
         Element& cell = *s.grid->children()[3];
         cell.set(Prop::grid_column, std::int64_t{0});
         cell.set(Prop::text, std::string("widest of all"));
       }}},
      {"changes in two places at once",
       {[](Scene& s) {
         s.card_label(2).set(Prop::text, std::string("c"));
         s.row(3).set(Prop::text, std::string("the last row, longer"));
         s.grid->children()[0]->set(Prop::text, std::string("w"));
       }}},
      {"a card's background alone", {[](Scene& s) { s.root->children()[1]->set(Prop::background, solid(kBlack)); }}},
      // A repaint of the second card must draw what now reaches it from the first.
      {"a label moved over the next card, which is repainted",
       {[](Scene& s) { s.card_label(0).set(Prop::render_transform, Matrix::translation(40, 4)); },
        [](Scene& s) { s.root->children()[1]->set(Prop::background, solid(kBlack)); }}},
      {"a label's text run over the next card, which is repainted",
       {[](Scene& s) { s.card_label(0).set(Prop::text, std::string("a text that runs well past its card")); },
        [](Scene& s) { s.root->children()[1]->set(Prop::background, solid(kBlack)); }}},
      // A card that leaves moves nothing: where it drew is repainted alone.
      {"a card removed from its canvas", {[](Scene& s) { (void)s.root->remove_child_at(1); }}},
      {"a card added to its canvas, then removed again",
       {[](Scene& s) { (void)s.root->append_child(card(30, 150, text_block("new"))); },
        [](Scene& s) { (void)s.root->remove_child_at(s.root->children().size() - 1); }}},
      {"a row inserted in the middle of the stack moves those after it",
       {[](Scene& s) { (void)s.column->insert_child(1, text_block("inserted")); },
        [](Scene& s) { (void)s.column->remove_child_at(2); }}},
      {"a wider row appended widens its stack",
       {[](Scene& s) { (void)s.column->append_child(text_block("a row wider than the others")); }}},
      {"a row given children before its first layout",
       {[](Scene& s) {
         Ref<Element> row = make(Kind::stack_panel);
         (void)s.column->insert_child(0, row);
         (void)row->append_child(text_block("first"));
         row->child()->set(Prop::font_size, 20.0);
         (void)row->append_child(text_block("second"));
       }}},
      {"a grid cell replaced", {[](Scene& s) {
         (void)s.grid->remove_child_at(0);
         Ref<Element> cell = text_block("wider than it was");
         (void)s.grid->insert_child(0, cell);
       }}},
      {"a card taken out and put back elsewhere before the next pass",
       {[](Scene& s) {
         const Ref<Element> moving(s.root->children()[0].get());
         (void)s.root->remove_child_at(0);
         moving->set(Prop::canvas_top, 160.0);
         (void)s.root->append_child(moving);
       }}},
      // Its box in the new parent is what it was in the old one.
      {"a card moved into another canvas at the same place in it",
       {[](Scene& s) {
          Ref<Element> shelf = make(Kind::canvas);
          shelf->set(Prop::canvas_top, 150.0);
          (void)s.root->append_child(shelf);
        },
        [](Scene& s) {
          const Ref<Element> moving(s.root->children()[0].get());
          (void)s.root->remove_child_at(0);
          (void)s.root->children().back()->append_child(moving);
        }}},
      {"a wrapping label measured for its size alone, outside a pass",
       {[](Scene& s) { s.card_label(0).set(Prop::text_wrapping, enum_value(TextWrapping::wrap)); },
        [](Scene& s) { (void)measure(s.card_label(0), {1000, 1000}); }}},
  };
  for (const Case& k : cases) {
    Scene part, whole;
    for (const auto& change : k.frames) {
      change(part);
      part.window->paint();
      change(whole);
      whole.window->invalidate_layout();
      whole.window->paint();
      EXPECT_EQ(unlike(part, whole), "") << k.name;
      EXPECT_EQ(part.resized, whole.resized) << k.name;
      EXPECT_TRUE(part.pixels() == whole.pixels()) << k.name;
    }
  }
}

// Laid out where it arrived, a row is hit there, and the rows it pushed
// down are hit where they went; one that left is hit nowhere, and what
// moved up takes its place.
TEST(Relayout, WhatArrivesOrLeavesIsHitWhereItNowLies) {
  Scene s;
  Element& second = s.row(1);
  const Point below_first = s.row(0).transform_to_window().apply({2, s.row(0).actual_size().height + 4});
  Ref<Element> inserted = text_block("inserted");
  (void)s.column->insert_child(1, inserted);
  s.window->paint();
  EXPECT_EQ(hit_test(*s.window, below_first), inserted.get());
  const Point pushed = second.transform_to_window().apply({2, 4});
  EXPECT_EQ(hit_test(*s.window, pushed), &second);
  (void)s.column->remove_child(*inserted);
  s.window->paint();
  EXPECT_EQ(hit_test(*s.window, below_first), &second);
  EXPECT_FALSE(inserted->is_loaded());
}

}  // namespace
}  // namespace orv_ui
