// Repainting only the damaged region: the picture must equal a full repaint,
// and what lies outside the region must not be painted again.

#include <cairo.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "box_cache.hpp"
#include "orv/ui/painter.hpp"
#include "orv/ui/resources.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "orv/ui/test_control.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using namespace std::chrono_literals;
using testing_support::box;
using testing_support::make;
using testing_support::UiFixture;

// A window whose pixels a test can mark behind the painter's back.
struct Painted : UiFixture {
  explicit Painted(Size size = {200, 100}) : UiFixture(size) {}
  // A red pixel written at layout point (x, y): it survives only where the
  // next paint does not reach.
  void mark(double x, double y) {
    cairo_surface_t* surface = window->surface();
    cairo_surface_flush(surface);
    auto* p = pixel(x, y);
    p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
    cairo_surface_mark_dirty(surface);
  }
  bool marked(double x, double y) const {
    const auto* p = pixel(x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 255;
  }
  std::vector<std::uint8_t> pixels() const {
    cairo_surface_t* surface = window->surface();
    const auto* data = cairo_image_surface_get_data(surface);
    return {data, data + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface)};
  }

 private:
  std::uint8_t* pixel(double x, double y) const {
    cairo_surface_t* surface = window->surface();
    const double scale = window->scale();
    return cairo_image_surface_get_data(surface) + int(y * scale) * cairo_image_surface_get_stride(surface) +
           int(x * scale) * 4;
  }
};

// The plain white canvas most scenes here are drawn on.
Ref<Element> white_canvas() {
  Ref<Element> root = make(Kind::canvas);
  root->set(Prop::background, solid(kWhite));
  return root;
}

// The window painted afresh: what every partial paint must have left.
std::vector<std::uint8_t> full_repaint(Painted& p) {
  p.window->paint();  // unasked: everything
  return p.pixels();
}

// The device pixels where the window's picture differs from a full
// repaint's, as "N pixels within x1,y1..x2,y2"; empty when none does.
std::string unlike_a_full_repaint(Painted& p) {
  const auto partial = p.pixels(), full = full_repaint(p);
  const int stride = cairo_image_surface_get_stride(p.window->surface());
  int count = 0, x1 = INT_MAX, y1 = INT_MAX, x2 = -1, y2 = -1;
  for (std::size_t i = 0; i < partial.size(); i += 4)
    if (std::memcmp(&partial[i], &full[i], 4) != 0) {
      const int x = int(i % stride) / 4, y = int(i / stride);
      ++count, x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
  if (count == 0) return {};
  return std::to_string(count) + " pixels within " + std::to_string(x1) + "," + std::to_string(y1) + ".." +
         std::to_string(x2) + "," + std::to_string(y2);
}

// Paints a scene through `paint` twice, each time on a fresh window of
// `size`: once with a pixel marked at `kept` between its two paints, which
// the partial repaint must leave (`why` says what reaching it would mean),
// and once without, which must look as a full repaint does.
void expect_partial_as_full(Size size, Point kept, const char* why,
                            const std::function<void(Painted&, bool mark)>& paint) {
  Painted marked(size), clean(size);
  paint(marked, true);
  EXPECT_TRUE(marked.marked(kept.x, kept.y)) << why;
  paint(clean, false);
  EXPECT_EQ(unlike_a_full_repaint(clean), "");
}

struct Cards : Painted {
  Cards() {
    root = white_canvas();
    for (int i = 0; i < 4; ++i) {
      Ref<Element> card = box(Kind::border, 10 + 45.0 * i, 10, 40, 40);
      card->set(Prop::background, solid(Color::rgb(0, 0, 200)));
      card->set(Prop::corner_radius, CornerRadius::uniform(6));
      Ref<Element> label = make(Kind::text_block);
      label->set(Prop::text, "card");
      (void)card->set_child(label);
      (void)root->append_child(card);
      cards.push_back(card);
    }
    window->set_content(root);
    window->paint();
  }
  Ref<Element> root;
  std::vector<Ref<Element>> cards;
};

TEST(Damage, AChangeOfLooksRepaintsOnlyWhereTheElementDraws) {
  Cards c;
  c.mark(190, 90);  // far from the second card
  c.mark(57, 30);   // inside it
  c.cards[1]->set(Prop::background, solid(Color::rgb(0, 160, 0)));
  ASSERT_TRUE(c.window->needs_render());
  c.window->paint();
  EXPECT_TRUE(c.marked(190, 90)) << "painted outside the damaged region";
  EXPECT_FALSE(c.marked(57, 30));
  // The region's picture equals a full repaint's.
  c.mark(190, 90);
  c.window->paint();  // unasked: everything
  EXPECT_FALSE(c.marked(190, 90));
  const auto partial_then_full = c.pixels();
  c.cards[1]->set(Prop::background, solid(Color::rgb(0, 0, 200)));
  c.cards[1]->set(Prop::background, solid(Color::rgb(0, 160, 0)));
  c.window->paint();
  EXPECT_EQ(c.pixels(), partial_then_full);
}

TEST(Damage, ALayoutChangeRepaintsWhereBoxesWereAndAreOnly) {
  struct Case {
    const char* name;
    void (*change)(Cards&);
    std::vector<std::pair<int, int>> repainted;  // where the second card was or now is
  } cases[] = {
      {"narrower", [](Cards& c) { c.cards[1]->set(Prop::width, 30.0); }, {{57, 30}, {92, 30}}},
      {"moved", [](Cards& c) { c.cards[1]->set(Prop::canvas_left, 150.0); }, {{57, 30}, {160, 30}}},
      {"collapsed", [](Cards& c) { c.cards[1]->set(Prop::visibility, enum_value(Visibility::collapsed)); }, {{57, 30}}},
      {"label text", [](Cards& c) { c.cards[1]->child()->set(Prop::text, "other"); }, {{57, 30}}},
  };
  for (const Case& k : cases) {
    Cards c;
    c.mark(190, 90);
    for (auto [x, y] : k.repainted) c.mark(x, y);
    k.change(c);
    c.window->paint();
    EXPECT_TRUE(c.marked(190, 90)) << k.name << ": painted away from the change";
    for (auto [x, y] : k.repainted) EXPECT_FALSE(c.marked(x, y)) << k.name << " at " << x << "," << y;
    Cards clean;
    k.change(clean);
    clean.window->paint();
    const auto partial = clean.pixels();
    EXPECT_EQ(partial, full_repaint(clean)) << k.name;
  }
}

TEST(Damage, ALayoutChangeRepaintsTheBoxesItMovesAndOneThatShowsAgain) {
  // A row of cards: a wider first one pushes the others along.
  Cards c;
  Ref<Element> row = make(Kind::stack_panel);
  row->set(Prop::orientation, enum_value(Orientation::horizontal));
  std::vector<Ref<Element>> cells;
  for (int i = 0; i < 3; ++i) {
    Ref<Element> cell = make(Kind::border);
    cell->set(Prop::width, 20.0), cell->set(Prop::height, 20.0);
    cell->set(Prop::background, solid(Color::rgb(0, 120 * i, 0)));
    (void)row->append_child(cell);
    cells.push_back(cell);
  }
  row->set(Prop::canvas_top, 60.0);
  (void)c.root->append_child(row);
  c.window->paint();
  c.mark(50, 70);  // where the last cell goes
  cells[0]->set(Prop::width, 30.0);
  c.window->paint();
  EXPECT_FALSE(c.marked(50, 70)) << "a pushed cell was not repainted where it went";
  const auto pushed = c.pixels();
  EXPECT_EQ(pushed, full_repaint(c));
  c.mark(190, 90);  // far away
  cells[0]->set(Prop::width, 20.0);
  c.window->paint();
  EXPECT_TRUE(c.marked(190, 90));
  full_repaint(c);

  cells[2]->set(Prop::visibility, enum_value(Visibility::collapsed));
  c.window->paint();
  c.mark(50, 70);
  cells[2]->set(Prop::visibility, enum_value(Visibility::visible));
  c.window->paint();
  EXPECT_FALSE(c.marked(50, 70)) << "a cell shown again was not painted";
  const auto shown_again = c.pixels();
  EXPECT_EQ(shown_again, full_repaint(c));
}

TEST(Damage, AScrollViewerThatKeepsItsViewDoesNotWidenALayoutChange) {
  Cards c;
  Ref<Element> viewer = box(Kind::scroll_viewer, 150, 55, 40, 30);
  Ref<Element> tall = make(Kind::border);
  tall->set(Prop::height, 200.0);
  tall->set(Prop::background, solid(Color::rgb(200, 0, 0)));
  (void)viewer->set_child(tall);
  (void)c.root->append_child(viewer);
  c.window->paint();
  ASSERT_TRUE(viewer->change_view(std::nullopt, 50.0));
  c.window->paint();
  c.mark(10, 90);
  c.cards[1]->child()->set(Prop::text, "other");
  c.window->paint();
  EXPECT_TRUE(c.marked(10, 90)) << "the viewer's unchanged view repainted everything";
  EXPECT_EQ(viewer->scroll().vertical_offset, 50.0);
}

TEST(Damage, ChangesThatMovePixelsOutsideLayoutRepaintEverything) {
  struct Case {
    const char* name;
    void (*change)(Element&);
  } cases[] = {
      {"render transform", [](Element& e) { e.set(Prop::render_transform, Matrix::translation(5, 0)); }},
      {"shadow", [](Element& e) { e.set(Prop::shadow, Shadow{}); }},
  };
  for (const Case& k : cases) {
    Cards c;
    c.mark(190, 90);
    k.change(*c.cards[1]);
    c.window->paint();
    EXPECT_FALSE(c.marked(190, 90)) << k.name;
  }
}

// However its transform reaches it (a matrix of its own, a style's setter,
// a theme resource), a moved element repaints where it is painted: a
// change of its looks leaves no stale pixels where it shows.
TEST(Damage, AnElementMovedByAStyleOrResourceRepaintsWhereItIsPainted) {
  struct Case {
    const char* name;
    void (*move)(Element&);
  } cases[] = {
      {"own matrix", [](Element& e) { e.set(Prop::render_transform, Matrix::translation(0, 45)); }},
      {"style's matrix",
       [](Element& e) {
         e.set_style(std::make_shared<Style>(Style{{{Prop::render_transform, Matrix::translation(0, 45)}}, {}}));
       }},
      {"own resource", [](Element& e) { e.set(Prop::render_transform, ThemeKey{"LoweredCard"}); }},
      {"style's resource",
       [](Element& e) {
         e.set_style(std::make_shared<Style>(Style{{{Prop::render_transform, ThemeKey{"LoweredCard"}}}, {}}));
       }},
  };
  for (const Case& k : cases) {
    application_resources().set("LoweredCard", Matrix::translation(0, 45));
    Cards c;
    k.move(*c.cards[1]);
    c.window->paint();
    c.cards[1]->set(Prop::background, solid(Color::rgb(0, 160, 0)));
    c.window->paint();
    EXPECT_EQ(unlike_a_full_repaint(c), "") << k.name;
    c.cards[1]->child()->set(Prop::text, "other");
    c.window->paint();
    EXPECT_EQ(unlike_a_full_repaint(c), "") << k.name << ", its label changed";
    reset_application_resources();
  }
}

// A theme switch moves what takes its transform from a resource of the
// theme: the repaint covers where it drew under the old theme and under the
// new, whether the switch is the card's own, its style's or an ancestor's.
TEST(Damage, ATransformOfTheThemeRepaintsWhereTheElementDrewAndDraws) {
  struct Case {
    const char* name;
    Theme from, to;
    void (*turn)(Cards&, Theme);
  } cases[] = {
      {"the root turns dark", Theme::light, Theme::dark,
       [](Cards& c, Theme t) { c.root->set(Prop::requested_theme, enum_value(t)); }},
      {"the root turns light", Theme::dark, Theme::light,
       [](Cards& c, Theme t) { c.root->set(Prop::requested_theme, enum_value(t)); }},
      {"the card turns dark", Theme::light, Theme::dark,
       [](Cards& c, Theme t) { c.cards[1]->set(Prop::requested_theme, enum_value(t)); }},
      {"the card turns light", Theme::dark, Theme::light,
       [](Cards& c, Theme t) { c.cards[1]->set(Prop::requested_theme, enum_value(t)); }},
      {"the card's style turns it light", Theme::dark, Theme::light,
       [](Cards& c, Theme t) {
         c.cards[1]->set_style(std::make_shared<Style>(Style{{{Prop::requested_theme, enum_value(t)}}, {}}));
       }},
  };
  for (const Case& k : cases) {
    application_resources().theme_dictionary("Light").set("ThemeShift", Matrix{});
    application_resources().theme_dictionary("Dark").set("ThemeShift", Matrix::translation(0, 45));
    Cards c;
    k.turn(c, k.from);
    c.cards[1]->set(Prop::render_transform, ThemeKey{"ThemeShift"});
    c.window->paint();
    k.turn(c, k.to);
    c.window->paint();
    EXPECT_EQ(unlike_a_full_repaint(c), "") << k.name;
    reset_application_resources();
  }
}

// Changes made while the whole window awaits a repaint take no region of
// their own: the repaint stays whole and equal to a full one.
TEST(Damage, ChangesAfterOneThatRepaintsEverythingKeepItWhole) {
  struct Case {
    const char* name;
    void (*change)(Element&);
  } cases[] = {
      {"looks", [](Element& e) { e.set(Prop::background, solid(kWhite)); }},
      {"size", [](Element& e) { e.set(Prop::width, 30.0); }},
      {"children", [](Element& e) { (void)e.set_child(nullptr); }},
  };
  for (const Case& k : cases) {
    Cards c;
    c.mark(190, 90);
    c.cards[1]->set(Prop::render_transform, Matrix::translation(5, 0));
    k.change(*c.cards[0]);
    c.window->paint();
    EXPECT_FALSE(c.marked(190, 90)) << k.name;
    EXPECT_EQ(unlike_a_full_repaint(c), "") << k.name;
  }
}

// Paths draw their geometry where it lies, also outside their box: a
// change of theirs repaints all of it, and a repaint of a region that takes
// in part of it draws that part again.
TEST(Damage, APathDrawingOutsideItsBoxRepaintsAsAFullRepaint) {
  struct Case {
    const char* name;
    double width;  // of the path's box
    void (*change)(Element& path, Element& neighbour);
  } cases[] = {
      {"its own fill", 20, [](Element& path, Element&) { path.set(Prop::fill, solid(Color::rgb(0, 160, 0))); }},
      {"a neighbour over its overhang", 20,
       [](Element&, Element& neighbour) { neighbour.set(Prop::background, solid(Color::rgb(0, 160, 0))); }},
      {"its own fill, its box narrower than it", 5,
       [](Element& path, Element&) { path.set(Prop::fill, solid(Color::rgb(0, 160, 0))); }},
  };
  for (const Case& k : cases) {
    Painted p;
    Ref<Element> root = white_canvas();
    Ref<Element> path = box(Kind::path, 60, 40, k.width, 20);
    PathGeometry g;
    g.figures.push_back({{-40, -30}, {LineSegment{{20, -30}}, LineSegment{{20, 20}}, LineSegment{{-40, 20}}}, true, true});
    path->set(Prop::data, GeometryRef(std::make_shared<PathGeometry>(std::move(g))));
    path->set(Prop::fill, solid(Color::rgb(0, 0, 200)));
    Ref<Element> neighbour = box(Kind::border, 0, 0, 30, 30);
    (void)root->append_child(neighbour);
    (void)root->append_child(path);
    p.window->set_content(root);
    p.window->paint();
    k.change(*path, *neighbour);
    p.window->paint();
    EXPECT_EQ(unlike_a_full_repaint(p), "") << k.name;
  }
}

// A stroke's mitred corner reaches out by up to the miter limit's half
// widths: a change repaints where the spike drew, also one that takes the
// spike away. cairo weighs the limit as the corner is drawn, so a stretch
// that widens a corner too sharp to mitre mitres it, further out than the
// limit allows in the path's own units.
TEST(Damage, AStrokesMitredCornersRepaintAsAFullRepaint) {
  struct Wedge {
    const char* name;
    double half_height;  // at its open end, 60 from the tip
    double thickness;
    Matrix transform;
  } wedges[] = {
      // Its mitred tip at (60, 10) reaches three widths past it.
      {"a sharp wedge", 10, 6, {}},
      // Beyond the limit unstretched, within it three times as tall: its
      // tip reaches twelve widths past it.
      {"a sharper wedge stretched tall", 2.5, 3, Matrix::scaling(1, 3)},
  };
  struct Change {
    const char* name;
    void (*change)(Element& path);
  } changes[] = {
      {"its colour", [](Element& path) { path.set(Prop::stroke, solid(Color::rgb(0, 160, 0))); }},
      {"round joins", [](Element& path) { path.set(Prop::stroke_line_join, enum_value(PenLineJoin::round)); }},
      {"bevelled joins", [](Element& path) { path.set(Prop::stroke_line_join, enum_value(PenLineJoin::bevel)); }},
      {"no stroke", [](Element& path) { path.set(Prop::stroke, BrushRef{}); }},
      {"a thinner stroke", [](Element& path) { path.set(Prop::stroke_thickness, 1.0); }},
  };
  for (const Wedge& w : wedges)
    for (const Change& k : changes) {
      SCOPED_TRACE(std::string(w.name) + ": " + k.name);
      Painted p;
      Ref<Element> root = white_canvas();
      Ref<Element> path = box(Kind::path, 60, 40, 60, 2 * w.half_height);
      PathGeometry g;
      g.figures.push_back({{0, 0}, {LineSegment{{60, w.half_height}}, LineSegment{{0, 2 * w.half_height}}}, true, true});
      path->set(Prop::data, GeometryRef(std::make_shared<PathGeometry>(std::move(g))));
      path->set(Prop::stroke, solid(Color::rgb(0, 0, 200)));
      path->set(Prop::stroke_thickness, w.thickness);
      path->set(Prop::render_transform, w.transform);
      (void)root->append_child(path);
      p.window->set_content(root);
      p.window->paint();
      k.change(*path);
      p.window->paint();
      EXPECT_EQ(unlike_a_full_repaint(p), "");
    }
}

// Text that runs past its box is cut there, as a box too small for its
// content is: a change of the text, its looks or a neighbour's repaints as
// a full repaint, and leaves no old text outside the box.
TEST(Damage, TextRunningPastItsBoxRepaintsAsAFullRepaint) {
  struct Case {
    const char* name;
    bool wrap;
    void (*change)(Element& text, Element& neighbour);
  } cases[] = {
      {"its colour", false, [](Element& t, Element&) { t.set(Prop::foreground, solid(Color::rgb(0, 160, 0))); }},
      {"its colour, wrapped below the box", true,
       [](Element& t, Element&) { t.set(Prop::foreground, solid(Color::rgb(0, 160, 0))); }},
      {"a shorter text", false, [](Element& t, Element&) { t.set(Prop::text, std::string("a")); }},
      {"a neighbour over where it ran on", false,
       [](Element&, Element& n) { n.set(Prop::background, solid(Color::rgb(0, 160, 0))); }},
  };
  for (const Case& k : cases) {
    Painted p;
    Ref<Element> root = white_canvas();
    Ref<Element> text = box(Kind::text_block, 20, 20, 30, 15);
    text->set(Prop::text, std::string("a long line of text that runs far past its box"));
    if (k.wrap) text->set(Prop::text_wrapping, enum_value(TextWrapping::wrap));
    Ref<Element> neighbour = box(Kind::border, 100, 20, 20, 20);
    (void)root->append_child(text);
    (void)root->append_child(neighbour);
    p.window->set_content(root);
    p.window->paint();
    k.change(*text, *neighbour);
    p.window->paint();
    EXPECT_EQ(unlike_a_full_repaint(p), "") << k.name;
  }
}

TEST(Damage, RegionsOfSeveralChangesAddUp) {
  Cards c;
  c.mark(190, 90);
  c.cards[0]->set(Prop::background, solid(kWhite));
  c.cards[3]->set(Prop::background, solid(kWhite));
  c.window->paint();
  EXPECT_TRUE(c.marked(190, 90));
  // Both cards were repainted: their centres are white now.
  const auto* data = cairo_image_surface_get_data(c.window->surface());
  const int stride = cairo_image_surface_get_stride(c.window->surface());
  for (int x : {15, 150}) EXPECT_EQ(data[30 * stride + x * 4 + 2], 255) << x;
}

TEST(Damage, ARegionThatReachesATurnedElementTakesItInWhole) {
  // Where the region's edge cut a slanted edge, its antialiasing would
  // differ from a full repaint's.
  struct Case {
    double degrees;
    std::vector<int> turned;  // the third card, and with it the fourth, which it reaches
  } cases[] = {{-10, {2}}, {20, {2}}, {20, {2, 3}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(int(k.degrees)) + " degrees, " + std::to_string(k.turned.size()) + " turned");
    // Cards turned, then the second one's looks changed.
    auto recolour_beside_turned = [&k](Cards& c, bool mark) {
      for (int i : k.turned) c.cards[i]->set(Prop::render_transform, Matrix::rotation(k.degrees));
      c.window->paint();
      if (mark) c.mark(5, 90);
      c.cards[1]->set(Prop::background, solid(Color::rgb(0, 160, 0)));
      c.window->paint();
    };
    Cards marked, clean;
    recolour_beside_turned(marked, true);
    EXPECT_TRUE(marked.marked(5, 90)) << "painted away from them";
    recolour_beside_turned(clean, false);
    EXPECT_EQ(unlike_a_full_repaint(clean), "");
  }
}

Ref<Element> wedge(Kind kind, double stroke) {
  Ref<Element> e = box(kind, 20.3, 20.6, 60, 40);
  PathGeometry g;
  g.figures.push_back({{0, 0}, {LineSegment{{60, 13}}, LineSegment{{10, 40}}}, true, true});
  e->set(Prop::data, GeometryRef(std::make_shared<PathGeometry>(std::move(g))));
  e->set(kind == Kind::path ? Prop::fill : Prop::foreground, solid(Color::argb(0xC00000C8)));
  if (stroke > 0) e->set(Prop::stroke, solid(Color::rgb(0, 160, 0))), e->set(Prop::stroke_thickness, stroke);
  return e;
}

// Eight by eight pixels, stretched to a box of no whole ratio.
Ref<Element> stretched_picture() {
  Ref<Element> e = box(Kind::image, 20, 20.6, 59.07, 57.65);
  Bitmap b = Bitmap::blank(8, 8);
  for (std::size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = i % 4 == 3 ? 255 : std::uint8_t(i * 37 % 251);
  e->set(Prop::source, BitmapRef(std::make_shared<const Bitmap>(std::move(b))));
  return e;
}

// A line of text running past its box.
Ref<Element> words() {
  Ref<Element> e = box(Kind::text_block, 34.57, 37.3, 47.5, 32);
  e->set(Prop::text, std::string("typed words"));
  return e;
}

// Cut at the region's edge, a path's slanted edges and text's glyphs are
// drawn with cairo's rounding for a clipped fill, and a stretched picture
// is sampled from where the clip starts: a region that cuts one takes it in
// whole.
TEST(Damage, ARegionThatCutsAPathAPictureOrTextTakesItInWhole) {
  struct Case {
    const char* name;
    Ref<Element> (*make)();
  } cases[] = {
      {"a filled path", [] { return wedge(Kind::path, 0); }},
      {"a filled and stroked path", [] { return wedge(Kind::path, 5); }},
      {"a path icon", [] { return wedge(Kind::path_icon, 0); }},
      {"a stretched picture", stretched_picture},
      {"text", words},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // It under a strip, then the strip's looks changed.
    auto recolour_over = [&k](Painted& p, bool mark) {
      Ref<Element> root = white_canvas();
      Ref<Element> strip = box(Kind::border, 45, 5, 20, 70);
      (void)root->append_child(k.make());
      (void)root->append_child(strip);
      p.window->set_content(root);
      p.window->paint();
      if (mark) p.mark(190, 90);
      strip->set(Prop::background, solid(Color::argb(0x4000A000)));
      p.window->paint();
    };
    Painted marked, clean;
    recolour_over(marked, true);
    EXPECT_TRUE(marked.marked(190, 90)) << "painted away from them";
    recolour_over(clean, false);
    EXPECT_EQ(unlike_a_full_repaint(clean), "");
  }
}

// A translucent strip changing over and around a text block, a picture or
// a cached box, at every place a step apart: whatever the strip's region
// cuts, the frame looks as a full repaint draws it.
struct StripScene {
  const char* name;
  Ref<Element> (*make_subject)();
};

Ref<Element> runs_text(std::vector<TextRun> runs) {
  Ref<Element> e = box(Kind::text_block, 20.37, 20.61, 90.3, 40);
  e->set_runs(std::move(runs));
  e->set(Prop::font_size, 17.0);
  return e;
}

std::string strip_sweep_unlike(Ref<Element> (*subject)(), double scale, bool across) {
  for (double at = 12; at < 72; at += 0.77) {
    Painted p({140, 90});
    Ref<Element> root = white_canvas();
    (void)root->append_child(subject());
    Ref<Element> strip = across ? box(Kind::border, 4, at, 130, 3.3) : box(Kind::border, at + 30, 4, 3.3, 80);
    (void)root->append_child(strip);
    p.window->set_content(root);
    p.window->set_scale(scale);
    p.window->paint();
    strip->set(Prop::background, solid(Color::argb(0x30008000)));
    p.window->paint();
    if (std::string unlike = unlike_a_full_repaint(p); !unlike.empty())
      return unlike + " with the strip at " + std::to_string(at);
  }
  return {};
}

TEST(Damage, AStripChangingOverTextOrAPictureLooksAsAFullRepaint) {
  const StripScene cases[] = {
      {"running past its box", words},
      {"underlined, running past its box", [] { return runs_text({{.text = "aces ame aces", .underline = true}}); }},
      {"underlined", [] { return runs_text({{.text = "aces ame", .underline = true}}); }},
      {"with a drawing of its own past its glyphs", [] {
         Ref<Element> e = box(Kind::text_block, 20.37, 20.61, 90.3, 40);
         e->set(Prop::text, std::string("ab"));
         e->set_draw_handler([](cairo_t* cr, Size size) {
           cairo_move_to(cr, size.width - 40.3, 3.7);
           cairo_line_to(cr, size.width - 2.1, size.height - 5.2);
           cairo_line_to(cr, size.width - 30.6, size.height - 1.3);
           cairo_set_source_rgb(cr, 0.1, 0.2, 0.7);
           cairo_fill(cr);
         });
         return e;
       }},
      {"struck through", [] { return runs_text({{.text = "aces ame", .strikethrough = true}}); }},
      {"mixed sizes", [] { return runs_text({{.text = "ab "}, {.text = "Ag", .font_size = 30.0}}); }},
      {"Arabic", [] {
         Ref<Element> e = box(Kind::text_block, 20.37, 20.61, 90.3, 40);
         e->set(Prop::text, std::string("مرحبا بالعالم"));
         e->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
         return e;
       }},
      {"CJK fallback", [] {
         Ref<Element> e = box(Kind::text_block, 20.37, 20.61, 90.3, 40);
         e->set(Prop::text, std::string("ab 東京 cd"));
         e->set(Prop::font_size, 19.0);
         return e;
       }},
      {"trimmed with an ellipsis", [] {
         Ref<Element> e = box(Kind::text_block, 20.37, 20.61, 50.3, 40);
         e->set(Prop::text, std::string("a long line of words"));
         e->set(Prop::text_trimming, enum_value(TextTrimming::character_ellipsis));
         return e;
       }},
      {"wrapped, centred", [] {
         Ref<Element> e = box(Kind::text_block, 20.37, 20.61, 60.3, 50);
         e->set(Prop::text, std::string("a long line of words"));
         e->set(Prop::text_wrapping, enum_value(TextWrapping::wrap));
         e->set(Prop::text_alignment, enum_value(TextAlignment::center));
         return e;
       }},
      {"scaled", [] {
         Ref<Element> e = box(Kind::text_block, 20.37, 20.61, 60.3, 30);
         e->set(Prop::text, std::string("scaled"));
         e->set(Prop::render_transform, Matrix::scaling(1.37, 1.21));
         return e;
       }},
      {"a picture filling its box", [] {
         Ref<Element> e = stretched_picture();
         e->set(Prop::stretch, enum_value(Stretch::fill));
         return e;
       }},
      {"a picture of its own size", [] {
         Ref<Element> e = stretched_picture();
         e->set(Prop::stretch, enum_value(Stretch::none));
         return e;
       }},
      {"a picture filling its box uniformly", [] {
         Ref<Element> e = stretched_picture();
         e->set(Prop::stretch, enum_value(Stretch::uniform_to_fill));
         return e;
       }},
      {"a scaled picture", [] {
         Ref<Element> e = stretched_picture();
         e->set(Prop::render_transform, Matrix::scaling(0.73, 1.17));
         return e;
       }},
  };
  for (const auto& k : cases)
    for (const double scale : {0.25, 0.4, 1.0, 1.25, 1.5, 1.75})
      for (const bool across : {true, false}) {
        SCOPED_TRACE(std::string(k.name) + " at a scale of " + std::to_string(scale) + (across ? " across" : " down"));
        EXPECT_EQ(strip_sweep_unlike(k.make_subject, scale, across), "");
      }
}

// Stretched pictures meeting edge to edge, as a map's tiles do: a change
// over one takes in that picture, which draws within its own pixels, and
// leaves its neighbours as they are.
TEST(Damage, AChangeOverOneOfPicturesThatMeetTakesInThatPictureAlone) {
  for (const double scale : {0.25, 0.4, 1.0, 1.25, 1.5}) {
    SCOPED_TRACE(scale);
    auto recolour_over_first = [scale](Painted& p, bool mark) {
      Ref<Element> root = white_canvas();
      for (int i = 0; i < 3; ++i) {
        Ref<Element> tile = stretched_picture();
        tile->set(Prop::canvas_left, 10 + 57.37 * i);
        tile->set(Prop::canvas_top, 10.0);
        tile->set(Prop::width, 57.37);
        tile->set(Prop::height, 57.37);
        tile->set(Prop::stretch, enum_value(Stretch::fill));
        (void)root->append_child(tile);
      }
      Ref<Element> dot = box(Kind::border, 30, 30, 8, 8);
      (void)root->append_child(dot);
      p.window->set_content(root);
      p.window->set_scale(scale);
      p.window->paint();
      if (mark) p.mark(10 + 57.37 + 3, 40);
      dot->set(Prop::background, solid(Color::rgb(0, 160, 0)));
      p.window->paint();
    };
    expect_partial_as_full({200, 100}, {10 + 57.37 + 3, 40}, "the next picture was repainted", recolour_over_first);
  }
}

// A translucent element is drawn into a group as large as the clip, and a
// picture or text resampled into a group that starts at another pixel
// rounds otherwise: a repaint of a region that holds it, or cuts it, draws
// it as a full repaint does.
TEST(Damage, ATranslucentElementRepaintsAsAFullRepaint) {
  struct Case {
    const char* name;
    Ref<Element> (*make)();
    double opacity;
    Matrix turn;
  } cases[] = {
      {"a stretched picture", stretched_picture, 0.5, {}},
      {"a turned picture", stretched_picture, 0.23, Matrix::rotation(17)},
      {"turned text", words, 0.23, Matrix::rotation(-23)},
      {"a turned path", [] { return wedge(Kind::path, 3); }, 0.7, Matrix::rotation(31)},
      {"a turned shadow", [] {
         Ref<Element> e = box(Kind::button, 58.473077, 36.146373, 57.433642, 32);
         e->set(Prop::shadow, Shadow{});
         return e;
       }, 0.468905, Matrix{0.901368, -0.433053, 0.433053, 0.901368, 0, 0}},
      // The inner group is bounded by where the picture draws under both turns.
      {"a turned picture in a turned translucent panel", [] {
         Ref<Element> panel = box(Kind::canvas, 7.3, 4.1, 120, 100);
         Ref<Element> picture = stretched_picture();
         picture->set(Prop::opacity, 0.61);
         picture->set(Prop::render_transform, Matrix::rotation(17));
         (void)panel->append_child(picture);
         return panel;
       }, 0.5, Matrix::rotation(-9)},
  };
  struct Region {
    const char* name;
    Rect area;
  } regions[] = {{"holding it", {3.4, 2.2, 150, 110}}, {"cutting it", {45.3, 5, 60, 100}},
                 {"holding it from far", {-15.97, 11.3, 311.4, 209.9}}};
  for (const Case& k : cases)
    for (const Region& region : regions) {
      SCOPED_TRACE(std::string(k.name) + ", " + region.name);
      Painted p({200, 150});
      Ref<Element> root = white_canvas();
      Ref<Element> e = k.make();
      e->set(Prop::opacity, k.opacity);
      e->set(Prop::render_transform, k.turn);
      (void)root->append_child(e);
      p.window->set_content(root);
      p.window->paint();
      p.window->invalidate_region(region.area);
      p.window->paint();
      EXPECT_EQ(unlike_a_full_repaint(p), "");
    }
}

// Cut at the region's edge, a box's rounded corners are drawn with cairo's
// rounding for a clipped fill too, a pixel or two a few levels off a full
// repaint's: a region that cuts one takes the box in whole, and still
// paints nothing away from it.
TEST(Damage, ARegionThatCutsARoundedBoxTakesItInWhole) {
  struct Case {
    const char* name;
    Kind kind;
    Rect box;
    double radius, ring;
    bool background;
    double scale, region_x;
    PenLineJoin join = PenLineJoin::miter;
  } cases[] = {
      {"a rounded background", Kind::border, {1.34076, 74.4215, 73.2648, 20.0932}, 8.93319, 0, true, 1, 2.90375},
      {"a rounded ring over a background", Kind::border, {107.587563, 116.451329, 62.84663, 56.329109}, 9.072671,
       3.364647, true, 1.5, 112.808},
      {"a rounded ring alone", Kind::border, {68.5481, 20.9215, 50.8378, 70.0402}, 11.492, 3.10674, false, 1, 74.8203},
      {"a rounded rectangle", Kind::rectangle, {98.6705, 55.0223, 69.8343, 27.4795}, 6, 0, true, 1, 104.934},
      // Cut along its straight sides only, its right corners inside: cairo
      // still rounds a corner's antialiasing otherwise.
      {"a rounded ring over a background, cut along its sides", Kind::border,
       {-3.7715675140076099, 31.522631489238655, 66.28520085243872, 34.832179238216327}, 11.559647720378504,
       0.70712946129574095, true, 1, 20.6528},
      // Square, but its stroke's joins cut the corners off.
      {"a bevel-joined stroke", Kind::rectangle, {12.994046, 15.691225, 55.821533, 56.577595}, 0, 2.7, true, 1.5,
       69.55, PenLineJoin::bevel},
      {"a round-joined stroke", Kind::rectangle, {12.994046, 15.691225, 55.821533, 56.577595}, 0, 4.1, true, 1.5,
       69.55, PenLineJoin::round},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The box alone, then a region that cuts it repainted.
    auto repaint_cut = [&k](Painted& p, bool mark) {
      Ref<Element> root = white_canvas();
      Ref<Element> e = box(k.kind, k.box.x, k.box.y, k.box.width, k.box.height);
      if (k.kind == Kind::rectangle) {
        e->set(Prop::radius_x, k.radius), e->set(Prop::radius_y, k.radius);
        e->set(Prop::fill, solid(kBlack));
        if (k.ring > 0) {
          e->set(Prop::stroke, solid(Color::argb(0xFF002CEF)));
          e->set(Prop::stroke_thickness, k.ring);
          e->set(Prop::stroke_line_join, enum_value(k.join));
        }
      } else {
        e->set(Prop::corner_radius, CornerRadius::uniform(k.radius));
        if (k.background) e->set(Prop::background, solid(Color::argb(0xFFC650EB)));
        if (k.ring > 0) e->set(Prop::border_thickness, Thickness::uniform(k.ring));
        e->set(Prop::border_brush, solid(Color::argb(0xFF002CEF)));
      }
      (void)root->append_child(e);
      p.window->set_content(root);
      p.window->set_scale(k.scale);
      p.window->paint();
      if (mark) p.mark(1, 1);
      // From the middle of the box rightwards, past its reach above and below.
      p.window->invalidate_region({k.region_x, k.box.y - 10, 240 - k.region_x, k.box.height + 20});
      p.window->paint();
    };
    expect_partial_as_full({240, 180}, {1, 1}, "painted away from it", repaint_cut);
  }
}

// A box clipping its own drawing and its children's to an edge between
// device pixels keeps, under a region's edge that narrows the clip, other
// antialiasing than under the whole window's: a region that cuts it takes
// it in whole. A square clip on whole pixels keeps whole pixels, and a
// region cutting it stays partial.
TEST(Damage, ARegionThatCutsABoxClippingBetweenPixelsTakesItInWhole) {
  struct Case {
    const char* name;
    Ref<Element> (*make)();
    Rect region;
  } cases[] = {
      {"a clipping rectangle with a thin round-joined stroke",
       [] {
         Ref<Element> e = box(Kind::rectangle, 167.589322, 71.62222, 57.055112, 44.489018);
         e->set(Prop::fill, solid(Color::argb(0xFFEE4972)));
         e->set(Prop::stroke, solid(Color::argb(0xFF07A24B)));
         e->set(Prop::stroke_thickness, 0.510107);
         e->set(Prop::stroke_line_join, enum_value(PenLineJoin::round));
         e->set(Prop::clip_to_bounds, true);
         return e;
       },
       {115.835, 68.7915, 95.8364, 88.059}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Painted p({240, 180});
    Ref<Element> root = white_canvas();
    (void)root->append_child(k.make());
    p.window->set_content(root);
    p.window->paint();
    p.window->invalidate_region(k.region);
    p.window->paint();
    EXPECT_EQ(unlike_a_full_repaint(p), "");
  }
  // A scroll viewer on whole pixels, a row's change poking out of it.
  auto recolour_row = [](Painted& p, bool mark) {
    Ref<Element> root = make(Kind::canvas);
    Ref<Element> viewer = box(Kind::scroll_viewer, 20, 60, 80, 100);
    Ref<Element> stack = make(Kind::stack_panel);
    for (int i = 0; i < 5; ++i) {
      Ref<Element> row = make(Kind::border);
      row->set(Prop::height, 20.0);
      row->set(Prop::background, solid(Color::rgb(0, 0, std::uint8_t(100 + 30 * i))));
      (void)stack->append_child(row);
    }
    (void)viewer->set_child(stack);
    (void)root->append_child(viewer);
    p.window->set_content(root);
    p.window->paint();
    if (mark) p.mark(50, 150);
    stack->children()[0]->set(Prop::background, solid(Color::rgb(200, 0, 0)));
    p.window->paint();
  };
  expect_partial_as_full({240, 180}, {50, 150}, "repainted the whole viewer", recolour_row);
}

// A region clear of a rounded box's corners draws only its straight sides,
// which the region's edge cuts exactly: it repaints just itself, inside
// the box or across it.
TEST(Damage, ARegionClearOfARoundedBoxsCornersStaysPartial) {
  const struct {
    const char* name;
    Rect region;
    Point kept;  // outside the region, inside the box
  } regions[] = {
      {"inside the box", {60.3, 50.2, 80, 60}, {40, 80}},
      {"across its sides", {10.2, 60.3, 220, 30}, {110, 40}},
  };
  for (const auto& k : regions)
    for (const double scale : {1.0, 1.5}) {
      SCOPED_TRACE(std::string(k.name) + " at a scale of " + std::to_string(scale));
      auto repaint_middle = [&k, scale](Painted& p, bool mark) {
        Ref<Element> root = white_canvas();
        Ref<Element> e = box(Kind::border, 20.37, 20.61, 180.52, 120.28);
        e->set(Prop::corner_radius, CornerRadius::uniform(8.6));
        e->set(Prop::background, solid(Color::argb(0xFFC650EB)));
        e->set(Prop::border_thickness, Thickness::uniform(3.2));
        e->set(Prop::border_brush, solid(Color::argb(0xFF002CEF)));
        (void)root->append_child(e);
        p.window->set_content(root);
        p.window->set_scale(scale);
        p.window->paint();
        if (mark) p.mark(k.kept.x, k.kept.y);
        p.window->invalidate_region(k.region);
        p.window->paint();
      };
      expect_partial_as_full({240, 180}, {k.kept.x, k.kept.y}, "the rest of the box stays as it was", repaint_middle);
    }
}

// Cards closer together than a change's reach, each labelled near its top
// left: a change of one card's looks reaches into its neighbours' corners
// and into the box of the label on its left, which runs to its card's
// right edge.
struct CloseCards : Painted {
  struct Looks {
    bool cached = true;  // solid colours, which the box cache copies
    const char* text = "ab";
    double font_size = 11;
    bool italic = false;
    double line_height = 0;
  };
  explicit CloseCards(const Looks& looks, double scale = 1) : Painted({320, 120}) {
    box_cache::clear();
    Ref<Element> root = white_canvas();
    for (int i = 0; i < 5; ++i) {
      Ref<Element> card = box(Kind::border, 10 + 62.0 * i, 20, 60, 60);  // 2 px apart
      card->set(Prop::corner_radius, CornerRadius::uniform(6));
      card->set(Prop::border_thickness, Thickness::uniform(1));
      card->set(Prop::border_brush, solid(Color::rgb(0x50, 0x58, 0x68)));
      if (looks.cached) card->set(Prop::background, solid(Color::rgb(0xE8, 0xEC, 0xF4)));
      else
        card->set(Prop::background, std::make_shared<const Brush>(LinearGradientBrush{
                                        {0, 0}, {1, 1}, {{0, Color::rgb(0xE8, 0xEC, 0xF4)}, {1, kWhite}}}));
      Ref<Element> label = make(Kind::text_block);
      label->set(Prop::text, std::string(looks.text));
      label->set(Prop::font_size, looks.font_size);
      label->set(Prop::font_italic, looks.italic);
      if (looks.line_height > 0) label->set(Prop::line_height, looks.line_height);
      label->set(Prop::margin, Thickness{8, 2, 0, 0});
      (void)card->set_child(label);
      (void)root->append_child(card);
      cards.push_back(card);
    }
    window->set_content(root);
    window->set_scale(scale);
    window->paint();
  }
  // The middle card's background changed, and repainted.
  void recolour_middle() {
    cards[2]->set(Prop::background, solid(Color::rgb(0xFF, 0xE0, 0xE0)));
    window->paint();
  }
  std::vector<Ref<Element>> cards;
};

// A region that reaches a neighbour's corners and its label's box, but not
// its label's glyphs, repaints no more than itself: boxes copied from the
// box cache are cut exactly, and text the region does not touch shows
// nothing of the cut.
TEST(Damage, AChangeBesideCloseCardsRepaintsOnlyItsOwnRegion) {
  for (const double scale : {0.25, 0.4, 1.0, 1.5}) {
    SCOPED_TRACE(scale);
    CloseCards marked({}, scale), clean({}, scale);
    // Inside the next card and the one after it, away from their labels.
    marked.mark(10 + 62 * 3 + 8, 70);
    marked.mark(10 + 62 * 4 + 30, 50);
    marked.recolour_middle();
    EXPECT_TRUE(marked.marked(10 + 62 * 3 + 8, 70)) << "the neighbour was repainted";
    EXPECT_TRUE(marked.marked(10 + 62 * 4 + 30, 50));
    clean.recolour_middle();
    EXPECT_EQ(unlike_a_full_repaint(clean), "");
  }
}

// Whatever the region cuts looks as a full repaint draws it: boxes the box
// cache does not copy, taken in whole, and glyphs reaching past their
// lines and their box towards the change, taken in by where they draw.
TEST(Damage, AChangeBesideCloseCardsLooksAsAFullRepaint) {
  const struct {
    const char* name;
    CloseCards::Looks looks;
  } cases[] = {
      {"glyphs within their box", {}},
      {"boxes the cache does not copy", {.cached = false}},
      {"italic glyphs overhanging their lines", {.text = "ffff", .font_size = 26, .italic = true}},
      {"large glyphs running to the box's edge", {.text = "WWW", .font_size = 34}},
      {"accents above lines squeezed together", {.text = "ÅÉÖ\nÅÉÖ", .font_size = 20, .line_height = 8}},
  };
  for (const auto& k : cases)
    for (const double scale : {0.25, 0.4, 1.0, 1.25}) {
      SCOPED_TRACE(std::string(k.name) + " at a scale of " + std::to_string(scale));
      CloseCards c(k.looks, scale);
      c.recolour_middle();
      EXPECT_EQ(unlike_a_full_repaint(c), "");
    }
}

// With the box cache off, rounded boxes are drawn, and a region that cuts
// one's corner still takes it in whole.
TEST(Damage, AChangeBesideCloseCardsDrawnWithoutTheCacheLooksAsAFullRepaint) {
  box_cache::set_enabled(false);
  CloseCards c({});
  c.recolour_middle();
  EXPECT_EQ(unlike_a_full_repaint(c), "");
  box_cache::set_enabled(true);
}

// Text whose glyphs' ink reaches far past its box: accents of large letters
// on lines squeezed together, or a large italic letter leaning out of its
// box. A strip beneath the ink changing, and the text changing, moving or
// hiding, must look as a full repaint draws the same scene: the strip's
// region takes in the ink over it, and the text's change repaints where its
// ink was and is. A pixel far from both stays as it was.
struct Overhanging {
  const char* name;
  Ref<Element> (*make_text)();
  Rect strip;  // beneath the ink, clear of the text's box and its reach
};

// A text block at (x, y) in a canvas, as large as its text.
Ref<Element> text_at(double x, double y) {
  Ref<Element> e = make(Kind::text_block);
  e->set(Prop::canvas_left, x);
  e->set(Prop::canvas_top, y);
  return e;
}

// Large accents on a line squeezed to 8 px, in an element of `kind` at
// (30.37, 80.61).
Ref<Element> accented(Kind kind) {
  Ref<Element> e = make(kind);
  e->set(Prop::canvas_left, 30.37);
  e->set(Prop::canvas_top, 80.61);
  e->set(Prop::text, std::string("ÅÉÖ"));
  e->set(Prop::font_size, 60.0);
  e->set(Prop::line_height, 8.0);
  return e;
}

Ref<Element> accents() { return accented(Kind::text_block); }

// Controls that draw their text themselves, in a box wide enough for it.
Ref<Element> accented_control(Kind kind) {
  Ref<Element> e = accented(kind);
  e->set(Prop::width, 190.0);
  return e;
}
Ref<Element> accented_expander() { return accented_control(Kind::expander); }
Ref<Element> accented_text_box() { return accented_control(Kind::text_box); }
Ref<Element> accented_combo_box() {
  Ref<Element> e = accented_control(Kind::combo_box);
  e->set(Prop::is_editable, true);
  return e;
}

Ref<Element> wrapped_accents() {
  Ref<Element> e = accents();
  e->set(Prop::text, std::string("ÅÉÖ ÅÉÖ"));
  e->set(Prop::width, 140.0);
  e->set(Prop::text_wrapping, enum_value(TextWrapping::wrap));
  e->set(Prop::text_alignment, enum_value(TextAlignment::center));
  return e;
}

// A double breve over the last letter hangs past the text's end by half a
// letter: in a box a little wider than the text, its alignment or the
// reading direction puts that end near the box's edge, and the breve past it.
Ref<Element> breve_ending(TextAlignment alignment, FlowDirection direction) {
  Ref<Element> e = text_at(20.37, 80.61);
  e->set(Prop::text, std::string("ÅÉo\u0361"));
  e->set(Prop::font_size, 60.0);
  e->set(Prop::width, 142.0);
  e->set(Prop::text_alignment, enum_value(alignment));
  e->set(Prop::flow_direction, enum_value(direction));
  return e;
}
Ref<Element> right_aligned_breve() { return breve_ending(TextAlignment::right, FlowDirection::left_to_right); }
Ref<Element> centred_breve() { return breve_ending(TextAlignment::center, FlowDirection::left_to_right); }
Ref<Element> right_to_left_breve() { return breve_ending(TextAlignment::left, FlowDirection::right_to_left); }

Ref<Element> leaning() {
  Ref<Element> e = text_at(44.37, 10.61);
  e->set(Prop::text, std::string("ƒ"));
  e->set(Prop::font_size, 160.0);
  e->set(Prop::font_italic, true);
  return e;
}

// An expander opening or closing over content whose children reach past
// its header and its box, or a split view its pane, repaints where the
// content shows and where it showed.
TEST(Damage, AContainerOpeningOrClosingRepaintsAsAFullRepaint) {
  struct Case {
    const char* name;
    Kind kind;
    Prop open;
  };
  const Case cases[] = {{"an expander", Kind::expander, Prop::is_expanded},
                        {"a split view's pane", Kind::split_view, Prop::is_pane_open}};
  for (const Case& c : cases) {
    for (const bool opening : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (opening ? " opening" : " closing"));
      auto toggle = [&](Painted& p, bool mark) {
        Ref<Element> root = white_canvas();
        Ref<Element> container = box(c.kind, 10, 10, 150, 150);
        container->set(c.open, !opening);
        Ref<Element> content = make(Kind::canvas);
        Ref<Element> block = box(Kind::border, 5, 20, 200, 100);
        block->set(Prop::background, solid(Color::rgb(40, 90, 200)));
        (void)content->append_child(block);
        if (c.kind == Kind::expander) {
          (void)container->set_child(content);
        } else {
          container->set(Prop::pane_on_left, true);
          container->set(Prop::open_pane_length, 60.0);
          (void)container->append_child(make(Kind::canvas));
          (void)container->append_child(content);
        }
        (void)root->append_child(container);
        p.window->set_content(root);
        p.window->paint();
        if (mark) p.mark(230, 170);
        container->set(c.open, opening);
        p.window->paint();
      };
      Painted marked({240, 180}), clean({240, 180});
      toggle(marked, true);
      EXPECT_TRUE(marked.marked(230, 170)) << "the whole window was repainted";
      toggle(clean, false);
      EXPECT_EQ(unlike_a_full_repaint(clean), "");
    }
  }
}

TEST(Damage, TextInkFarPastItsBoxRepaintsAsAFullRepaint) {
  const Overhanging subjects[] = {
      {"accents above squeezed lines", accents, {20, 25, 170, 30}},
      {"accents above squeezed lines, wrapped and centred", wrapped_accents, {20, 25, 170, 30}},
      {"a large italic letter", leaning, {10, 150, 21, 50}},
      // Beside the box, beneath the breve where its alignment moves it.
      {"a breve past the end of right-aligned text", right_aligned_breve, {169, 70, 60, 40}},
      {"a breve past the end of centred text", centred_breve, {169, 70, 60, 40}},
      {"a breve past the end of right-to-left text", right_to_left_breve, {169, 70, 60, 40}},
      {"accents above an expander's squeezed header line", accented_expander, {20, 25, 170, 30}},
      {"accents above a text box's squeezed line", accented_text_box, {20, 25, 170, 30}},
      {"accents above an editable combo box's squeezed line", accented_combo_box, {20, 25, 170, 30}},
  };
  const struct {
    const char* name;
    void (*change)(Element& text, Element& strip);
  } changes[] = {
      {"the strip beneath recoloured",
       [](Element&, Element& s) { s.set(Prop::background, solid(Color::rgb(0, 160, 0))); }},
      {"the text changed", [](Element& t, Element&) { t.set(Prop::text, std::string("a")); }},
      {"the text moved", [](Element& t, Element&) {
         t.set(Prop::canvas_left, t.get_double(Prop::canvas_left) + 12.5);
         t.set(Prop::canvas_top, t.get_double(Prop::canvas_top) + 30.5);
       }},
      {"the text hidden", [](Element& t, Element&) { t.set(Prop::visibility, enum_value(Visibility::collapsed)); }},
  };
  for (const Overhanging& subject : subjects)
    for (const auto& change : changes)
      for (const double scale : {0.25, 0.4, 1.0, 1.25}) {
        SCOPED_TRACE(std::string(subject.name) + ", " + change.name + ", at a scale of " + std::to_string(scale));
        auto paint_changed = [&](Painted& p, bool mark) {
          Ref<Element> root = white_canvas();
          const Rect s = subject.strip;
          Ref<Element> strip = box(Kind::border, s.x, s.y, s.width, s.height);
          strip->set(Prop::background, solid(Color::rgb(0xE8, 0xEC, 0xF4)));
          Ref<Element> text = subject.make_text();
          (void)root->append_child(strip);
          (void)root->append_child(text);
          p.window->set_content(root);
          p.window->set_scale(scale);
          p.window->paint();
          if (mark) p.mark(230, 210);
          change.change(*text, *strip);
          p.window->paint();
        };
        expect_partial_as_full({240, 220}, {230, 210}, "the whole window was repainted", paint_changed);
      }
}

// The same text inside what moves, cuts or blends its drawing: a scale, a
// turn, a clip, a translucent group, a scroll viewer and a viewbox. Each
// must bound the ink as the text's own box does.
TEST(Damage, TextInkFarPastItsBoxInsideAHolderRepaintsAsAFullRepaint) {
  auto canvas_holding = [](Ref<Element> text, Rect at) {
    Ref<Element> c = box(Kind::canvas, at.x, at.y, at.width, at.height);
    (void)c->append_child(std::move(text));
    return c;
  };
  const struct {
    const char* name;
    std::function<Ref<Element>(Ref<Element>)> hold;
  } holders[] = {
      {"scaled", [&](Ref<Element> t) {
         Ref<Element> c = canvas_holding(t, {3.3, 2.7, 100, 100});
         c->set(Prop::render_transform, Matrix::scaling(0.8, 0.9));
         return c;
       }},
      {"turned", [&](Ref<Element> t) {
         Ref<Element> c = canvas_holding(t, {3.3, 2.7, 100, 100});
         c->set(Prop::render_transform, Matrix::rotation(7));
         return c;
       }},
      {"clipped", [&](Ref<Element> t) {
         Ref<Element> c = canvas_holding(t, {0.5, 0.5, 230, 200});
         c->set(Prop::clip_to_bounds, true);
         return c;
       }},
      {"in a translucent group", [&](Ref<Element> t) {
         Ref<Element> c = canvas_holding(t, {0, 0, 10, 10});
         c->set(Prop::opacity, 0.6);
         return c;
       }},
      {"scrolled", [&](Ref<Element> t) {
         Ref<Element> viewer = box(Kind::scroll_viewer, 0, 0, 240, 200);
         (void)viewer->set_child(canvas_holding(t, {0, 0, 240, 400}));
         return viewer;
       }},
      {"in a viewbox", [&](Ref<Element> t) {
         Ref<Element> viewbox = box(Kind::viewbox, 0, 0, 216, 180);
         (void)viewbox->set_child(canvas_holding(t, {0, 0, 240, 200}));
         return viewbox;
       }},
  };
  const struct {
    const char* name;
    void (*change)(Element& text, Element& strip);
  } changes[] = {
      {"the strip beneath recoloured",
       [](Element&, Element& s) { s.set(Prop::background, solid(Color::rgb(0, 160, 0))); }},
      {"the font made smaller", [](Element& t, Element&) { t.set(Prop::font_size, 45.0); }},
      {"the text changed", [](Element& t, Element&) { t.set(Prop::text, std::string("a")); }},
      {"the text hidden", [](Element& t, Element&) { t.set(Prop::visibility, enum_value(Visibility::collapsed)); }},
  };
  for (const auto& holder : holders)
    for (const auto& change : changes)
      for (const double scale : {0.25, 0.4, 1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(std::string(holder.name) + ", " + change.name + ", at a scale of " + std::to_string(scale));
        Painted p({240, 220});
        Ref<Element> root = white_canvas();
        Ref<Element> strip = box(Kind::border, 20, 25, 170, 30);
        strip->set(Prop::background, solid(Color::rgb(0xE8, 0xEC, 0xF4)));
        Ref<Element> text = accents();
        (void)root->append_child(strip);
        (void)root->append_child(holder.hold(text));
        p.window->set_content(root);
        p.window->set_scale(scale);
        p.window->paint();
        change.change(*text, *strip);
        p.window->paint();
        EXPECT_EQ(unlike_a_full_repaint(p), "");
      }
}

// Cards inside a holder that clips them at a fractional place: a full
// frame draws them under its antialiased clip, and a region within it must
// show them as that frame does, whether the box cache copies them or not.
TEST(Damage, AChangeBesideCardsInAFractionalClipLooksAsAFullRepaint) {
  for (const double scale : {0.25, 0.4, 1.0, 1.25, 1.5})
    for (const double radius : {0.0, 6.0}) {
      SCOPED_TRACE("a scale of " + std::to_string(scale) + ", corners of " + std::to_string(radius));
      Painted p({320, 120});
      box_cache::clear();
      Ref<Element> root = white_canvas();
      Ref<Element> holder = box(Kind::canvas, 4.37, 6.61, 300.3, 100.2);
      holder->set(Prop::clip_to_bounds, true);
      std::vector<Ref<Element>> cards;
      for (int i = 0; i < 4; ++i) {
        Ref<Element> card = box(Kind::border, 6 + 62.0 * i, 14, 60, 60);  // 2 px apart
        card->set(Prop::corner_radius, CornerRadius::uniform(radius));
        card->set(Prop::border_thickness, Thickness::uniform(1));
        card->set(Prop::border_brush, solid(Color::rgb(0x50, 0x58, 0x68)));
        card->set(Prop::background, solid(Color::rgb(0xE8, 0xEC, 0xF4)));
        (void)holder->append_child(card);
        cards.push_back(card);
      }
      (void)root->append_child(holder);
      p.window->set_content(root);
      p.window->set_scale(scale);
      p.window->paint();
      p.window->paint();  // the cards copied from the cache where it would
      cards[1]->set(Prop::background, solid(Color::rgb(0xFF, 0xE0, 0xE0)));
      p.window->paint();
      EXPECT_EQ(unlike_a_full_repaint(p), "");
    }
}

// A popup's child is drawn after the tree, turned with the popup: a region
// that cuts it takes it in whole too.
TEST(Damage, ARegionThatReachesATurnedPopupTakesItInWhole) {
  struct Case {
    double degrees, scale;
  } cases[] = {{-10, 1}, {-10, 1.5}, {20, 1.5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(int(k.degrees)) + " degrees at a scale of " + std::to_string(k.scale));
    // A turned popup over the second card, then the card's looks changed.
    auto recolour_under_popup = [&k](Cards& c, bool mark) {
      c.window->set_scale(k.scale);
      Ref<Element> popup = make(Kind::popup), panel = make(Kind::border);
      panel->set(Prop::width, 40.0), panel->set(Prop::height, 30.0);
      panel->set(Prop::background, solid(Color::rgb(200, 0, 200)));
      (void)popup->set_child(panel);
      popup->set(Prop::horizontal_offset, 70.0), popup->set(Prop::vertical_offset, 40.0);
      popup->set(Prop::render_transform, Matrix::rotation(k.degrees));
      popup->set(Prop::is_open, true);
      (void)c.root->append_child(popup);
      c.window->paint();
      if (mark) c.mark(190, 90);
      c.cards[1]->set(Prop::background, solid(Color::rgb(0, 160, 0)));
      c.window->paint();
    };
    Cards marked, clean;
    recolour_under_popup(marked, true);
    EXPECT_TRUE(marked.marked(190, 90)) << "painted away from them";
    recolour_under_popup(clean, false);
    EXPECT_EQ(unlike_a_full_repaint(clean), "");
  }
}

// The keyboard's focus ring is drawn over the tree with rounded corners: a
// region that cuts it takes it in whole, or a corner keeps antialiasing of
// its own.
TEST(Damage, ARegionThatReachesTheFocusRingTakesItInWhole) {
  struct Case {
    double spot_x, scale;
  } cases[] = {{20, 1}, {40, 1}, {30, 1.5}};
  for (const Case& k : cases) {
    SCOPED_TRACE("a region from x " + std::to_string(int(k.spot_x)) + " at a scale of " + std::to_string(k.scale));
    Painted p({240, 180});
    Ref<Element> root = white_canvas();
    // A card whose region takes in all but the left of the ring.
    Ref<Element> card = box(Kind::border, k.spot_x, 2.7, 214, 228);
    card->set(Prop::background, solid(Color::rgb(0, 0, 200)));
    (void)root->append_child(card);
    Ref<Element> button = box(Kind::button, 4.52849, 96.4621, 53.3092, 41.8354);
    button->set(Prop::text, std::string("go"));
    button->set(Prop::is_tab_stop, true);
    (void)root->append_child(button);
    p.window->set_content(root);
    p.window->set_scale(k.scale);
    p.window->paint();
    testing_support::press(p, kKeyTab);
    p.window->paint();
    ASSERT_EQ(p.window->focused(), button.get());
    card->set(Prop::background, solid(Color::rgb(0, 160, 0)));
    p.window->paint();
    EXPECT_EQ(unlike_a_full_repaint(p), "");
  }
}

// An open list, calendar or popup that follows its owner, on a page roomy
// enough for a calendar: moving the owner moves what it draws below it too.
// The window's first focus goes to a button before it: a focused owner that
// is hidden closes its flyout, as the focus leaves it.
struct OpenFlyout : Painted {
  explicit OpenFlyout(Ref<Element> flyout_owner) : Painted({400, 400}), owner(flyout_owner) {
    root = white_canvas();
    Ref<Element> first = make(Kind::button);
    first->set(Prop::canvas_left, 340.0), first->set(Prop::width, 40.0), first->set(Prop::height, 20.0);
    (void)root->append_child(first);
    owner->set(Prop::canvas_left, 20.0), owner->set(Prop::canvas_top, 20.0);
    (void)root->append_child(owner);
    window->set_content(root);
    window->paint();
  }
  Ref<Element> root, owner;
};

template <Kind kind>
Ref<Element> with_rows(Prop open) {
  Ref<Element> owner = make(kind);
  owner->set(Prop::width, 120.0);
  for (const char* text : {"one", "two", "three"}) {
    Ref<Element> item = make(kind == Kind::combo_box ? Kind::combo_box_item : Kind::text_block);
    item->set(Prop::text, text);
    (void)owner->append_child(item);
  }
  owner->set(Prop::selected_index, std::int64_t{1});
  owner->set(open, true);
  return owner;
}

struct FlyoutOwner {
  const char* name;
  Ref<Element> (*make)();
};

// Boxes whose open list draws their rows' text.
const FlyoutOwner kOpenLists[] = {
    {"combo box", [] { return with_rows<Kind::combo_box>(Prop::is_drop_down_open); }},
    {"suggestion list", [] { return with_rows<Kind::auto_suggest_box>(Prop::is_suggestion_list_open); }},
};

TEST(Damage, MovingTheOwnerOfAnOpenFlyoutRepaintsWhereTheFlyoutWasAndIs) {
  std::vector<FlyoutOwner> cases(std::begin(kOpenLists), std::end(kOpenLists));
  cases.insert(cases.end(), {
      {"date picker", [] {
         Ref<Element> picker = make(Kind::calendar_date_picker);
         picker->set(Prop::is_calendar_open, true);
         return picker;
       }},
      {"popup in a border", [] {
         Ref<Element> holder = make(Kind::border), popup = make(Kind::popup), panel = make(Kind::border);
         holder->set(Prop::width, 40.0), holder->set(Prop::height, 20.0);
         holder->set(Prop::background, solid(Color::rgb(0, 0, 200)));
         panel->set(Prop::width, 100.0), panel->set(Prop::height, 150.0);
         panel->set(Prop::background, solid(Color::rgb(200, 0, 200)));
         (void)popup->set_child(panel);
         popup->set(Prop::vertical_offset, 30.0);
         popup->set(Prop::is_open, true);
         (void)holder->set_child(popup);
         return holder;
       }},
  });
  struct Move {
    const char* name;
    void (*change)(Element&);
  } moves[] = {
      {"moved", [](Element& e) { e.set(Prop::canvas_left, 100.0), e.set(Prop::canvas_top, 60.0); }},
      {"collapsed", [](Element& e) { e.set(Prop::visibility, enum_value(Visibility::collapsed)); }},
  };
  for (const FlyoutOwner& k : cases)
    for (const Move& move : moves) {
      SCOPED_TRACE(std::string(k.name) + ", " + move.name);
      OpenFlyout marked(k.make()), clean(k.make());
      marked.mark(395, 395);  // beyond every flyout's old and new place
      for (OpenFlyout* f : {&marked, &clean}) {
        move.change(*f->owner);
        f->window->paint();
      }
      EXPECT_TRUE(marked.marked(395, 395)) << "painted the whole window";
      EXPECT_EQ(unlike_a_full_repaint(clean), "");
    }
}

// Also when a row too long for the box widens the list, and the list then
// narrows back, leaving the place it took.
TEST(Damage, AChangedRowOfAnOpenListRepaintsWhereTheListShowsIt) {
  const std::vector<std::vector<const char*>> changes = {
      {"a longer third"}, {"a third row far longer than its box", "three"}};
  for (const FlyoutOwner& k : kOpenLists)
    for (const auto& texts : changes) {
      SCOPED_TRACE(std::string(k.name) + ", " + texts.front());
      OpenFlyout marked(k.make()), clean(k.make());
      for (const char* text : texts) {
        marked.mark(395, 395);
        for (OpenFlyout* f : {&marked, &clean}) {
          f->owner->children()[2]->set(Prop::text, text);
          f->window->paint();
        }
        EXPECT_TRUE(marked.marked(395, 395)) << "painted the whole window";
        EXPECT_EQ(unlike_a_full_repaint(clean), "");
      }
    }
}

// An open list or calendar draws over the tree, outside the clips of its
// owner's ancestors, and cuts its rows at its own edge: a region that cuts
// it takes it in whole, also where the box clipping its owner lies away
// from the region.
TEST(Damage, ARegionThatCutsAnOpenListOrCalendarTakesItInWhole) {
  std::vector<FlyoutOwner> cases(std::begin(kOpenLists), std::end(kOpenLists));
  cases.push_back({"date picker", [] {
                     Ref<Element> picker = make(Kind::calendar_date_picker);
                     picker->set(Prop::is_calendar_open, true);
                     return picker;
                   }});
  for (const FlyoutOwner& k : cases)
    for (const double strip_x : {41.3, 47.77, 52.1, 75.4, 98.2}) {
      SCOPED_TRACE(std::string(k.name) + ", a strip from " + std::to_string(strip_x));
      Painted p({400, 400});
      p.window->set_scale(1.5);
      Ref<Element> root = white_canvas();
      Ref<Element> holder = box(Kind::border, 20.3, 20.6, 130, 40);
      holder->set(Prop::clip_to_bounds, true);
      (void)holder->set_child(k.make());
      // Across the flyout below the holder, clear of the holder itself.
      Ref<Element> strip = box(Kind::border, strip_x, 70, 20, 300);
      (void)root->append_child(holder);
      (void)root->append_child(strip);
      p.window->set_content(root);
      p.window->paint();
      strip->set(Prop::background, solid(Color::argb(0x4000A000)));
      p.window->paint();
      EXPECT_EQ(unlike_a_full_repaint(p), "");
    }
}

// A box too small for what it draws, a chevron, a date, a month or an open
// list's rows, cuts that at its edge as it cuts text: what ran past the box
// would be left behind where it was once the box moves.
TEST(Damage, ABoxTooSmallForWhatItDrawsCutsItAndMovesAsAFullRepaint) {
  const FlyoutOwner cases[] = {
      {"a combo box narrower than its chevron", [] {
         Ref<Element> combo = make(Kind::combo_box);
         combo->set(Prop::width, 6.0);
         return combo;
       }},
      {"a date picker narrower than its date", [] {
         Ref<Element> picker = make(Kind::calendar_date_picker);
         picker->set(Prop::width, 40.0);
         return picker;
       }},
      {"a calendar smaller than its month", [] {
         Ref<Element> calendar = make(Kind::calendar_view);
         calendar->set(Prop::width, 120.0), calendar->set(Prop::height, 90.0);
         return calendar;
       }},
      {"an open list narrower than its rows' text", [] {
         Ref<Element> combo = with_rows<Kind::combo_box>(Prop::is_drop_down_open);
         combo->children()[0]->set(Prop::text, "a row that reads long");
         combo->set(Prop::width, 20.0);
         return combo;
       }},
  };
  for (const FlyoutOwner& k : cases) {
    SCOPED_TRACE(k.name);
    OpenFlyout f(k.make());
    f.owner->set(Prop::canvas_left, 200.0), f.owner->set(Prop::canvas_top, 200.0);
    f.window->paint();
    EXPECT_EQ(unlike_a_full_repaint(f), "");
  }
}

// Two buttons over a card, on a page roomy enough for a date picker's open
// calendar below them.
struct Buttons : Painted {
  explicit Buttons(bool with_open_picker = false) : Painted({400, 400}) {
    root = white_canvas();
    Ref<Element> card = box(Kind::border, 10, 360, 380, 30);
    card->set(Prop::background, solid(Color::rgb(0, 0, 200)));
    (void)root->append_child(card);
    for (double left : {10.0, 80.0}) {
      Ref<Element> button = box(Kind::button, left, 10, 60, 30);
      button->set(Prop::text, "go");
      (void)root->append_child(button);
      buttons.push_back(button);
    }
    if (with_open_picker) {
      picker = box(Kind::calendar_date_picker, 10, 50, 120, 32);
      picker->set(Prop::is_calendar_open, true);
      (void)root->append_child(picker);
    }
    window->set_content(root);
    window->paint();
  }
  void pointer(PointerPhase phase, Point at) {
    test_control::inject_pointer(*window, phase, at);
    settle();
    if (window->needs_render()) window->paint();  // else a paint would be of everything
  }
  static constexpr Point kFar{395, 395}, kOnTheCard{200, 375}, kOnA{40, 25}, kOnB{110, 25}, kOnPage{200, 200};
  Ref<Element> root, picker;
  std::vector<Ref<Element>> buttons;
};

TEST(Damage, APointerMoveRepaintsOnlyTheLooksItChanges) {
  struct Case {
    const char* name;
    Point from;
    bool held;  // pressed at `from` before the step
    void (*step)(Buttons&);
    std::vector<Point> repainted;  // empty: nothing is
  } cases[] = {
      {"onto a button", Buttons::kOnPage, false, [](Buttons& b) { b.pointer(PointerPhase::move, Buttons::kOnA); },
       {Buttons::kOnA}},
      {"from one button to the next", Buttons::kOnA, false,
       [](Buttons& b) { b.pointer(PointerPhase::move, Buttons::kOnB); }, {Buttons::kOnA, Buttons::kOnB}},
      {"off a button", Buttons::kOnA, false, [](Buttons& b) { b.pointer(PointerPhase::move, Buttons::kOnPage); },
       {Buttons::kOnA}},
      {"within a button", Buttons::kOnA, false, [](Buttons& b) { b.pointer(PointerPhase::move, {50, 30}); }, {}},
      {"across the card", {50, 375}, false, [](Buttons& b) { b.pointer(PointerPhase::move, Buttons::kOnTheCard); }, {}},
      {"pressing a button", Buttons::kOnA, false, [](Buttons& b) { b.pointer(PointerPhase::down, Buttons::kOnA); },
       {Buttons::kOnA}},
      {"letting it go", Buttons::kOnA, true, [](Buttons& b) { b.pointer(PointerPhase::up, Buttons::kOnA); },
       {Buttons::kOnA}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Buttons marked, clean;
    for (Buttons* b : {&marked, &clean}) {
      b->pointer(PointerPhase::move, k.from);
      if (k.held) b->pointer(PointerPhase::down, k.from);
    }
    for (Point at : {Buttons::kFar, Buttons::kOnTheCard, Buttons::kOnA, Buttons::kOnB}) marked.mark(at.x, at.y);
    k.step(marked);
    EXPECT_TRUE(marked.marked(Buttons::kFar.x, Buttons::kFar.y)) << "painted the whole window";
    EXPECT_TRUE(marked.marked(Buttons::kOnTheCard.x, Buttons::kOnTheCard.y)) << "painted the card";
    for (Point at : {Buttons::kOnA, Buttons::kOnB}) {
      const bool repainted = std::ranges::find(k.repainted, at) != k.repainted.end();
      EXPECT_EQ(marked.marked(at.x, at.y), !repainted) << "at " << at.x << "," << at.y;
    }
    const auto before = clean.pixels();
    k.step(clean);
    if (!k.repainted.empty()) {
      EXPECT_NE(clean.pixels(), before) << "the step shows no change of looks";
    }
    EXPECT_EQ(unlike_a_full_repaint(clean), "");
  }
}

// One element of a kind alone on a page, with room below it for a list or
// calendar a click opens. Its boxes are drawn, never copied: a copy may
// differ from drawing by a rounding at the corners.
struct Lone : Painted {
  explicit Lone(Kind kind) : Painted({400, 400}) {
    box_cache::set_enabled(false);
    root = white_canvas();
    element = box(kind, 20, 20, 160, 48);
    (void)root->append_child(element);
    window->set_content(root);
    window->paint();
  }
  void pointer(PointerPhase phase, Point at) {
    test_control::inject_pointer(*window, phase, at);
    settle();
    if (window->needs_render()) window->paint();
  }
  ~Lone() { box_cache::set_enabled(true); }
  static constexpr Point kAway{300, 300}, kOver{100, 30};
  Ref<Element> root, element;
};

// Which kinds repaint as the pointer comes and goes is a list of its own:
// every kind whose picture follows the pointer must be on it, or a hover
// leaves stale pixels, and every kind on it must follow the pointer.
TEST(Damage, EveryKindWhoseLooksFollowThePointerRepaintsAsThePointerMoves) {
  for (std::size_t i = 0; i < kKindCount; ++i) {
    const Kind kind = static_cast<Kind>(i);
    SCOPED_TRACE(std::string(kind_name(kind)));
    Lone lone(kind);
    const auto away = lone.pixels();
    lone.pointer(PointerPhase::move, Lone::kOver);
    EXPECT_EQ(unlike_a_full_repaint(lone), "") << "the pointer over it";
    const auto over = lone.pixels();
    lone.pointer(PointerPhase::down, Lone::kOver);
    EXPECT_EQ(unlike_a_full_repaint(lone), "") << "pressing it";
    // What a press changes besides the pressed look (a slider's value, a text
    // box's focus) is not the pointer's state.
    const bool pressed_look = lone.window->is_pressed(*lone.element) && lone.pixels() != over;
    lone.pointer(PointerPhase::up, Lone::kOver);
    EXPECT_EQ(unlike_a_full_repaint(lone), "") << "letting it go";
    lone.pointer(PointerPhase::move, Lone::kAway);
    EXPECT_EQ(unlike_a_full_repaint(lone), "") << "the pointer gone";
    EXPECT_EQ(over != away || pressed_look, shows_pointer_state(*lone.element))
        << "whether its picture follows the pointer";
  }
}

TEST(Damage, AFocusChangeRepaintsTheOldAndNewRingsOnly) {
  struct Case {
    const char* name;
    bool with_open_picker;
    void (*step)(Buttons&);
    std::vector<Point> repainted;  // just outside the buttons' boxes, where their rings go
  } cases[] = {
      {"Tab to the next", false, [](Buttons& b) { testing_support::press(b, kKeyTab); }, {{8, 25}, {78, 25}}},
      {"Tab back", false, [](Buttons& b) {
         testing_support::press(b, kKeyTab);
         if (b.window->needs_render()) b.window->paint();
         b.mark(78, 25);
         testing_support::press(b, kKeyTab, kModShift);
       }, {{8, 25}, {78, 25}}},
      {"a click hides the ring", false, [](Buttons& b) {
         testing_support::press(b, kKeyTab);
         if (b.window->needs_render()) b.window->paint();
         b.mark(78, 25);
         b.pointer(PointerPhase::down, Buttons::kOnB);
         b.pointer(PointerPhase::up, Buttons::kOnB);
       }, {{78, 25}}},
      {"Tab into an open calendar", true, [](Buttons& b) {
         testing_support::press(b, kKeyTab);
         testing_support::press(b, kKeyTab);
       }, {{8, 25}, {78, 25}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Buttons marked(k.with_open_picker), clean(k.with_open_picker);
    marked.mark(Buttons::kFar.x, Buttons::kFar.y);
    for (Point at : k.repainted) marked.mark(at.x, at.y);
    k.step(marked);
    if (marked.window->needs_render()) marked.window->paint();
    EXPECT_TRUE(marked.marked(Buttons::kFar.x, Buttons::kFar.y)) << "painted the whole window";
    for (Point at : k.repainted) EXPECT_FALSE(marked.marked(at.x, at.y)) << "at " << at.x << "," << at.y;
    k.step(clean);
    if (clean.window->needs_render()) clean.window->paint();
    EXPECT_EQ(unlike_a_full_repaint(clean), "");
  }
}

// Rows of rounded boxes with text; the first and the last are buttons, so
// Tab moves between them.
Ref<Element> rows(int count) {
  Ref<Element> stack = make(Kind::stack_panel);
  for (int i = 0; i < count; ++i) {
    Ref<Element> row = make(i == 0 || i == count - 1 ? Kind::button : Kind::border);
    row->set(Prop::height, 20.0);
    row->set(Prop::corner_radius, CornerRadius::uniform(4));
    row->set(Prop::background, solid(Color::rgb(30 * i, 160, 255 - 30 * i)));
    Ref<Element> label = make(Kind::text_block);
    label->set(Prop::text, "row " + std::to_string(i));
    (void)row->set_child(label);
    (void)stack->append_child(row);
  }
  return stack;
}

// A scroll viewer of rows beside a card: scrolling it must leave the card's
// pixels alone.
struct Scrolling : Painted {
  // `arrange` adds to the scene before the first paint; it may name another
  // viewer as the one to scroll.
  explicit Scrolling(void (*arrange)(Scrolling&)) {
    root = white_canvas();
    Ref<Element> card = box(Kind::border, 10, 10, 80, 80);
    card->set(Prop::background, solid(Color::rgb(0, 0, 200)));
    (void)root->append_child(card);
    viewer = box(Kind::scroll_viewer, 100, 10, 60, 60);
    viewer->set(Prop::zoom_mode, true);
    (void)viewer->set_child(rows(8));
    (void)root->append_child(viewer);
    scrolled = viewer;
    arrange(*this);
    window->set_content(root);
    window->paint();
  }
  // Where the scrolled viewer shows, on screen.
  Point inside() const {
    const Size size = scrolled->actual_size();
    const Point centre = scrolled->transform_to_window().apply({size.width / 2, size.height / 2});
    const Size client = window->client_size();
    return {std::clamp(centre.x, 1.0, client.width - 2), std::clamp(centre.y, 1.0, client.height - 2)};
  }
  static constexpr Point kOnTheCard{20, 80};
  Ref<Element> root, viewer, scrolled;
};

TEST(Damage, AScrollStepRepaintsOnlyWhatTheViewerShowsAndLooksAsAFullRepaint) {
  struct Scene {
    const char* name;
    void (*arrange)(Scrolling&);
    bool whole_window;  // something drawn over the window scrolls with the content
  } scenes[] = {
      {"beside a card", [](Scrolling&) {}, false},
      {"at a scale of 1.5", [](Scrolling& s) { s.window->set_scale(1.5); }, false},
      {"partly off the bottom right", [](Scrolling& s) {
         s.viewer->set(Prop::canvas_left, 170.0), s.viewer->set(Prop::canvas_top, 60.0);
       }, false},
      {"partly off the top left", [](Scrolling& s) {
         s.viewer->set(Prop::canvas_left, -30.0), s.viewer->set(Prop::canvas_top, -20.0);
       }, false},
      {"turned", [](Scrolling& s) { s.viewer->set(Prop::render_transform, Matrix::rotation(12)); }, false},
      {"inner of two, scrolled", [](Scrolling& s) {
         Ref<Element> outer_rows = rows(6), inner = make(Kind::scroll_viewer);
         inner->set(Prop::height, 30.0);
         (void)inner->set_child(rows(6));
         (void)outer_rows->insert_child(1, inner);
         (void)s.viewer->set_child(outer_rows);
         s.scrolled = inner;
       }, false},
      {"outer of two, scrolled", [](Scrolling& s) {
         Ref<Element> outer_rows = rows(6), inner = make(Kind::scroll_viewer);
         inner->set(Prop::height, 30.0);
         (void)inner->set_child(rows(6));
         (void)outer_rows->insert_child(1, inner);
         (void)s.viewer->set_child(outer_rows);
       }, false},
      {"under a popup", [](Scrolling& s) {
         Ref<Element> popup = make(Kind::popup), panel = make(Kind::border);
         panel->set(Prop::width, 50.0), panel->set(Prop::height, 40.0);
         panel->set(Prop::background, solid(Color::argb(0xC0FFC000)));
         panel->set(Prop::shadow, Shadow{});
         (void)popup->set_child(panel);
         popup->set(Prop::horizontal_offset, 135.0), popup->set(Prop::vertical_offset, 45.0);
         popup->set(Prop::is_open, true);
         (void)s.root->append_child(popup);
       }, false},
      {"under a turned card with a shadow", [](Scrolling& s) {
         Ref<Element> card = box(Kind::border, 85, 20, 40, 30);
         card->set(Prop::background, solid(Color::argb(0xC000A000)));
         card->set(Prop::corner_radius, CornerRadius::uniform(6));
         card->set(Prop::shadow, Shadow{});
         card->set(Prop::render_transform, Matrix::rotation(-10));
         card->set(Prop::z_index, std::int64_t{1});
         (void)s.root->append_child(card);
       }, false},
      {"holding an open popup", [](Scrolling& s) {
         Ref<Element> popup = make(Kind::popup), panel = make(Kind::border);
         panel->set(Prop::width, 60.0), panel->set(Prop::height, 30.0);
         panel->set(Prop::background, solid(Color::rgb(200, 0, 200)));
         (void)popup->set_child(panel);
         popup->set(Prop::horizontal_offset, -80.0), popup->set(Prop::vertical_offset, 50.0);
         popup->set(Prop::is_open, true);
         (void)s.viewer->child()->insert_child(1, popup);
       }, true},
      {"holding an open list", [](Scrolling& s) {
         Ref<Element> combo = make(Kind::combo_box);
         for (const char* text : {"one", "two"}) {
           Ref<Element> item = make(Kind::combo_box_item);
           item->set(Prop::text, text);
           (void)combo->append_child(item);
         }
         combo->set(Prop::selected_index, std::int64_t{0});
         combo->set(Prop::is_drop_down_open, true);
         (void)s.viewer->child()->insert_child(1, combo);
       }, true},
  };
  struct Step {
    const char* name;
    void (*scroll)(Scrolling&);
    bool whole_window;  // the focus ring moves too
  } steps[] = {
      {"wheel", [](Scrolling& s) {
         test_control::inject_wheel(*s.window, s.inside(), -120);
         s.loop->run_pending();
       }, false},
      {"a fraction of a wheel notch", [](Scrolling& s) {
         test_control::inject_wheel(*s.window, s.inside(), -37);
         s.loop->run_pending();
       }, false},
      {"offset", [](Scrolling& s) {
         change_view(*s.scrolled, std::nullopt, 30.0, std::nullopt, true);
         s.loop->run_pending();
       }, false},
      {"animated offset and zoom", [](Scrolling& s) {
         change_view(*s.scrolled, 5.0, 30.0, s.scrolled->get_bool(Prop::zoom_mode) ? std::optional(1.5) : std::nullopt,
                     false);
         for (int frame = 0; frame < 20; ++frame) test_control::advance_clock(*s.loop, 16ms);
       }, false},
      {"keyboard", [](Scrolling& s) {
         for (int tab = 0; tab < 12 && s.scrolled->scroll().vertical_offset == 0; ++tab)
           testing_support::press(s, kKeyTab);
         s.loop->run_pending();
       }, true},
  };
  for (const Scene& scene : scenes)
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(scene.name) + ", by " + step.name);
      Scrolling s(scene.arrange);
      const Point inside = s.inside();
      s.mark(Scrolling::kOnTheCard.x, Scrolling::kOnTheCard.y);
      s.mark(inside.x, inside.y);
      step.scroll(s);
      ASSERT_GT(s.scrolled->scroll().vertical_offset, 0);
      if (!scene.whole_window && !step.whole_window) {
        EXPECT_TRUE(s.marked(Scrolling::kOnTheCard.x, Scrolling::kOnTheCard.y)) << "painted beside the viewer";
      }
      EXPECT_FALSE(s.marked(inside.x, inside.y)) << "the viewer's view was not repainted";
      Scrolling clean(scene.arrange);
      step.scroll(clean);
      EXPECT_EQ(unlike_a_full_repaint(clean), "");
    }
}


// A control's glyph keeps its size in a box too narrow for it: a check
// box's mark, a radio button's circle, a toggle switch's track, a slider's
// thumb and an expander's chevron reach past the box's side, the leading
// or the trailing one as the reading direction has it. Neighbours on both
// sides, repainted one at a time, cover where the glyph draws past the box
// but not the box itself.
TEST(Damage, AControlGlyphPastANarrowBoxRepaintsAsAFullRepaint) {
  struct Subject {
    const char* name;
    Kind kind;
  };
  const Subject subjects[] = {{"a check box", Kind::check_box},       {"a radio button", Kind::radio_button},
                              {"a toggle switch", Kind::toggle_switch}, {"a slider", Kind::slider},
                              {"an expander", Kind::expander}};
  for (const Subject& s : subjects)
    for (const FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left})
      for (const int repainted : {0, 1})
      for (const double scale : {1.0, 0.5, 1.25, 1.5}) {
      SCOPED_TRACE(std::string(s.name) + (direction == FlowDirection::right_to_left ? ", right to left" : "") +
                   (repainted ? ", the right side repainted" : ", the left side repainted") + ", scale " +
                   std::to_string(scale));
      Painted p({240, 120});
      p.window->set_scale(scale);
      Ref<Element> root = white_canvas();
      Ref<Element> sides[] = {box(Kind::border, 50, 30, 40, 50), box(Kind::border, 115, 30, 40, 50)};
      for (const Ref<Element>& side : sides) {
        side->set(Prop::background, solid(Color::rgb(200, 200, 200)));
        (void)root->append_child(side);
      }
      Ref<Element> control = box(s.kind, 100, 40, 5, 30);
      control->set(Prop::flow_direction, enum_value(direction));
      control->set(Prop::is_checked, true);
      control->set(Prop::range_value, 0.0);
      (void)root->append_child(control);
      p.window->set_content(root);
      p.window->paint();
      sides[repainted]->set(Prop::background, solid(Color::rgb(250, 230, 200)));
      p.window->paint();
      EXPECT_EQ(unlike_a_full_repaint(p), "");
    }
}


// A box of no height (or no width) still draws its stroke, a line as long as
// the box: hidden or moved, it is repainted over its whole length.
TEST(Damage, AFlatBoxsStrokeRepaintsAsAFullRepaint) {
  for (const Size flat : {Size{60, 0}, Size{0, 50}}) {
    SCOPED_TRACE(flat.height == 0 ? "no height" : "no width");
    for (const bool hide : {true, false}) {
      SCOPED_TRACE(hide ? "collapsed" : "moved");
      Painted p({200, 100});
      Ref<Element> root = white_canvas();
      Ref<Element> line = box(Kind::rectangle, 20.3, 30.6, flat.width, flat.height);
      line->set(Prop::stroke, solid(Color::rgb(0, 0, 160)));
      line->set(Prop::stroke_thickness, 2.0);
      (void)root->append_child(line);
      p.window->set_content(root);
      p.window->paint();
      if (hide) line->set(Prop::visibility, enum_value(Visibility::collapsed));
      else line->set(Prop::canvas_left, 110.0);
      p.window->paint();
      EXPECT_EQ(unlike_a_full_repaint(p), "");
    }
  }
}


// The reading direction moves a control's glyph from one side of a narrow
// box to the other: the next paint covers where it drew before too.
// The other reading direction, and how a trace names a turn to `d`.
FlowDirection opposite(FlowDirection d) {
  return d == FlowDirection::right_to_left ? FlowDirection::left_to_right : FlowDirection::right_to_left;
}
std::string turned_to(FlowDirection d) {
  return d == FlowDirection::right_to_left ? ", to right to left" : ", to left to right";
}

TEST(Damage, AControlGlyphTurnedToTheOtherSideRepaintsAsAFullRepaint) {
  for (const Kind kind : {Kind::check_box, Kind::radio_button, Kind::toggle_switch, Kind::expander})
    for (const FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
      SCOPED_TRACE(std::string(kind_name(kind)) + turned_to(direction));
      Painted p({240, 120});
      Ref<Element> root = white_canvas();
      Ref<Element> control = box(kind, 100, 40, 5, 30);
      control->set(Prop::flow_direction, enum_value(opposite(direction)));
      control->set(Prop::is_checked, true);
      (void)root->append_child(control);
      p.window->set_content(root);
      p.window->paint();
      control->set(Prop::flow_direction, enum_value(direction));
      p.window->paint();
      EXPECT_EQ(unlike_a_full_repaint(p), "");
    }
}

// A panel's reading direction, which its controls inherit, moves their
// glyphs in narrow boxes to the other side while the boxes stay: the next
// paint covers where the glyphs drew before, at any window scale.
TEST(Damage, AnInheritedReadingDirectionTurnedRepaintsTheDescendantsGlyphsAsAFullRepaint) {
  for (const double scale : {1.0, 0.5, 1.5})
    for (const FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
      SCOPED_TRACE(std::to_string(scale) + turned_to(direction));
      Painted p({300, 160});
      p.window->set_scale(scale);
      Ref<Element> root = white_canvas();
      // A column as narrow as its rows keeps them in place in either direction.
      Ref<Element> panel = box(Kind::stack_panel, 100, 10, 5, 140);
      panel->set(Prop::flow_direction, enum_value(opposite(direction)));
      (void)root->append_child(panel);
      for (const Kind kind : {Kind::check_box, Kind::radio_button, Kind::toggle_switch, Kind::slider, Kind::expander}) {
        Ref<Element> control = make(kind);
        control->set(Prop::height, 24.0);
        control->set(Prop::is_checked, true);
        (void)panel->append_child(control);
      }
      p.window->set_content(root);
      p.window->paint();
      panel->set(Prop::flow_direction, enum_value(direction));
      p.window->paint();
      EXPECT_EQ(unlike_a_full_repaint(p), "");
    }
}

}  // namespace
}  // namespace orv_ui
