// Containers: decorations, the surface state, edges, corners, shadows and
// gradients, covers and the Escape accelerator, through the C entries.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "containers.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/hit_test.hpp"
#include "orv/ui/test_control.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;

class Containers : public ShimWindowTest {
 protected:
  // A container of 200 x 100 in the window, laid out.
  ElementHandle* sized_container() {
    ElementHandle* c = orv_xaml_container_new();
    Element* e = element_of(c);
    // The size goes on before the container joins the window, so its first layout is already 200 x
    // 100.
    e->set(Prop::width, 200.0);
    e->set(Prop::height, 100.0);
    orv_xaml_add_child(root, c);
    settle();
    return c;
  }
  // A sized container, with a surface when asked, whose red background is
  // 100 ms into changing to green as `timing` says.
  ElementHandle* container_turning_green(bool surface, const OrvAnim* timing) {
    ElementHandle* c = sized_container();
    // The surface comes first so that red lands on it and not on the background rectangle, and red
    // comes before the change because a change needs a solid fill to start from. After 100 ms a
    // change of 300 ms is a third through, and a jump due after 200 ms is still waiting.
    if (surface) orv_xaml_container_set_surface(c, 0, 15, 0);
    orv_xaml_container_set_background(c, 0xFFFF0000);
    orv_xaml_container_animate_color(c, 0xFF00FF00, timing);
    settle(100);
    return c;
  }
  static std::string name_at(ElementHandle* c, std::size_t i) {
    return element_of(c)->children()[i]->get_string(Prop::name);
  }
  // No brush, or one of another kind, gives a default colour, so a comparison fails instead of
  // reading a null pointer.
  static orv_ui::Color solid_of(const orv_ui::BrushRef& b) {
    auto* s = b ? std::get_if<orv_ui::SolidBrush>(b.get()) : nullptr;
    return s ? s->color : orv_ui::Color{};
  }
};

TEST_F(Containers, SurfaceStateStoresCleanedValues) {
  // The mask keeps its low four bits, one per corner: 0x15 becomes 5 and -1 becomes 15. A negative
  // or NaN radius becomes 0, and a non-zero clip becomes 1.
  struct Case {
    double radius;
    int32_t mask, clip;
    float want_radius;
    uint32_t want_mask, want_clip;
  } cases[] = {
      {8, 0x15, 7, 8, 5, 1},
      {-3, 15, 0, 0, 15, 0},
      {std::nan(""), -1, 1, 0, 15, 1},
      {12.5, 0, 0, 12.5f, 0, 0},
  };
  for (const Case& c : cases) {
    ElementHandle* h = sized_container();
    orv_xaml_container_set_surface(h, c.radius, c.mask, c.clip);
    SurfaceState* s = surface_state_of(element_of(h));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->radius, c.want_radius) << c.radius;
    EXPECT_EQ(s->corner_mask, c.want_mask) << c.mask;
    EXPECT_EQ(s->clip, c.want_clip) << c.clip;
    orv_xaml_destroy_element(h);
  }
}

TEST_F(Containers, BackgroundGoesToTheBackgroundRectangleUntilASurfaceExists) {
  ElementHandle* c = sized_container();
  // Two fills in a row must leave one rectangle: the second recolours the first one's.
  orv_xaml_container_set_background(c, 0xFF102030);
  orv_xaml_container_set_background(c, 0xFF405060);
  settle();
  Element* e = element_of(c);
  ASSERT_EQ(e->children().size(), 1u);
  Element& bg = *e->children()[0];
  EXPECT_EQ(bg.get_string(Prop::name), "orv_bg");
  EXPECT_FALSE(bg.get_bool(Prop::is_hit_test_visible));
  EXPECT_EQ(bg.actual_size(), (orv_ui::Size{200, 100}));
  EXPECT_EQ(solid_of(bg.get_brush(Prop::fill)), orv_ui::Color::argb(0xFF405060));

  // The surface takes the rectangle's place, so the container still has one child. The reference
  // to the old rectangle is not used from here on.
  orv_xaml_container_set_surface(c, 10, 15, 0);
  ASSERT_EQ(e->children().size(), 1u);
  EXPECT_EQ(name_at(c, 0), "orv_surface");
  orv_xaml_container_set_background(c, 0xFF00FF00);
  settle();
  Element& surface = *e->children()[0];
  EXPECT_EQ(solid_of(surface.get_brush(Prop::background)), orv_ui::Color::argb(0xFF00FF00));
  EXPECT_EQ(surface.actual_size(), (orv_ui::Size{200, 100}));
  EXPECT_EQ(surface.get_corner_radius(Prop::corner_radius), orv_ui::CornerRadius::uniform(10));
  orv_xaml_destroy_element(c);
}

TEST_F(Containers, EdgeCornersShrinkByHalfTheWidthAndZeroWidthRemovesTheEdge) {
  ElementHandle* c = sized_container();
  orv_xaml_container_set_border(c, 0xFF000000, 2);  // no surface: nothing
  EXPECT_TRUE(element_of(c)->children().empty());
  // The mask 0x5 has bits 0 and 2 set, so the first and third corners are round. With an edge 4
  // wide their radius on the edge is 10 - 4 / 2 = 8; the others stay 0.
  orv_xaml_container_set_surface(c, 10, 0x5, 0);
  orv_xaml_container_set_border(c, 0xFFFF0000, 0);  // no edge yet: nothing
  EXPECT_EQ(element_of(c)->children().size(), 1u);
  orv_xaml_container_set_border(c, 0xFFFF0000, 4);
  ASSERT_EQ(element_of(c)->children().size(), 2u);
  Element& edge = *element_of(c)->children()[1];
  EXPECT_EQ(edge.get_string(Prop::name), "orv_edge");
  EXPECT_EQ(edge.get_int(Prop::z_index), 100000);
  EXPECT_EQ(edge.get_corner_radius(Prop::corner_radius), (orv_ui::CornerRadius{8, 0, 8, 0}));
  EXPECT_EQ(edge.get_thickness(Prop::border_thickness), orv_ui::Thickness::uniform(4));
  // A width below zero counts as zero: the edge leaves the children and the stored width goes back
  // to 0.
  orv_xaml_container_set_border(c, 0xFFFF0000, -1);
  EXPECT_EQ(element_of(c)->children().size(), 1u);
  EXPECT_EQ(surface_state_of(element_of(c))->edge_width, 0);
  orv_xaml_destroy_element(c);
}

TEST_F(Containers, ShadowIsCreatedVisibleOnlyThenRestyled) {
  ElementHandle* c = sized_container();
  orv_xaml_container_set_shadow(c, 0x80000000, 10, 0, 4);  // no surface
  EXPECT_TRUE(element_of(c)->children().empty());
  orv_xaml_container_set_surface(c, 12, 15, 1);
  orv_xaml_container_set_shadow(c, 0x00000000, 10, 0, 4);  // invisible: nothing made
  EXPECT_EQ(element_of(c)->children().size(), 1u);
  // A visible colour makes the shadow's host, which is placed before the surface among the
  // children. The blur is passed on one and a half times as large: 10 becomes 15.
  orv_xaml_container_set_shadow(c, 0x80000000, 10, 1, 4);
  ASSERT_EQ(element_of(c)->children().size(), 2u);
  EXPECT_EQ(name_at(c, 0), "orv_shadow");
  EXPECT_EQ(name_at(c, 1), "orv_surface");
  Element& host = *element_of(c)->children()[0];
  // This is a copy, so it has to be fetched again after the restyle below.
  auto shadow = std::get<orv_ui::Shadow>(host.get(Prop::shadow));
  EXPECT_EQ(shadow.blur_radius, 15);
  EXPECT_EQ(shadow.offset_x, 1);
  // Alpha 0 kept the host from being made above, but it does not remove one that exists. A
  // negative blur becomes 0.
  orv_xaml_container_set_shadow(c, 0x00000000, -3, 0, 0);  // restyled, kept
  shadow = std::get<orv_ui::Shadow>(host.get(Prop::shadow));
  EXPECT_EQ(shadow.blur_radius, 0);
  EXPECT_EQ(shadow.color.a, 0);
  EXPECT_EQ(element_of(c)->children().size(), 2u);
  orv_xaml_destroy_element(c);
}

TEST_F(Containers, GradientsNeedStopsAndASurfaceAndConicImagesFollowTheSize) {
  ElementHandle* c = sized_container();
  const double pos[] = {0, 1};
  const uint32_t colors[] = {0xFFFF0000, 0xFF0000FF};
  const double points[] = {0, 0, 1, 1};
  orv_xaml_container_set_linear_gradient(c, points, pos, colors, 2);  // no surface
  EXPECT_TRUE(element_of(c)->children().empty());
  orv_xaml_container_set_surface(c, 0, 15, 0);
  Element& surface = *element_of(c)->children()[0];
  // Green stands here as a witness: the next two calls, one with no stops and one without colours,
  // must leave it in place.
  orv_xaml_container_set_background(c, 0xFF00FF00);
  orv_xaml_container_set_linear_gradient(c, points, pos, colors, 0);
  orv_xaml_container_set_linear_gradient(c, points, pos, nullptr, 2);
  EXPECT_TRUE(std::holds_alternative<orv_ui::SolidBrush>(*surface.get_brush(Prop::background)));
  orv_xaml_container_set_radial_gradient(c, 0.5, 0.5, 0.5, pos, colors, 2);
  auto* radial = std::get_if<orv_ui::RadialGradientBrush>(surface.get_brush(Prop::background).get());
  ASSERT_NE(radial, nullptr);
  EXPECT_EQ(radial->stops.size(), 2u);

  orv_xaml_container_set_conic_gradient(c, 0.5, 0.5, 90, pos, colors, 2);
  auto* image = std::get_if<orv_ui::ImageBrush>(surface.get_brush(Prop::background).get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->image->width, 200);  // at the window's scale of 1
  // The conic fill is an image drawn for one size, so a resize replaces the brush, and it must be
  // fetched again.
  element_of(c)->set(Prop::width, 300.0);
  settle();
  image = std::get_if<orv_ui::ImageBrush>(surface.get_brush(Prop::background).get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->image->width, 300);
  // A solid fill ends the conic gradient for good.
  orv_xaml_container_set_background(c, 0xFF00FF00);
  // Stops still stored would draw the image again at this resize.
  element_of(c)->set(Prop::width, 250.0);
  settle();
  EXPECT_TRUE(std::holds_alternative<orv_ui::SolidBrush>(*surface.get_brush(Prop::background)));
  orv_xaml_destroy_element(c);
}

// Positions that are no number go after the others, as the canvas reads
// them, and positions beyond a float's range hold its nearest end: a
// sweep from red to blue stays one, whatever else is listed.
TEST_F(Containers, ConicStopsWithoutAPlaceLeaveTheSweepAlone) {
  ElementHandle* c = sized_container();
  orv_xaml_container_set_surface(c, 0, 15, 0);
  // NaN is neither less nor greater than a number, so a plain comparison cannot give it a place;
  // the order expected is 0, 1, infinity, NaN. 1e300 is above the largest float and turns into
  // infinity.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double pos[] = {0, nan, 1, 1e300};
  const uint32_t colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00};
  orv_xaml_container_set_conic_gradient(c, 0.5, 0.5, 0, pos, colors, 4);
  const std::vector<GradientStop>& stops = surface_state_of(element_of(c))->conic_stops;
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_EQ(stops[1].color, 0xFF0000FFu);
  EXPECT_EQ(stops[2].position, std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(stops[3].position));
  Element& surface = *element_of(c)->children()[0];
  auto* image = std::get_if<orv_ui::ImageBrush>(surface.get_brush(Prop::background).get());
  ASSERT_NE(image, nullptr);
  const orv_ui::Bitmap& b = *image->image;
  // Below the centre, a quarter of the way round from the start.
  const std::uint8_t* quarter = b.pixel(b.width / 2, b.height - 2);
  // A pixel's bytes run blue, green, red. A quarter of the way from red to blue leaves 255 × 0.75
  // = 191 of red and 255 × 0.25 = 64 of blue. Some green would mean that a misplaced stop had
  // mixed in.
  EXPECT_NEAR(quarter[2], 191, 8) << "red";
  EXPECT_EQ(quarter[1], 0) << "green";
  EXPECT_NEAR(quarter[0], 64, 8) << "blue";
  orv_xaml_destroy_element(c);
}

TEST_F(Containers, AColourChangesGraduallyOnlyFromASolidFill) {
  // Two samples, from 0 to 1, shape the change. The animation holds a bare pointer to them, so the
  // vector has to outlive its use. Its first field is the delay and its second the duration, both
  // in milliseconds.
  const std::vector<double> samples{0, 1};
  const OrvAnim anim{0, 300, 0, 0, int32_t(samples.size()), 0, samples.data()};
  const double pos[] = {0, 1};
  const uint32_t colors[] = {0xFFFF0000, 0xFF0000FF};
  const orv_ui::Color target = orv_ui::Color::argb(0xFF00FF00);

  // A conic image takes the new colour at once and is gone for good.
  ElementHandle* conic = sized_container();
  orv_xaml_container_set_surface(conic, 0, 15, 0);
  orv_xaml_container_set_conic_gradient(conic, 0.5, 0.5, 0, pos, colors, 2);
  Element& conic_surface = *element_of(conic)->children()[0];
  ASSERT_TRUE(std::holds_alternative<orv_ui::ImageBrush>(*conic_surface.get_brush(Prop::background)));
  orv_xaml_container_animate_color(conic, 0xFF00FF00, &anim);
  EXPECT_EQ(solid_of(conic_surface.get_brush(Prop::background)), target);
  // The stops must go with the image, or the next resize would draw it over the new colour.
  EXPECT_TRUE(surface_state_of(element_of(conic))->conic_stops.empty());

  // So does a background rectangle that has no fill yet.
  ElementHandle* bare = sized_container();
  orv_xaml_container_animate_color(bare, 0xFF00FF00, &anim);
  // There is no settle before this check: the colour must be there when the call returns.
  EXPECT_EQ(element_of(bare)->children()[0]->get_color(Prop::fill), target);

  // A solid fill changes over the animation's time.
  ElementHandle* plain = sized_container();
  orv_xaml_container_set_surface(plain, 0, 15, 0);
  orv_xaml_container_set_background(plain, 0xFFFF0000);
  Element& plain_surface = *element_of(plain)->children()[0];
  orv_xaml_container_animate_color(plain, 0xFF00FF00, &anim);
  // At 150 of 300 ms green must not be reached yet. The next wait takes the total to 450 ms, past
  // the end.
  settle(150);
  EXPECT_NE(plain_surface.get_color(Prop::background), target);
  settle(300);
  EXPECT_EQ(plain_surface.get_color(Prop::background), target);
  for (ElementHandle* h : {conic, bare, plain}) orv_xaml_destroy_element(h);
}

TEST_F(Containers, ConicGradientWaitsForAWholePixel) {
  ElementHandle* c = orv_xaml_container_new();
  // Half a pixel is too narrow for an image, so the surface stays without a brush. The stops are
  // kept, since the resize to 20 alone, with no new gradient call, has to produce the image.
  element_of(c)->set(Prop::width, 0.5);
  element_of(c)->set(Prop::height, 100.0);
  orv_xaml_add_child(root, c);
  settle();
  orv_xaml_container_set_surface(c, 0, 15, 0);
  const double pos[] = {0, 1};
  const uint32_t colors[] = {0xFFFF0000, 0xFF0000FF};
  orv_xaml_container_set_conic_gradient(c, 0.5, 0.5, 0, pos, colors, 2);
  Element& surface = *element_of(c)->children()[0];
  EXPECT_EQ(surface.get_brush(Prop::background), nullptr);
  element_of(c)->set(Prop::width, 20.0);
  settle();
  EXPECT_NE(std::get_if<orv_ui::ImageBrush>(surface.get_brush(Prop::background).get()), nullptr);
  orv_xaml_destroy_element(c);
}

TEST_F(Containers, SurfaceClipAndCornerClipFollowTheSize) {
  ElementHandle* c = sized_container();
  // No fill was given, yet setting the corner makes the background rectangle, rounded like the
  // clip: the first child is read below without a check.
  orv_xaml_container_set_corner(c, 6);
  Element* e = element_of(c);
  EXPECT_NE(std::get<orv_ui::GeometryRef>(e->get(Prop::clip_geometry)), nullptr);
  EXPECT_EQ(e->children()[0]->get_double(Prop::radius_x), 6);
  // A surface takes the corner clip away; its own clip needs the clip flag.
  orv_xaml_container_set_surface(c, 8, 3, 0);
  // std::get names the type held, so the property has to hold a geometry reference that is null,
  // not an empty value; another type would throw.
  EXPECT_EQ(std::get<orv_ui::GeometryRef>(e->get(Prop::clip_geometry)), nullptr);
  orv_xaml_container_set_surface(c, 8, 3, 1);
  EXPECT_NE(std::get<orv_ui::GeometryRef>(e->get(Prop::clip_geometry)), nullptr);
  orv_xaml_destroy_element(c);
}

// However often the corner is set, and a surface made in between, one
// handler follows the size: a resize clips the container once.
TEST_F(Containers, ACornerClipFollowsTheSizeThroughOneHandler) {
  ElementHandle* c = sized_container();
  Element* e = element_of(c);
  for (double radius : {6.0, 8.0, 4.0}) orv_xaml_container_set_corner(c, radius);
  orv_xaml_container_set_surface(c, 8, 3, 0);
  for (double radius : {5.0, 7.0}) orv_xaml_container_set_corner(c, radius);
  int clips = 0;
  // Counting begins after the last corner is set, so the count belongs to the resize. Five corner
  // calls came before it; one handler per call would clip more than once.
  e->add_property_callback(Prop::clip_geometry, [&](Element&, Prop) { ++clips; });
  e->set(Prop::width, 300.0);
  settle();
  EXPECT_EQ(clips, 1);
  EXPECT_NE(std::get<orv_ui::GeometryRef>(e->get(Prop::clip_geometry)), nullptr);
  orv_xaml_destroy_element(c);
}

TEST(RoundedRectPath, ClampsTheRadiusAndRoundsOnlyTheChosenCorners) {
  // Radius 50 on 40 x 20 rounds with 10; mask 0 is a plain rectangle.
  orv_ui::GeometryRef g = rounded_rect_path(40, 20, 50, 15);
  ASSERT_EQ(g->figures.size(), 1u);
  // The radius stops at half the shorter side, 20 / 2. The figure begins on the top edge where the
  // top-left corner's curve ends, hence x 10.
  EXPECT_EQ(g->figures[0].start, (orv_ui::Point{10, 0}));
  EXPECT_EQ(rounded_rect_path(40, 20, 50, 0)->figures[0].segments.size(), 4u);
  // Top corners only: two arcs.
  int arcs = 0;
  orv_ui::GeometryRef top = rounded_rect_path(40, 20, 8, 3);
  // A rounded corner is one Bézier segment, so counting those counts the corners. Mask 3 is the
  // two low bits, the top pair.
  for (const auto& s : top->figures[0].segments)
    arcs += std::holds_alternative<orv_ui::BezierSegment>(s);
  EXPECT_EQ(arcs, 2);
}

TEST_F(Containers, CardAndCoverUseFixedColoursUnderAThemeOverride) {
  ElementHandle* card = sized_container();
  orv_xaml_container_set_card(card, 8);
  // The second call for the card recolours this same rectangle, so the reference stays good across
  // it.
  Element& rect = *element_of(card)->children()[0];
  EXPECT_EQ(rect.get_color(Prop::fill), orv_ui::Color::argb(0xB3FFFFFF));  // the light theme's card
  EXPECT_EQ(rect.get_double(Prop::radius_x), 8);
  orv_xaml_set_appearance(2);
  orv_xaml_container_set_card(card, 8);
  EXPECT_EQ(solid_of(rect.get_brush(Prop::fill)), orv_ui::Color::argb(0x14808080));
  ElementHandle* cover = sized_container();
  // A cover's fill depends on the override in force when it is given: mode 2 gives the dark
  // 202020, and after the switch to 1 a new call gives the light F3F3F3.
  orv_xaml_cover_page(cover);
  EXPECT_EQ(solid_of(element_of(cover)->children()[0]->get_brush(Prop::fill)), orv_ui::Color::argb(0xFF202020));
  orv_xaml_set_appearance(1);
  orv_xaml_cover_page(cover);
  EXPECT_EQ(solid_of(element_of(cover)->children()[0]->get_brush(Prop::fill)), orv_ui::Color::argb(0xFFF3F3F3));
  orv_xaml_destroy_element(card);
  orv_xaml_destroy_element(cover);
}

// A card takes the look of each theme applied after it, without a new call;
// a card given a colour of its own keeps the colour.
TEST_F(Containers, ACardFollowsThemeChangesUntilItIsGivenAnotherFill) {
  ElementHandle* card = sized_container();
  ElementHandle* coloured = sized_container();
  orv_xaml_container_set_card(card, 8);
  orv_xaml_container_set_card(coloured, 8);
  // A colour given after the card must also stop the container from following themes, not just
  // repaint it.
  orv_xaml_container_set_background(coloured, 0xFF0000FF);
  Element& rect = *element_of(card)->children()[0];
  const struct {
    uint32_t mode;
    uint32_t card;  // the card's fill afterwards
  } steps[] = {{2, 0x14808080}, {1, 0x14808080}, {0, 0xB3FFFFFF}, {2, 0x14808080}, {0, 0xB3FFFFFF}};
  // Both overrides give the same translucent grey, and 0 ends the override and brings back the
  // light card. The steps go back and forth because a card that followed just the first change
  // would pass a shorter list.
  for (const auto& step : steps) {
    orv_xaml_set_appearance(step.mode);
    EXPECT_EQ(rect.get_color(Prop::fill), orv_ui::Color::argb(step.card)) << "mode " << step.mode;
    EXPECT_EQ(element_of(coloured)->children()[0]->get_color(Prop::fill), orv_ui::Color::argb(0xFF0000FF));
  }
  orv_xaml_destroy_element(card);
  orv_xaml_destroy_element(coloured);
  orv_xaml_set_appearance(2);  // no card is left to follow
}

TEST_F(Containers, AFreedFillLeavesNoBackgroundButKeepsTheShape) {
  const double pos[] = {0, 1};
  const uint32_t colors[] = {0xFFFF0000, 0xFF0000FF};
  const double points[] = {0, 0, 1, 1};
  // The surface is clipped and gets an edge so that the checks below can tell whether freeing the
  // fill harms the shape.
  auto with_surface = [](ElementHandle* h) {
    orv_xaml_container_set_surface(h, 6, 15, 1);
    orv_xaml_container_set_border(h, 0xFF000000, 2);
  };
  struct Case {
    const char* given;
    std::function<void(ElementHandle*)> give;
  };
  const Case cases[] = {
      {"colour", [](ElementHandle* h) { orv_xaml_container_set_background(h, 0xFFFF0000); }},
      {"card", [](ElementHandle* h) { orv_xaml_container_set_card(h, 8); }},
      {"page", [](ElementHandle* h) { orv_xaml_cover_page(h); }},
      {"surface colour", [&](ElementHandle* h) {
         with_surface(h);
         orv_xaml_container_set_background(h, 0xFFFF0000);
       }},
      {"linear gradient", [&](ElementHandle* h) {
         with_surface(h);
         orv_xaml_container_set_linear_gradient(h, points, pos, colors, 2);
       }},
      {"conic gradient", [&](ElementHandle* h) {
         with_surface(h);
         orv_xaml_container_set_conic_gradient(h, 0.5, 0.5, 0, pos, colors, 2);
       }},
  };
  for (const Case& c : cases) {
    ElementHandle* h = sized_container();
    c.give(h);
    orv_xaml_free_fill(h);
    Element* e = element_of(h);
    e->set(Prop::width, 240.0);  // a conic image would be drawn again for a new size
    settle();
    // In the surface cases the fill went to the surface, so there is no rectangle to find either.
    EXPECT_EQ(bg_rect_of(*e), nullptr) << c.given;
    // The first three cases have no surface, so the checks on its shape are skipped for them.
    if (SurfaceState* s = surface_state_of(e)) {
      EXPECT_EQ(s->surface->get_brush(Prop::background), nullptr) << c.given;
      ASSERT_NE(s->edge, nullptr) << c.given;
      EXPECT_EQ(s->edge->parent(), e) << c.given;
      EXPECT_NE(std::get<orv_ui::GeometryRef>(e->get(Prop::clip_geometry)), nullptr) << c.given;
    }
    orv_xaml_destroy_element(h);
  }
  ElementHandle* label = keep(orv_xaml_label_new("Not a container", 0));
  // An element that is no container, and a null handle, must be accepted without effect.
  orv_xaml_free_fill(label);
  orv_xaml_free_fill(nullptr);
  EXPECT_TRUE(element_of(label)->children().empty());
}

// A cover shown with a colour, then again without one, takes the page
// background, even while the colour was still changing.
TEST_F(Containers, AFillGivenAfterAFreedOneIsTheOnlyOne) {
  orv_xaml_set_appearance(1);
  const std::vector<double> samples{0, 1};
  const OrvAnim anim{0, 300, 0, 0, int32_t(samples.size()), 0, samples.data()};
  for (bool surface : {false, true}) {
    ElementHandle* cover = container_turning_green(surface, &anim);
    // The fill is freed 100 ms into a change of 300 ms. Waiting 500 ms goes past the end, so a
    // change that was not stopped would have painted its green over the page background.
    orv_xaml_free_fill(cover);
    orv_xaml_cover_page(cover);
    settle(500);
    Element* e = element_of(cover);
    // The page background goes to a rectangle even when the container has a surface, unlike a
    // colour, which goes to the surface. The surface itself stays without a brush.
    Element* rect = bg_rect_of(*e);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(solid_of(rect->get_brush(Prop::fill)), orv_ui::Color::argb(0xFFF3F3F3)) << surface;
    if (surface) {
      EXPECT_EQ(surface_state_of(e)->surface->get_brush(Prop::background), nullptr);
    }
    e->set(Prop::height, 300.0);
    settle();
    EXPECT_EQ(rect->actual_size(), (orv_ui::Size{200, 300})) << surface;  // the new rectangle follows the size
    orv_xaml_destroy_element(cover);
  }
}

// A fill given while a colour still changes (gradually, or as a jump due
// after a delay) is the one that stays.
TEST_F(Containers, AFillGivenOutrightEndsAColourStillAnimating) {
  orv_xaml_set_appearance(1);
  const std::vector<double> samples{0, 1};
  const OrvAnim gradual{0, 300, 0, 0, int32_t(samples.size()), 0, samples.data()};
  // No duration and no samples: the colour jumps when the 200 ms are over. The helper uses up 100
  // of them, so the jump is due 100 ms after the new fill, well inside the 500 ms wait.
  const OrvAnim delayed_jump{200, 0, 0, 0, 0, 0, nullptr};
  const double pos[] = {0, 1};
  const uint32_t colors[] = {0xFFFF0000, 0xFF0000FF};
  const double points[] = {0, 0, 1, 1};
  const orv_ui::Color blue = orv_ui::Color::argb(0xFF0000FF);
  // Both helpers dereference what they look up, so the container must already have the rectangle
  // or the surface in question.
  auto rect_fill = [](ElementHandle* h) { return bg_rect_of(*element_of(h))->get_brush(Prop::fill); };
  auto surface_fill = [](ElementHandle* h) {
    return surface_state_of(element_of(h))->surface->get_brush(Prop::background);
  };
  struct Case {
    const char* given;
    bool surface;
    std::function<void(ElementHandle*)> give;
    std::function<bool(ElementHandle*)> shown;
  };
  const Case cases[] = {
      {"colour", false, [](ElementHandle* h) { orv_xaml_container_set_background(h, 0xFF0000FF); },
       [&](ElementHandle* h) { return solid_of(rect_fill(h)) == blue; }},
      {"surface colour", true, [](ElementHandle* h) { orv_xaml_container_set_background(h, 0xFF0000FF); },
       [&](ElementHandle* h) { return solid_of(surface_fill(h)) == blue; }},
      {"page", false, [](ElementHandle* h) { orv_xaml_cover_page(h); },
       [&](ElementHandle* h) { return solid_of(rect_fill(h)) == orv_ui::Color::argb(0xFFF3F3F3); }},
      {"card", false, [](ElementHandle* h) { orv_xaml_container_set_card(h, 8); },
       [&](ElementHandle* h) { return solid_of(rect_fill(h)) == orv_ui::Color::argb(0x14808080); }},
      {"linear gradient", true,
       [&](ElementHandle* h) { orv_xaml_container_set_linear_gradient(h, points, pos, colors, 2); },
       [&](ElementHandle* h) { return std::holds_alternative<orv_ui::LinearGradientBrush>(*surface_fill(h)); }},
      {"conic gradient", true,
       [&](ElementHandle* h) { orv_xaml_container_set_conic_gradient(h, 0.5, 0.5, 0, pos, colors, 2); },
       [&](ElementHandle* h) { return std::holds_alternative<orv_ui::ImageBrush>(*surface_fill(h)); }},
  };
  for (const OrvAnim* timing : {&gradual, &delayed_jump}) {
    for (const Case& c : cases) {
      ElementHandle* h = container_turning_green(c.surface, timing);
      c.give(h);
      settle(500);
      EXPECT_TRUE(c.shown(h)) << c.given << (timing == &gradual ? ", gradually" : ", after a delay");
      orv_xaml_destroy_element(h);
    }
  }
  // A colour set outright is where the next change starts from.
  for (bool surface : {false, true}) {
    ElementHandle* h = container_turning_green(surface, &gradual);
    orv_xaml_container_set_background(h, 0xFF0000FF);
    // The change must start from blue, not from the mix of red and green shown a moment before.
    // From blue to white the blue stays at 255 while red and green rise together, which is what
    // the checks halfway look for.
    orv_xaml_container_animate_color(h, 0xFFFFFFFF, &gradual);
    auto shown = [&] { return solid_of(surface ? surface_fill(h) : rect_fill(h)); };
    settle(150);
    const orv_ui::Color halfway = shown();
    EXPECT_EQ(int(halfway.b), 255) << surface;
    EXPECT_EQ(int(halfway.r), int(halfway.g)) << surface;
    EXPECT_GT(int(halfway.r), 0) << surface;
    EXPECT_LT(int(halfway.r), 255) << surface;
    settle(500);
    EXPECT_EQ(shown(), orv_ui::Color::argb(0xFFFFFFFF)) << surface;
    orv_xaml_destroy_element(h);
  }
}

// A surface made while the background rectangle's colour changes takes
// the rectangle's place, and the change ends with the rectangle: no frame
// keeps coming for it, the surface shows no colour until the next fill,
// and that fill stays.
TEST_F(Containers, ASurfaceMadeMidChangeEndsTheChange) {
  const std::vector<double> samples{0, 1};
  const OrvAnim gradual{0, 300, 0, 0, int32_t(samples.size()), 0, samples.data()};
  // A change that repeats without end would go on asking for frames, so here waiting alone cannot
  // explain a quiet loop; the change has to be stopped.
  const OrvAnim endless{0, 300, 0xFFFFFFFFu, 1, int32_t(samples.size()), 0, samples.data()};
  const OrvAnim delayed_jump{200, 0, 0, 0, 0, 0, nullptr};
  const std::pair<const char*, const OrvAnim*> timings[] = {
      {"gradually", &gradual}, {"for ever", &endless}, {"after a delay", &delayed_jump}};
  for (const auto& [what, timing] : timings) {
    ElementHandle* h = container_turning_green(false, timing);
    orv_xaml_container_set_surface(h, 4, 15, 0);
    Element* surface = surface_state_of(element_of(h))->surface.get();
    settle(500);
    EXPECT_FALSE(loop().wants_frames()) << what;
    EXPECT_EQ(surface->get_brush(Prop::background), nullptr) << what;
    // The surface has no solid fill to start from, so the colour is taken at once; that is why
    // even the endless timing shows plain blue after the wait.
    orv_xaml_container_animate_color(h, 0xFF0000FF, timing);
    settle(500);
    EXPECT_EQ(solid_of(surface->get_brush(Prop::background)), orv_ui::Color::argb(0xFF0000FF)) << what;
    EXPECT_EQ(bg_rect_of(*element_of(h)), nullptr) << what;
    orv_xaml_destroy_element(h);
  }
}

// Covers show in the window's layer above the content, which lies below the
// menu bar: there a cover takes the presses meant for the bar, as modal
// content must.
TEST_F(Containers, ACoverInTheWindowsOverlayLayerLiesAboveTheMenuBar) {
  // One menu with one item gives the window a bar across its top.
  orv_xaml_set_app_menu(main, "S\t0\t-1\t0\t0\t1\tFile\t\t\n"
                              "A\t9\t-1\t78\t1\t1\tNew\t\t\n"
                              "E\t0\t-1\t0\t0\t1\t\t\t\n");
  ElementHandle* overlay = orv_xaml_window_content(main);
  for (ElementHandle* layer : {root, overlay}) {
    ElementHandle* cover = orv_xaml_container_new();
    orv_xaml_cover_page(cover);
    // The page rectangle does not take presses, so the cover itself has to be made hit-testable.
    orv_xaml_hit_testable(cover);
    orv_xaml_reparent(layer, cover);
    orv_xaml_set_geometry(cover, 0, 0, 1040, 860);
    settle();
    // The point (10, 5) is inside the bar. The front of the list is the topmost element: it is the
    // cover in the overlay layer and something else under root.
    const std::vector<Element*> hit = orv_ui::elements_at(window(), {10, 5});
    ASSERT_FALSE(hit.empty());
    EXPECT_EQ(hit.front() == element_of(cover), layer == overlay);
    orv_xaml_set_visible(cover, 0);
    orv_xaml_destroy_element(cover);
  }
  orv_xaml_destroy_element(overlay);
}

// These live outside the test because the callback is a plain function pointer: a lambda that
// captures cannot become one.
int escapes = 0;
uint64_t escape_ctx = 0;

TEST_F(Containers, EscapeInsideACoverCallsItsCallbackOnceAndIsHandled) {
  escapes = 0;
  escape_ctx = 0;
  ElementHandle* cover = sized_container();
  // Focus goes to a button inside the cover, so the key starts below the cover and passes it on
  // the way to the root.
  ElementHandle* field = add(Kind::button, cover, 0, 0, 50, 20);
  orv_xaml_cover_escape(cover, 42, [](uint64_t ctx) {
    ++escapes;
    escape_ctx = ctx;
  });
  bool reached_root = false;
  element_of(root)->add_handler(orv_ui::Event::key_down, [&](Element&, orv_ui::EventArgs& a) {
    // Stays false if the key arrives at the root already handled, or not at all.
    reached_root = !a.handled;
  }, true);
  orv_xaml_control_focus(field, 1);
  orv_ui::test_control::inject_key(window(), 27, true);
  settle();
  EXPECT_EQ(escapes, 1);
  EXPECT_EQ(escape_ctx, 42u);
  // Checked before the Shift press, which is not the accelerator and may reach the root unhandled.
  EXPECT_FALSE(reached_root);
  orv_ui::test_control::inject_key(window(), 27, true, orv_ui::kModShift);
  settle();
  EXPECT_EQ(escapes, 1);
  orv_xaml_destroy_element(field);
  orv_xaml_destroy_element(cover);
}

// The accelerator is the window's: Escape dismisses a shown cover while focus
// is on the page behind it or nowhere, but not while the cover is hidden, and
// it calls only the cover shown last.
TEST_F(Containers, EscapeOutsideAShownCoverCallsTheTopmostCoversCallback) {
  ElementHandle* page_button = add(Kind::button, root, 0, 150, 50, 20);
  ElementHandle* lower = sized_container();
  ElementHandle* upper = sized_container();
  // Static storage lets the lambda use it without a capture, as a plain function pointer needs. It
  // lives on after the test, so it is cleared at the start.
  static std::vector<uint64_t> calls;
  calls.clear();
  auto record = [](uint64_t ctx) { calls.push_back(ctx); };
  orv_xaml_cover_escape(lower, 1, record);
  orv_xaml_cover_escape(upper, 2, record);
  auto escape = [&] {
    orv_ui::test_control::inject_key(window(), 27, true);
    orv_ui::test_control::inject_key(window(), 27, false);
    settle();
  };
  orv_xaml_control_focus(page_button, 1);
  escape();
  // The list grows by one entry for a press that is answered: 2 for the upper cover, then 1 twice
  // once that is hidden, with focus on the page button and then nowhere. The last press adds
  // nothing because no shown cover is left.
  EXPECT_EQ(calls, (std::vector<uint64_t>{2}));
  orv_xaml_set_visible(upper, 0);
  escape();
  EXPECT_EQ(calls, (std::vector<uint64_t>{2, 1}));
  orv_xaml_control_focus(page_button, 0);
  escape();
  EXPECT_EQ(calls, (std::vector<uint64_t>{2, 1, 1}));
  orv_xaml_set_visible(lower, 0);
  escape();
  EXPECT_EQ(calls, (std::vector<uint64_t>{2, 1, 1}));
  for (ElementHandle* h : {page_button, lower, upper}) orv_xaml_destroy_element(h);
}

// A modal cover without an Escape of its own (a half-height one) shown over
// a sheet keeps the sheet's Escape from the window: the key the user pressed
// over the upper cover dismisses nothing under it, wherever the focus is.
// Once the upper cover hides, the sheet's Escape is the window's again.
TEST_F(Containers, EscapeUnderAModalCoverWithoutOneDismissesNothingBelow) {
  static std::vector<uint64_t> calls;
  calls.clear();
  ElementHandle* page_button = add(Kind::button, root, 0, 150, 50, 20);
  ElementHandle* sheet = sized_container();
  orv_xaml_set_modal(sheet, 1);
  orv_xaml_cover_escape(sheet, 1, [](uint64_t ctx) { calls.push_back(ctx); });
  ElementHandle* half = sized_container();
  ElementHandle* half_button = add(Kind::button, half, 0, 0, 50, 20);
  // Being modal is what makes this cover hold the key back; it registers no callback of its own.
  orv_xaml_set_modal(half, 1);
  settle();
  auto escape = [&] {
    orv_ui::test_control::inject_key(window(), 27, true);
    orv_ui::test_control::inject_key(window(), 27, false);
    settle();
  };
  for (const bool focused_in_half : {true, false}) {
    SCOPED_TRACE(focused_in_half ? "focus in the upper cover" : "focus nowhere");
    // The second round takes away the focus that the first one gave the button, so the order of
    // the rounds matters.
    if (focused_in_half) orv_xaml_control_focus(half_button, 1);
    else orv_xaml_control_focus(half_button, 0);
    escape();
    EXPECT_TRUE(calls.empty());
  }
  orv_xaml_set_visible(half, 0);
  settle();
  escape();
  // One entry proves both that the sheet answers again and that the earlier presses were not saved
  // up for it.
  EXPECT_EQ(calls, (std::vector<uint64_t>{1}));
  for (ElementHandle* h : {half_button, half, sheet, page_button}) orv_xaml_destroy_element(h);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
