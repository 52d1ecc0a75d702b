/*
 * Checks how container styles, fills and opacity reach the backend, both at build time and
 * afterwards. The radius and clip rules are tested as a plain function of style and size, and the
 * size hook is called directly on its shared cells. The remaining tests build pieces in a harness:
 * the props show what a node was built with, and the recorded updates show what was sent later. A
 * relative radius needs a layout pass before it has a size to work from, while a computed style or
 * paint is sent when its signal is written.
 */
#include "orv/pieces/decorators/surface_decorators.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv/core/layout/size_hooks.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::decorators {
namespace {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
using leaves::LabelPiece;
using orv_reactive::Signal;
using orv_spec::ColorRef;
using orv_spec::Rgba;
using sources::NumberSource;
using testing::on_fresh_thread;
using testing::PieceHarness;

ContainerStyle relative(double fraction) {
  ContainerStyle style;
  style.radius = tree::ContainerRadius::relative(fraction);
  return style;
}

// Updates that carry another change, such as a cleared paint, are skipped. The radius a node is
// built with is in its props and not here, and the list grows over the test, so expectations name
// the whole history.
std::vector<double> sent_radii(const PieceHarness& h, NodeId node) {
  std::vector<double> out;
  for (const auto& update : h.updates_of<tree::ContainerUpdate>(node))
    if (auto* style = std::get_if<tree::ContainerUpdate::Style>(&update.change))
      out.push_back(style->props.corner_radius);
  return out;
}

TEST(SurfaceDecorators, ContainerStyleFollowsTheRadiusRules) {
  struct Case {
    ContainerStyle style;
    double width, height;
    bool clip;
    double radius;
    std::uint8_t clipped;
  };
  ContainerStyle absolute_8;
  absolute_8.radius = tree::ContainerRadius::fixed(8);
  ContainerStyle negative;
  negative.radius = tree::ContainerRadius::fixed(-3);
  // Copied from the plain radius of 8, so that the shadow is the one difference between the two.
  ContainerStyle shadowed = absolute_8;
  shadowed.shadow = tree::ContainerShadow{ColorRef(Rgba{0, 0, 0, 1}), 0, 2, 4};
  // A relative radius is a fraction of half the shorter side and stops at that half: for 200 by 80
  // the half is 40, so 0.5 gives 20 and 2.0 gives 40. A negative radius becomes 0 and does not
  // clip. A positive radius clips without being asked, except under a shadow, where the clip has
  // to be requested.
  const Case cases[] = {
      {relative(0.5), 200, 80, false, 20, 1}, {relative(0.5), 80, 200, false, 20, 1},
      {relative(2.0), 200, 80, false, 40, 1}, {negative, 100, 100, false, 0, 0},
      {absolute_8, 100, 100, false, 8, 1},    {shadowed, 100, 100, false, 8, 0},
      {shadowed, 100, 100, true, 8, 1},
  };
  for (const Case& c : cases) {
    const ContainerProps props = container_style_for(c.style, c.width, c.height, c.clip);
    EXPECT_EQ(props.corner_radius, c.radius);
    EXPECT_EQ(props.clip, c.clipped);
    EXPECT_EQ(props.surface_kind, 255);
  }
}

TEST(SurfaceDecorators, ARelativeRadiusFollowsTheLaidOutSizeBeyondAQuarterUnit) {
  on_fresh_thread([] {
    PieceHarness h;
    auto width = Signal<double>::create(200);
    const NodeId aligned =
        dress(dress(LabelPiece("x"))
                  .size(NumberSource::computed([width] { return width.get(); }), 80.0)
                  .background(relative(0.5), false))
            .align(alignment::TopLeading)
            .build(h.root_ctx());
    // The alignment adds a node of its own on the outside, so the background is its first child.
    const NodeId background = h.children(aligned)[0];
    EXPECT_EQ(h.props_of<ContainerProps>(background).corner_radius, 0) << "built at 0 by 0";
    shell::tree_layout_now();
    // The pass gives the background 200 by 80, and half of the 40 that is half its height is 20.
    EXPECT_EQ(sent_radii(h, background), std::vector<double>{20});
    PieceHarness::write(width, 200.2);
    shell::tree_layout_if_dirty();
    EXPECT_EQ(sent_radii(h, background).size(), 1u) << "a move of 0.2 sends nothing";
    PieceHarness::write(width, 200.5);
    shell::tree_layout_if_dirty();
    // The height of 80 is still the shorter side, so the radius is 20 again. The second update
    // comes from the move in size, not from a new radius.
    EXPECT_EQ(sent_radii(h, background), (std::vector<double>{20, 20})) << "0.3 beyond the last";
  });
}

TEST(SurfaceDecorators, TheSizeHookAnswersMovesBeyondAQuarterUnitAndNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double last_width, last_height;  // what the hook last acted on
    double width, height;
    bool answers;
  };
  // The slack is taken per side and includes its end: 0.25 on both sides is no move, while 0.3 up
  // or 0.3 down on one side is. NaN counts as a move even when the last size was NaN too, which a
  // plain greater-than test on the difference would miss.
  const Case cases[] = {
      {0, 40, 0.25, 40.25, false}, {0, 40, 0.3, 40, true}, {0, 40, 0, 39.7, true},
      {0, 40, nan, 40, true},      {0, 40, 0, nan, true},  {nan, 40, nan, 40, true},
  };
  for (const Case& c : cases) {
    // The hook writes the size it acts on into these cells, so they are made anew for each case
    // and read back below.
    auto cells = std::make_shared<BackgroundCells>();
    cells->style = relative(0.5);
    cells->width = c.last_width;
    cells->height = c.last_height;
    const auto answer = (*background_size_hook(cells))(c.width, c.height);
    EXPECT_EQ(answer.has_value(), c.answers) << c.last_width << " by " << c.last_height << " to "
                                             << c.width << " by " << c.height;
    // A move is recorded; a size within the slack keeps the last one.
    const auto same = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; };
    // NaN does not compare equal to itself, so the recorded size is checked with a helper that
    // treats two NaNs as the same.
    EXPECT_TRUE(same(cells->width, c.answers ? c.width : c.last_width));
    EXPECT_TRUE(same(cells->height, c.answers ? c.height : c.last_height));
  }
}

TEST(SurfaceDecorators, AFixedAbsoluteBackgroundHasNoHookAndAComputedOneSendsOnChange) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId fixed = dress(LabelPiece("a")).corner_radius(6).build(h.root_ctx());
    // A fixed radius does not depend on the size, so there is nothing for a hook to recompute.
    EXPECT_EQ(orv_core::layout::size_hook_of(fixed), std::nullopt);
    EXPECT_EQ(h.props_of<ContainerProps>(fixed).corner_radius, 6);
    EXPECT_EQ(h.props_of<ContainerProps>(fixed).clip, 1);
    const NodeId plain = dress(LabelPiece("p")).background(8).build(h.root_ctx());
    EXPECT_EQ(h.kind(plain), "orv.container");
    EXPECT_EQ(orv_core::layout::size_hook_of(plain), std::nullopt);
    EXPECT_EQ(h.props_of<ContainerProps>(plain).corner_radius, 8);
    EXPECT_EQ(h.props_of<ContainerProps>(plain).clip, 1) << "the plain background clips";

    auto radius = Signal<double>::create(4);
    // The build runs in a scope of its own so that the test can end the reactive work while the
    // node still stands.
    const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
    const NodeId computed = orv_reactive::with_scope(scope, [&] {
      return dress(LabelPiece("b"))
          .background(StyleSource::computed([radius] {
                        ContainerStyle style;
                        style.radius = tree::ContainerRadius::fixed(radius.get());
                        return style;
                      }),
                      false)
          .build(h.root_ctx());
    });
    // The hook is there although the current radius is absolute: a computed style can turn
    // relative with a later value.
    EXPECT_TRUE(orv_core::layout::size_hook_of(computed).has_value());
    PieceHarness::write(radius, 4.0);
    EXPECT_TRUE(sent_radii(h, computed).empty()) << "an equal style sends nothing";
    PieceHarness::write(radius, 9.0);
    EXPECT_EQ(sent_radii(h, computed), std::vector<double>{9});
    scope.dispose();
    EXPECT_EQ(orv_core::layout::size_hook_of(computed), std::nullopt) << "gone with its scope";
  });
}

TEST(SurfaceDecorators, AFillSendsOnlyThePaintAndOpacityPassesAsGiven) {
  on_fresh_thread([] {
    PieceHarness h;
    auto red = Signal<bool>::create(true);
    const NodeId filled =
        dress(LabelPiece("x"))
            .fill(PaintSource::computed([red]() -> std::optional<orv_spec::Paint> {
              if (red.get()) return orv_spec::Paint(Rgba{1, 0, 0, 1});
              return std::nullopt;
            }))
            .build(h.root_ctx());
    EXPECT_TRUE(h.props_of<ContainerProps>(filled).paint.has_value());
    PieceHarness::write(red, true);
    EXPECT_TRUE(h.updates_of<tree::ContainerUpdate>(filled).empty());
    PieceHarness::write(red, false);
    // Asserted rather than expected, because the next check indexes the first update.
    ASSERT_EQ(h.updates_of<tree::ContainerUpdate>(filled).size(), 1u);
    EXPECT_TRUE(std::holds_alternative<tree::ContainerUpdate::Clear>(
        h.updates_of<tree::ContainerUpdate>(filled)[0].change));

    // Counted first because the recorded calls cover the whole harness, including the builds
    // above.
    const std::size_t before = h.backend->calls_of("set_opacity").size();
    // An opacity above 1 is passed on without being clamped.
    dress(LabelPiece("y")).opacity(1.5).build(h.root_ctx());
    const auto calls = h.backend->calls_of("set_opacity");
    ASSERT_EQ(calls.size(), before + 1) << "a fixed opacity is applied once";
    EXPECT_NE(calls.back().find("1.5"), std::string::npos) << calls.back();
  });
}

}  // namespace
}  // namespace orv_pieces::decorators
