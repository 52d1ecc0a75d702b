#include <cairo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "orv/ui/resources.hpp"
#include "orv/ui/text_layout.hpp"
#include "shadow.hpp"
#include "ui_fixture.hpp"

namespace orv_ui::painter_scenes {
namespace {

using testing_support::box;
using testing_support::make;
using testing_support::UiFixture;

// Straight colour of a snapshot pixel (the page is opaque, so alpha is 255).
Color at(const Bitmap& b, int x, int y) {
  const std::uint8_t* p = b.pixel(x, y);
  return {p[3], p[2], p[1], p[0]};
}

struct Scene : UiFixture {
  Scene() : UiFixture({200, 200}) {
    root = make(Kind::canvas);
    root->set(Prop::background, solid(kWhite));
    window->set_content(root);
  }
  Ref<Element> add(Ref<Element> e) {
    (void)root->append_child(e);
    return e;
  }
  // A snapshot with a green box painted after everything added so far,
  // which must show: a context stopped by an earlier element paints nothing
  // more.
  Bitmap snapshot_painting_on(std::string_view name) {
    const Color green = Color::rgb(0, 255, 0);
    add(box(Kind::border, 100, 100, 20, 20))->set(Prop::background, solid(green));
    Bitmap b = window->snapshot();
    EXPECT_EQ(at(b, 110, 110), green) << name << ": the window goes on painting";
    return b;
  }
  Ref<Element> root;
};

// A 4x4 picture, all red.
BitmapRef red_picture() {
  Bitmap b = Bitmap::blank(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) b.pixel(x, y)[2] = b.pixel(x, y)[3] = 255;
  return BitmapRef(std::make_shared<const Bitmap>(std::move(b)));
}

TEST(Painter, APictureDrawnSmallerIsAveragedIntoItsBoxAtEveryScale) {
  // Columns of red and blue, two pixels each, drawn at half size: every
  // device pixel covers one column pair exactly at scale 1, half of one at 2.
  Bitmap stripes = Bitmap::blank(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* p = stripes.pixel(x, y);
      p[(x / 2) % 2 ? 0 : 2] = 255;
      p[3] = 255;
    }
  auto picture = std::make_shared<const Bitmap>(std::move(stripes));
  for (double scale : {1.0, 2.0, 0.5}) {
    SCOPED_TRACE(scale);
    Scene s;
    s.window->set_scale(scale);
    Ref<Element> image = s.add(box(Kind::image, 20, 20, 20, 10));
    image->set(Prop::source, BitmapRef(picture));
    image->set(Prop::stretch, enum_value(Stretch::fill));
    Bitmap b = s.window->snapshot();
    auto device = [&](double x) { return int(x * scale); };
    const Color inside = at(b, device(30), device(25));
    EXPECT_NEAR(inside.r + inside.b, 255, 2) << "red and blue mixed, nothing lost";
    EXPECT_EQ(inside.g, 0);
    EXPECT_EQ(at(b, device(18), device(25)), kWhite) << "nothing drawn left of the box";
    EXPECT_EQ(at(b, device(42), device(25)), kWhite) << "nor right of it";
    EXPECT_NE(at(b, device(39.5), device(29.5)), kWhite) << "the box is filled to its far corner";
  }
}

// Boxes land on whole device pixels at every scale a screen has and
// wherever layout puts them: two neighbours of one colour meet without a
// seam of the page between them, and a line one unit wide is solid pixels,
// never a faint smear over two.
TEST(Painter, BoxesMeetOnWholeDevicePixelsAtEveryScale) {
  for (double left : {10.0, 10.3, 10.5}) {
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
      SCOPED_TRACE(::testing::Message() << "from x " << left << " at a scale of " << scale);
      Scene s;
      s.window->set_scale(scale);
      for (double x : {left, left + 33, left + 80}) {
        const double width = x == left + 80 ? 1 : 33;
        s.add(box(Kind::border, x, 10, width, 20))->set(Prop::background, solid(kBlack));
      }
      const Bitmap b = s.window->snapshot();
      const int row = int(20 * scale);
      int seam = 0;
      for (int x = int(std::ceil(left * scale)) + 1; x < int((left + 66) * scale) - 1; ++x) seam += at(b, x, row) != kBlack;
      EXPECT_EQ(seam, 0) << "the neighbours' shared edge is covered";
      int solid_columns = 0, faint = 0;
      for (int x = int((left + 78) * scale); x < int((left + 84) * scale); ++x) {
        const Color c = at(b, x, row);
        solid_columns += c == kBlack;
        faint += c != kBlack && c != kWhite;
      }
      EXPECT_GE(solid_columns, 1) << "the line shows";
      EXPECT_EQ(faint, 0) << "in whole pixels";
    }
  }
}

// A box thinner than a device pixel (a hairline) keeps the one pixel it
// lies in, not the one before it, wherever it starts within that pixel.
TEST(Painter, ABoxThinnerThanAPixelTakesThePixelItLiesIn) {
  for (const double scale : {1.0, 2.0})
    for (const auto& [left, width] : {std::pair{10.1, 0.3}, {10.45, 0.04}, {10.6, 0.3}, {10.0, 0.2}}) {
      SCOPED_TRACE(::testing::Message() << "a box from x " << left << ", " << width << " wide, at a scale of " << scale);
      Scene s;
      s.window->set_scale(scale);
      s.add(box(Kind::border, left, 10, width, 20))->set(Prop::background, solid(kBlack));
      const Bitmap b = s.window->snapshot();
      const int row = int(20 * scale), column = int(std::floor((left + width / 2) * scale));
      EXPECT_EQ(at(b, column, row), kBlack);
      EXPECT_EQ(at(b, column - 1, row), kWhite);
      EXPECT_EQ(at(b, column + 1, row), kWhite);
    }
}

// Pictures drawn larger than their pixels (a plain one on a screen of scale
// 2, or stretched) keep sharp edges at every scale: two that meet leave no
// seam of the page, and the edge pixels are the picture's, not faded out.
TEST(Painter, PicturesDrawnLargerKeepSharpEdgesAtEveryScale) {
  const Color red = Color::rgb(255, 0, 0);
  for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
    SCOPED_TRACE(scale);
    Scene s;
    s.window->set_scale(scale);
    for (double x : {10.0, 43.0}) {
      Ref<Element> image = s.add(box(Kind::image, x, 10, 33, 20));
      image->set(Prop::source, red_picture());
      image->set(Prop::stretch, enum_value(Stretch::fill));
    }
    // Letterboxed: the picture's sides stay sharp and nothing smears past them.
    Ref<Element> boxed = s.add(box(Kind::image, 100, 10, 40, 20));
    boxed->set(Prop::source, red_picture());
    boxed->set(Prop::stretch, enum_value(Stretch::uniform));
    const Bitmap b = s.window->snapshot();
    const int row = int(20 * scale);
    int off = 0;
    for (int x = int(std::ceil(10 * scale)); x < int(76 * scale); ++x) off += at(b, x, row) != red;
    EXPECT_EQ(off, 0) << "the two pictures fill their boxes edge to edge";
    EXPECT_EQ(at(b, int(std::ceil(110 * scale)), row), red) << "the letterboxed picture's first column";
    EXPECT_EQ(at(b, int(130 * scale) - 1, row), red) << "its last column";
    EXPECT_EQ(at(b, int(std::ceil(110 * scale)) - 2, row), kWhite) << "nothing left of it";
    EXPECT_EQ(at(b, int(130 * scale) + 1, row), kWhite) << "nor right of it";
  }
}

TEST(Painter, BordersPaintPerCornerRadiiAndTheirRing) {
  Scene s;
  Ref<Element> card = s.add(box(Kind::border, 10, 10, 100, 100));
  card->set(Prop::background, solid(kBlack));
  card->set(Prop::corner_radius, CornerRadius{30, 0, 0, 0});
  card->set(Prop::border_brush, solid(Color::rgb(255, 0, 0)));
  card->set(Prop::border_thickness, Thickness::uniform(4));
  Bitmap b = s.window->snapshot();
  EXPECT_EQ(at(b, 12, 12), kWhite) << "outside the rounded top-left corner";
  EXPECT_EQ(at(b, 108, 12), Color::rgb(255, 0, 0)) << "the square top-right corner is border";
  EXPECT_EQ(at(b, 60, 60), kBlack);
  EXPECT_EQ(at(b, 60, 11), Color::rgb(255, 0, 0));
}

TEST(Painter, OpacityBlendsTheWholeSubtreeOnce) {
  Scene s;
  Ref<Element> outer = s.add(box(Kind::border, 0, 0, 100, 100));
  outer->set(Prop::background, solid(kBlack));
  outer->set(Prop::opacity, 0.5);
  Ref<Element> inner = make(Kind::border);
  inner->set(Prop::background, solid(kBlack));
  (void)outer->set_child(inner);
  Bitmap b = s.window->snapshot();
  // One black layer at half opacity over white, not two stacked halves.
  EXPECT_NEAR(at(b, 50, 50).r, 128, 1);
}

// A translucent element's group is bounded by where it and its descendants
// draw: a descendant moved or turned out of its parent's box shows whole.
TEST(Painter, ATranslucentGroupHoldsWhatItsDescendantsDrawOutsideIt) {
  struct Case {
    const char* name;
    Matrix turn;
    int x, y;  // a pixel only the moved box covers
  } cases[] = {
      {"moved", Matrix::translation(100, 80), 175, 155},
      {"turned", Matrix::rotation(180), 40, 40},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Scene s;
    Ref<Element> outer = s.add(box(Kind::canvas, 0, 0, 100, 100));
    outer->set(Prop::opacity, 0.5);
    Ref<Element> panel = box(Kind::canvas, 0, 0, 100, 100);
    panel->set(Prop::opacity, 0.8);
    Ref<Element> inner = box(Kind::border, 60, 60, 30, 30);
    inner->set(Prop::background, solid(kBlack));
    inner->set(Prop::opacity, 0.9);
    inner->set(Prop::render_transform, k.turn);
    (void)panel->append_child(inner);
    (void)outer->append_child(panel);
    Bitmap b = s.window->snapshot();
    EXPECT_NEAR(at(b, k.x, k.y).r, 255 - 255 * 0.5 * 0.8 * 0.9, 2);
  }
}

// Text whose glyphs' ink reaches far past its box, large accents on lines
// squeezed together, shows that ink in a translucent group as it does
// without one.
TEST(Painter, ATranslucentGroupHoldsTheInkItsTextDrawsPastItsBox) {
  Scene s;
  Ref<Element> outer = s.add(box(Kind::canvas, 20, 100, 10, 10));
  outer->set(Prop::opacity, 0.5);
  Ref<Element> text = make(Kind::text_block);
  text->set(Prop::text, std::string("ÅÉÖ"));
  text->set(Prop::font_size, 60.0);
  text->set(Prop::line_height, 8.0);
  text->set(Prop::foreground, solid(kBlack));
  (void)outer->append_child(text);
  Bitmap b = s.window->snapshot();
  ASSERT_LT(text->actual_size().height, 30);  // the accents stand above the box
  // The darkest pixel of the accents, at least 10 px above the box.
  int darkest = 255;
  for (int y = 60; y < 90; ++y)
    for (int x = 0; x < 200; ++x) darkest = std::min<int>(darkest, at(b, x, y).r);
  EXPECT_NEAR(darkest, 128, 3);
}

TEST(Painter, ChildrenFollowTransformsAndClips) {
  Scene s;
  Ref<Element> clip = s.add(box(Kind::canvas, 0, 0, 50, 50));
  clip->set(Prop::clip_to_bounds, true);
  Ref<Element> child = box(Kind::border, 40, 40, 40, 40);
  child->set(Prop::background, solid(kBlack));
  (void)clip->append_child(child);
  Ref<Element> moved = s.add(box(Kind::border, 0, 0, 20, 20));
  moved->set(Prop::background, solid(Color::rgb(0, 0, 255)));
  moved->set(Prop::render_transform, Matrix::translation(150, 150));
  Bitmap b = s.window->snapshot();
  EXPECT_EQ(at(b, 45, 45), kBlack);
  EXPECT_EQ(at(b, 60, 60), kWhite) << "clipped by the parent";
  EXPECT_EQ(at(b, 160, 160), Color::rgb(0, 0, 255));
  EXPECT_EQ(at(b, 10, 10), kWhite);
}

TEST(Painter, DrawHandlersDrawInLocalCoordinatesClippedToTheElement) {
  Scene s;
  Ref<Element> drawn = s.add(box(Kind::canvas, 20, 30, 40, 40));
  Size seen;
  drawn->set_draw_handler([&](cairo_t* cr, Size size) {
    seen = size;
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 100, 10);  // runs past the element's right edge
    cairo_fill(cr);
  });
  Bitmap b = s.window->snapshot();
  EXPECT_EQ(seen.width, 40);
  EXPECT_EQ(at(b, 21, 31), Color::rgb(0, 0, 255));
  EXPECT_EQ(at(b, 59, 39), Color::rgb(0, 0, 255));
  EXPECT_EQ(at(b, 61, 31), kWhite) << "clipped to the element";
  EXPECT_EQ(at(b, 21, 41), kWhite);
}

TEST(Painter, ShadowsDarkenBelowTheShapeAndFadeOut) {
  Scene s;
  Ref<Element> card = s.add(box(Kind::border, 50, 50, 100, 60));
  card->set(Prop::background, solid(kWhite));
  card->set(Prop::shadow, Shadow{Color::argb(0xFF000000), 12, 0, 8});
  Bitmap b = s.window->snapshot();
  int just_below = at(b, 100, 114).r, further = at(b, 100, 124).r, far = at(b, 100, 160).r;
  EXPECT_LT(just_below, 200);
  EXPECT_GT(further, just_below);
  EXPECT_EQ(far, 255);
  EXPECT_EQ(at(b, 100, 80), kWhite) << "the shadow stays under the card";
}

// A shadow is blurred only as far as the window shows it: cut by the
// window's edge, its pixels are those of the same shadow shown whole.
TEST(Painter, AShadowCutByTheWindowsEdgeDrawsAsShownWhole) {
  for (const double scale : {1.0, 1.5}) {
    SCOPED_TRACE(scale);
    auto shadow_at = [&](Size size, double left) {
      UiFixture f(size);
      f.window->set_scale(scale);
      Ref<Element> root = make(Kind::canvas);
      root->set(Prop::background, solid(kWhite));
      Ref<Element> card = box(Kind::border, left, 50.3, 300, 60);
      card->set(Prop::background, solid(Color::rgb(40, 90, 200)));
      card->set(Prop::shadow, Shadow{Color::argb(0xFF000000), 12, 3, 8});
      (void)root->append_child(card);
      f.window->set_content(root);
      return f.window->snapshot();
    };
    const Bitmap cut = shadow_at({200, 200}, -250.4), whole = shadow_at({600, 200}, 49.6);
    const int shift = int(std::lround(300 * scale));
    int unlike = 0;
    for (int y = 0; y < cut.height; ++y)
      for (int x = 0; x < cut.width; ++x) unlike += at(cut, x, y) != at(whole, x + shift, y);
    EXPECT_EQ(unlike, 0);
    EXPECT_LT(at(cut, int(60 * scale), int(115 * scale)).r, 250) << "the shadow shows below the card";
  }
}

// A shadow made only where the clip shows has the pixels of the whole
// shadow there, under any transform, blur, offset and clip, and in a
// translucent group: the whole one is made on a surface that holds it all.
TEST(Painter, AShadowMadeWithinTheClipHasTheWholeShadowsPixels) {
  struct Case {
    const char* name;
    cairo_matrix_t transform;
    Shadow shadow;
    double group_alpha;
    // cairo steps through a turned or enlarged mask from where the clip
    // starts, which may round a sample a level apart from the unclipped one.
    int tolerance = 0;
  } cases[] = {
      {"plain", {1, 0, 0, 1, 40, 30}, {Color::argb(0xFF000000), 12, 3, 8}, 1},
      {"a fractional scale", {1.37, 0, 0, 1.37, 40.3, 30.6}, {Color::argb(0xC0102030), 9, -5, 4}, 1},
      {"turned", {0.866, 0.5, -0.5, 0.866, 150, 20}, {Color::argb(0xFF000000), 12, 3, 8}, 1, 1},
      {"skewed", {1, 0, 0.6, 1, 30, 40}, {Color::argb(0xFF000000), 10, 6, 2}, 1},
      {"squeezed one way", {1.8, 0, 0, 0.45, 20, 60}, {Color::argb(0xFF000000), 10, 0, 6}, 1},
      {"nearly flattened", {1.2, 0, 0, 0.12, 20, 100}, {Color::argb(0xFF000000), 14, 2, 30}, 1},
      {"stretched the other", {0.4, 0, 0, 2.1, 90, 10}, {Color::argb(0xFF000000), 10, 4, 0}, 1, 1},
      {"no blur", {1.25, 0, 0, 1.25, 40.5, 30.25}, {Color::argb(0xFF000000), 0, 3, 8}, 1},
      {"far offset", {1, 0, 0, 1, 20, 20}, {Color::argb(0xFF000000), 6, 130, 90}, 1},
      {"in a translucent group", {1.5, 0, 0, 1.5, 30.3, 20.7}, {Color::argb(0xFF000000), 12, 3, 8}, 0.45},
  };
  struct Clip {
    const char* name;
    double x, y, width, height;
  } clips[] = {{"across the edge", 150.3, 40.6, 37.2, 51.1}, {"a corner", 20, 20, 45, 45},
               {"a sliver", 100, 0, 1, 400},                  {"inside", 110, 95, 20, 12},
               {"empty", 120, 120, 0, 0},                     {"far away", 520, 380, 30, 30}};
  const Rect card{10.3, 20.6, 150.4, 70.2};
  auto paint = [&](const Case& k, const Clip* clip) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 560, 420);
    cairo_t* cr = cairo_create(surface);
    if (clip) {
      cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
      cairo_clip(cr);
    }
    if (k.group_alpha < 1) cairo_push_group(cr);
    cairo_set_matrix(cr, &k.transform);
    paint_shadow(cr, card, CornerRadius::uniform(8), k.shadow);
    cairo_identity_matrix(cr);
    if (k.group_alpha < 1) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, k.group_alpha);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
  };
  for (const Case& k : cases) {
    cairo_surface_t* whole = paint(k, nullptr);
    const auto* w = cairo_image_surface_get_data(whole);
    const int stride = cairo_image_surface_get_stride(whole);
    int shaded = 0;
    for (int i = 0; i < stride * 420; i += 4) shaded += w[i + 3] != 0;
    EXPECT_GT(shaded, 0) << k.name;
    for (const Clip& clip : clips) {
      SCOPED_TRACE(std::string(k.name) + ", " + clip.name);
      cairo_surface_t* cut = paint(k, &clip);
      const auto* c = cairo_image_surface_get_data(cut);
      int unlike = 0;
      // The pixels the clip covers whole; those it cuts take part of the shadow.
      for (int y = int(std::ceil(clip.y)); y < std::min(420, int(clip.y + clip.height)); ++y)
        for (int x = int(std::ceil(clip.x)); x < std::min(560, int(clip.x + clip.width)); ++x)
          for (int b = 0; b < 4; ++b)
            if (std::abs(w[y * stride + 4 * x + b] - c[y * stride + 4 * x + b]) > k.tolerance && unlike++ == 0)
              ADD_FAILURE() << "first unlike at " << x << "," << y << ": " << int(w[y * stride + 4 * x + b])
                            << " whole, " << int(c[y * stride + 4 * x + b]) << " cut";
      EXPECT_EQ(unlike, 0);
      cairo_surface_destroy(cut);
    }
    cairo_surface_destroy(whole);
  }
}

TEST(Painter, ShadowsTooLargeToBlurAreLeftOutAndTheBoxStillDraws) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double width, height, blur;
  };
  for (const Case& c : {Case{1e30, 60, 12}, Case{100, 1e30, 12}, Case{100, 60, 1e9},
                        Case{100, 60, 1e30}, Case{100, 60, kInf}, Case{100, 60, kNaN}, Case{1e5, 60, 12}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << ", blur " << c.blur);
    Scene s;
    Ref<Element> card = s.add(box(Kind::border, 50, 50, c.width, c.height));
    card->set(Prop::background, solid(Color::rgb(255, 0, 0)));
    card->set(Prop::shadow, Shadow{Color::argb(0xFF000000), c.blur, 0, 8});
    Bitmap b = s.window->snapshot();
    EXPECT_EQ(at(b, 60, 60), Color::rgb(255, 0, 0));
    EXPECT_EQ(at(b, 20, 20), kWhite);
  }
}

TEST(Painter, GradientsRunAcrossTheBox) {
  Scene s;
  Ref<Element> e = s.add(box(Kind::border, 0, 0, 200, 20));
  e->set(Prop::background, BrushRef(std::make_shared<Brush>(
                                LinearGradientBrush{{0, 0}, {1, 0}, {{0, kBlack}, {1, kWhite}}, false})));
  Bitmap b = s.window->snapshot();
  EXPECT_LT(at(b, 2, 10).r, 10);
  EXPECT_NEAR(at(b, 100, 10).r, 128, 3);
  EXPECT_GT(at(b, 197, 10).r, 245);
}

// An ellipse too thin to sample shows the colour beyond its end, and what
// is painted after it still paints.
TEST(Painter, RadialGradientsWithoutRoomPaintTheirOuterColour) {
  const Color red = Color::rgb(255, 0, 0), blue = Color::rgb(0, 0, 255);
  struct Case {
    const char* name;
    double width, radius_x, radius_y;
    bool absolute;
  };
  const Case cases[] = {
      {"no radius", 40, 0, 0, false},
      {"no radius across", 40, 0, 0.5, false},
      {"a radius of a millionth", 40, 1e-6, 1e-6, true},
      {"a radius that is no number", 40, std::numeric_limits<double>::quiet_NaN(), 0.5, false},
  };
  for (const Case& c : cases) {
    Scene s;
    Ref<Element> e = s.add(box(Kind::border, 0, 0, c.width, 40));
    e->set(Prop::background,
           BrushRef(std::make_shared<Brush>(RadialGradientBrush{
               c.absolute ? Point{20, 20} : Point{0.5, 0.5}, c.radius_x, c.radius_y, {{0, red}, {1, blue}}, c.absolute})));
    EXPECT_EQ(at(s.snapshot_painting_on(c.name), 20, 20), blue) << c.name;
  }
}

// A picture stretched over a box with no room draws nothing there, and what
// is painted after it still paints.
TEST(Painter, PicturesOverBoxesWithoutRoomPaintNothingAndTheWindowGoesOn) {
  const BitmapRef picture = red_picture();
  struct Case {
    const char* name;
    double width, height;
  };
  const Case cases[] = {
      {"no width", 0, 40},
      {"no height", 40, 0},
      {"a width of a billionth", 1e-9, 40},
  };
  for (const Case& c : cases) {
    Scene s;
    Ref<Element> e = s.add(box(Kind::border, 0, 0, c.width, c.height));
    e->set(Prop::background, BrushRef(std::make_shared<Brush>(ImageBrush{picture})));
    EXPECT_EQ(at(s.snapshot_painting_on(c.name), 20, 20), kWhite) << c.name;
  }
}

// An element scaled to nothing, by its transform, its box or its font
// size, draws nothing, and what is painted after it still paints.
TEST(Painter, WhatIsScaledToNothingDrawsNothingAndTheWindowGoesOn) {
  const Color red = Color::rgb(255, 0, 0);
  auto square = [] {
    PathGeometry g;
    g.figures.push_back({{0, 0}, {LineSegment{{24, 0}}, LineSegment{{24, 24}}, LineSegment{{0, 24}}}, true, true});
    return GeometryRef(std::make_shared<PathGeometry>(std::move(g)));
  };
  struct Case {
    const char* name;
    Kind kind;
    std::function<void(Element&)> setup;
    Kind inside = Kind::border;  // shown with a child of this kind, focused or open
  };
  const Case cases[] = {
      {"a render transform of scale 0", Kind::border, [&](Element& e) {
         e.set(Prop::background, solid(red));
         e.set(Prop::render_transform, Matrix::scaling(0, 0));
       }},
      {"a render transform flat in x", Kind::border, [&](Element& e) {
         e.set(Prop::background, solid(red));
         e.set(Prop::render_transform, Matrix::scaling(0, 1));
       }},
      {"a render transform that is no number", Kind::border, [&](Element& e) {
         e.set(Prop::background, solid(red));
         e.set(Prop::render_transform, Matrix::scaling(std::numeric_limits<double>::quiet_NaN(), 1));
       }},
      {"a font icon of size 0", Kind::font_icon, [&](Element& e) {
         e.set(Prop::data, square());
         e.set(Prop::foreground, solid(red));
         e.set(Prop::font_size, 0.0);
       }},
      {"a picture in a box of no width", Kind::image, [&](Element& e) {
         e.set(Prop::source, red_picture());
         e.set(Prop::stretch, enum_value(Stretch::fill));
         e.set(Prop::width, 0.0);
       }},
      {"a view box of no width", Kind::viewbox, [&](Element& e) {
         Ref<Element> child = box(Kind::border, 0, 0, 10, 10);
         child->set(Prop::background, solid(red));
         (void)e.set_child(child);
         e.set(Prop::width, 0.0);
       }},
      // What a window draws over its content stays with the element too.
      {"its focused child's ring", Kind::border,
       [&](Element& e) { e.set(Prop::render_transform, Matrix::scaling(0, 0)); }, Kind::button},
      {"its child's open list", Kind::border,
       [&](Element& e) { e.set(Prop::render_transform, Matrix::scaling(0, 0)); }, Kind::combo_box},
      {"its child's open calendar", Kind::border,
       [&](Element& e) { e.set(Prop::render_transform, Matrix::scaling(0, 0)); }, Kind::calendar_date_picker},
  };
  for (const Case& c : cases) {
    Scene s;
    Ref<Element> e = s.add(box(c.kind, 0, 0, 40, 40));
    if (c.kind == Kind::border && c.inside != Kind::border) {
      Ref<Element> child = make(c.inside);
      if (c.inside == Kind::combo_box) {
        Ref<Element> item = make(Kind::combo_box_item), label = make(Kind::text_block);
        label->set(Prop::text, std::string("row"));
        (void)item->set_child(label);
        (void)child->append_child(item);
      }
      (void)e->set_child(child);
      s.window->update_layout();
      if (c.inside == Kind::button) {
        ASSERT_TRUE(s.window->focus(*child, FocusState::keyboard)) << c.name;
      }
      if (c.inside == Kind::combo_box) child->set(Prop::is_drop_down_open, true);
      if (c.inside == Kind::calendar_date_picker) child->set(Prop::is_calendar_open, true);
    }
    c.setup(*e);
    EXPECT_EQ(at(s.snapshot_painting_on(c.name), 20, 20), kWhite) << c.name;
  }
}

TEST(Painter, OpenPopupsPaintOverLaterSiblings) {
  Scene s;
  Ref<Element> popup = s.add(make(Kind::popup));
  Ref<Element> content = box(Kind::border, 0, 0, 40, 40);
  content->set(Prop::background, solid(Color::rgb(0, 255, 0)));
  (void)popup->set_child(content);
  Ref<Element> cover = s.add(box(Kind::border, 0, 0, 200, 200));
  cover->set(Prop::background, solid(kBlack));
  EXPECT_EQ(at(s.window->snapshot(), 20, 20), kBlack);
  popup->set(Prop::is_open, true);
  EXPECT_EQ(at(s.window->snapshot(), 20, 20), Color::rgb(0, 255, 0));
}

TEST(Painter, ThemeSwitchRecoloursThemeResources) {
  Scene s;
  s.root->clear(Prop::background);
  Bitmap light = s.window->snapshot();
  s.root->set(Prop::requested_theme, enum_value(Theme::dark));
  Bitmap dark = s.window->snapshot();
  EXPECT_EQ(at(light, 5, 5), Color::argb(0xFFF3F3F3));
  EXPECT_EQ(at(dark, 5, 5), Color::argb(0xFF202020));
}

TEST(Painter, ButtonStatesTakeTheElementsOverridesThenTheThemes) {
  Scene s;
  Ref<Element> button = s.add(box(Kind::button, 20, 20, 80, 40));
  button->set(Prop::background, solid(Color::rgb(0, 128, 0)));
  button->set(Prop::border_thickness, Thickness{});
  s.settle();
  EXPECT_EQ(at(s.window->snapshot(), 60, 40), Color::rgb(0, 128, 0)) << "a local value shows at rest";
  test_control::inject_pointer(*s.window, PointerPhase::move, {60, 40});
  s.settle();
  EXPECT_EQ(at(s.window->snapshot(), 60, 40), Color::argb(0xFFF6F6F6)) << "hover takes the theme's state brush";
  button->resources().set("ButtonBackgroundPointerOver", solid(kTransparent));
  EXPECT_EQ(at(s.window->snapshot(), 60, 40), kWhite) << "the element's own override wins";
  auto accent = std::make_shared<Style>();
  accent->resource_prefix = "AccentButton";
  button->clear(Prop::background);
  button->set_style(accent);
  test_control::inject_pointer(*s.window, PointerPhase::move, {150, 150});
  s.settle();
  EXPECT_EQ(at(s.window->snapshot(), 60, 40), Color::argb(0xFF0067C0)) << "a style's prefix names the state brushes";
}

TEST(Painter, ASlidersUnfilledTrackStandsOutFromThePageInBothThemes) {
  for (Theme theme : {Theme::light, Theme::dark}) {
    SCOPED_TRACE(theme == Theme::dark ? "dark" : "light");
    Scene s;
    s.root->clear(Prop::background);
    s.root->set(Prop::requested_theme, enum_value(theme));
    Ref<Element> slider = s.add(box(Kind::slider, 20, 20, 160, 32));
    slider->set(Prop::minimum, 0.0);
    slider->set(Prop::maximum, 100.0);
    slider->set(Prop::range_value, 10.0);
    s.settle();
    const Bitmap shot = s.window->snapshot();
    const Color page = at(shot, 5, 5), track = at(shot, 150, 36);
    EXPECT_GE(std::abs(int(track.r) - int(page.r)), 60) << "page " << int(page.r) << ", track " << int(track.r);
  }
}

TEST(Painter, AnOnSwitchsKnobTakesTheAccentsTextColour) {
  struct Case {
    Theme theme;
    Color knob;
  };
  for (const Case& c : {Case{Theme::light, Color::argb(0xFFFFFFFF)}, Case{Theme::dark, Color::argb(0xFF000000)}}) {
    SCOPED_TRACE(c.theme == Theme::dark ? "dark" : "light");
    Scene s;
    s.root->set(Prop::requested_theme, enum_value(c.theme));
    Ref<Element> toggle = s.add(box(Kind::toggle_switch, 20, 20, 40, 20));
    toggle->set(Prop::is_checked, true);
    s.settle();
    EXPECT_EQ(at(s.window->snapshot(), 50, 30), c.knob) << "the knob's centre";
  }
}

// Right to left, a slider fills from the right, a switch sits at the right
// with its knob on the left when on, a combo box's chevron is on the left,
// and a check box's box and a radio button's circle are on the right.
TEST(Painter, RightToLeftControlsDrawMirrored) {
  Scene s;
  s.root->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  Ref<Element> slider = s.add(box(Kind::slider, 20, 20, 160, 32));
  slider->set(Prop::maximum, 100.0);
  slider->set(Prop::range_value, 25.0);
  Ref<Element> on = s.add(box(Kind::toggle_switch, 20, 60, 80, 20));
  on->set(Prop::is_checked, true);
  Ref<Element> off = s.add(box(Kind::toggle_switch, 20, 90, 80, 20));
  Ref<Element> combo = s.add(box(Kind::combo_box, 20, 120, 160, 32));
  s.settle();
  const Bitmap shot = s.window->snapshot();
  const Color accent = at(shot, 170, 36), track = at(shot, 30, 36);
  EXPECT_NE(accent, track);
  EXPECT_EQ(at(shot, 145, 36), accent) << "the filled quarter ends at 140";
  EXPECT_EQ(at(shot, 120, 36), track);
  EXPECT_EQ(at(shot, 80, 70), accent) << "the track is at the switch's right";
  EXPECT_EQ(at(shot, 30, 70), kWhite);
  EXPECT_EQ(at(shot, 70, 70), Color::argb(0xFFFFFFFF)) << "an on knob at the track's left end";
  EXPECT_NE(at(shot, 90, 100), kWhite) << "an off knob at its right end";
  EXPECT_EQ(at(shot, 70, 100), at(shot, 80, 100));
  auto inked = [&](int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x)
      for (int y = 130; y < 142; ++y) n += at(shot, x, y) != at(shot, 100, 125);
    return n;
  };
  EXPECT_GT(inked(30, 45), 0) << "the chevron";
  EXPECT_EQ(inked(155, 178), 0);
}

TEST(Painter, AClosedComboBoxCutsItsSelectedItemAtTheChevronsRoomInBothDirections) {
  for (const FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
    SCOPED_TRACE(direction == FlowDirection::left_to_right ? "left to right" : "right to left");
    Scene s;
    s.root->set(Prop::flow_direction, enum_value(direction));
    // A box too narrow for its item, as a tight form row leaves it.
    Ref<Element> combo = s.add(box(Kind::combo_box, 20, 20, 100, 32));
    Ref<Element> item = make(Kind::combo_box_item);
    Ref<Element> wide = make(Kind::border);
    wide->set(Prop::width, 300.0);
    wide->set(Prop::height, 20.0);
    wide->set(Prop::background, solid(kBlack));
    (void)item->set_child(wide);
    (void)combo->append_child(item);
    combo->set(Prop::selected_index, std::int64_t{0});
    s.settle();
    const Bitmap shot = s.window->snapshot();
    const bool rtl = direction == FlowDirection::right_to_left;
    const int inside = 70, chevron = rtl ? 30 : 110, beyond = rtl ? 10 : 130;
    EXPECT_EQ(at(shot, inside, 36), kBlack) << "the item shows inside the box";
    EXPECT_NE(at(shot, chevron, 28), kBlack) << "and stops short of the chevron";
    EXPECT_EQ(at(shot, beyond, 36), kWhite) << "and of the box's edge";
  }
}

// Text wider than its box keeps its start in view and runs out past its
// end: past the left edge in right-to-left text. Wherever it runs out, the
// box cuts it, whichever side its padding is on.
TEST(Painter, TextRunningPastEitherEdgeOfItsBoxIsCutThere) {
  for (const FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
    const bool rtl = direction == FlowDirection::right_to_left;
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    Scene s;
    // Padding on the side where the text starts: it runs out at the other.
    Ref<Element> text = s.add(box(Kind::text_block, 60, 20, 100, 30));
    text->set(Prop::flow_direction, enum_value(direction));
    text->set(Prop::padding, rtl ? Thickness{0, 0, 80, 0} : Thickness{80, 0, 0, 0});
    text->set(Prop::text, std::string("mmmm"));
    text->set(Prop::font_size, 16.0);
    text->set(Prop::foreground, solid(kBlack));
    s.settle();
    const double line = text->text_layout(20).size().width;
    ASSERT_GT(line, 20);   // wider than its room within the padding
    ASSERT_LT(line, 100);  // but narrower than the whole box
    const Bitmap shot = s.window->snapshot();
    int outside = 0, inside = 0;
    for (int y = 20; y < 50; ++y)
      for (int x = 0; x < 200; ++x) (x < 60 || x >= 160 ? outside : inside) += at(shot, x, y) != kWhite;
    EXPECT_GT(inside, 0) << "the text shows";
    EXPECT_EQ(outside, 0) << "and nothing of it past the box";
  }
}

TEST(Painter, RightToLeftCheckBoxesRadioButtonsAndPasswordDotsLeadOnTheRight) {
  for (FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
    const bool rtl = direction == FlowDirection::right_to_left;
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    Scene s;
    s.root->set(Prop::flow_direction, enum_value(direction));
    Ref<Element> check = s.add(box(Kind::check_box, 20, 20, 80, 20));
    check->set(Prop::is_checked, true);
    Ref<Element> radio = s.add(box(Kind::radio_button, 20, 60, 80, 20));
    radio->set(Prop::is_checked, true);
    Ref<Element> secret = s.add(box(Kind::password_box, 20, 100, 160, 32));
    secret->set(Prop::text, std::string("x"));
    s.settle();
    const Bitmap shot = s.window->snapshot();
    // Near each control's leading edge, and far from it (the boxes span 20 to 100).
    const int lead = rtl ? 97 : 23, trail = rtl ? 30 : 90;
    EXPECT_NE(at(shot, lead, 30), kWhite) << "the checked box";
    EXPECT_EQ(at(shot, trail, 30), kWhite);
    EXPECT_NE(at(shot, lead, 70), kWhite) << "the circle's ring";
    EXPECT_EQ(at(shot, trail, 70), kWhite);
    auto dots_between = [&](int from, int to) {
      int n = 0;
      for (int x = from; x < to; ++x)
        for (int y = 110; y < 122; ++y) n += at(shot, x, y) != at(shot, 100, 104);
      return n;
    };
    EXPECT_GT(dots_between(rtl ? 160 : 30, rtl ? 170 : 40), 0) << "the dot at the leading edge";
    EXPECT_EQ(dots_between(rtl ? 30 : 160, rtl ? 40 : 170), 0);
  }
}

TEST(Painter, IconsFillTheirGeometryInTheForegroundAndClipsCutChildren) {
  Scene s;
  auto square = std::make_shared<PathGeometry>();
  square->figures.push_back({{0, 0}, {LineSegment{{24, 0}}, LineSegment{{24, 24}}, LineSegment{{0, 24}}}, true, true});
  Ref<Element> glyph = s.add(box(Kind::font_icon, 10, 10, 48, 48));
  glyph->set(Prop::font_size, 48.0);
  glyph->set(Prop::data, GeometryRef(square));
  glyph->set(Prop::foreground, solid(Color::rgb(200, 0, 0)));
  Ref<Element> clipped = s.add(box(Kind::canvas, 100, 100, 50, 50));
  auto half = std::make_shared<PathGeometry>(*square);  // 24 x 24 of the 50 x 50
  clipped->set(Prop::clip_geometry, GeometryRef(half));
  Ref<Element> fill = box(Kind::border, 0, 0, 50, 50);
  fill->set(Prop::background, solid(kBlack));
  ASSERT_TRUE(clipped->append_child(fill));
  s.settle();
  Bitmap b = s.window->snapshot();
  EXPECT_EQ(at(b, 50, 50), Color::rgb(200, 0, 0)) << "the 24-unit box scales to the font size";
  EXPECT_EQ(at(b, 110, 110), kBlack);
  EXPECT_EQ(at(b, 140, 140), kWhite) << "outside the clip";
}

}  // namespace
}  // namespace orv_ui::painter_scenes
