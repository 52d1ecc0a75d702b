/*
 * Checks step and interpolate from two sides: whole expressions evaluated to text through
 * eval_text, and direct calls to the functions beneath them, such as interpolation_factor,
 * interpolate_color and find_stop_index. Expected numbers are exact where the arithmetic allows it
 * and carry a tolerance where curves or color conversions round. Hues are compared through hue_of,
 * which goes by way of Lab.
 */
#include "orv/piece_map/expression/ramp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "expr_support.hpp"

namespace {

using namespace orv_piece_map::expression;
using namespace orv_piece_map::expression::testing;

// Hue in degrees from 0 up to 360. The factor is 180/pi, and atan2 gives -180 to 180, so negative
// angles are raised by a turn: blue's -58.63 becomes 301.37.
double hue_of(const Color& c) {
  const Lab lab = rgb_to_lab(c);
  double h = std::atan2(lab.b, lab.a) * 57.29577951308232;
  return h < 0 ? h + 360 : h;
}

TEST(RampTest, StepPicksTheIntervalsOutput) {
  const std::string_view step = R"(["step", ["get", "x"], "a", 10, "b", 20, "c"])";
  // A stop belongs to the interval it opens: 10 already gives "b". Inputs below the first stop
  // give the first output, and those past the last stop give the last.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"x": 5})", "\"a\""},   {R"({"x": 10})", "\"b\""},  {R"({"x": 15})", "\"b\""},
      {R"({"x": 20})", "\"c\""},  {R"({"x": 100})", "\"c\""},
  };
  for (const auto& [properties, result] : cases) EXPECT_EQ(eval_text(step, {.properties = properties}), result);
  EXPECT_EQ(eval_text(R"(["step", ["to-number", ["get", "x"]], 0, 1, 1])", {.properties = R"({"x": "a"})"}),
            "error: expression[1]: Could not convert \"a\" to number.");
  // 0/0 is NaN, which falls in no interval, so the step reports an error instead of choosing an
  // output.
  EXPECT_EQ(eval_text(R"(["step", ["/", ["get", "x"], 0], 0, 1, 1])", {.properties = R"({"x": 0})"}),
            "error: expression: Input is not a number.");
  // With one stop the input is never evaluated.
  EXPECT_EQ(eval_text(R"(["interpolate", ["linear"], ["number", ["get", "x"]], 0, 7])", {.properties = R"({"x": "a"})"}),
            "7");
}

TEST(RampTest, InterpolationCurves) {
  // Inputs outside the stops take the nearest end's output, as zoom -1 gives 0. With base 2 the
  // factor at zoom 5 is (2^5 - 1) / (2^10 - 1) = 31/1023, which over outputs 0 to 1023 gives 31.
  // The rows wrapped in round hide the last digits of floating-point error.
  const struct {
    std::string_view expression;
    double zoom;
    std::string_view result;
  } cases[] = {
      {R"(["interpolate", ["linear"], ["zoom"], 0, 0, 10, 100])", 5, "50"},
      {R"(["interpolate", ["linear"], ["zoom"], 0, 0, 10, 100])", -1, "0"},
      {R"(["interpolate", ["linear"], ["zoom"], 0, 0, 10, 100])", 10, "100"},
      {R"(["interpolate", ["exponential", 2], ["zoom"], 0, 0, 10, 1023])", 5, "31"},
      {R"(["interpolate", ["exponential", 1], ["zoom"], 0, 0, 10, 100])", 5, "50"},
      // A base whose power over the stops rounds to 1 is a straight line; one
      // whose powers overflow still gives the curve's ratio, not NaN.
      {R"(["round", ["interpolate", ["exponential", 1.0000000000000002], ["zoom"], 0, 0, 1e-20, 100]])", 5e-21, "50"},
      {R"(["interpolate", ["exponential", 1e300], ["zoom"], 0, 0, 10, 100])", 5, "0"},
      {R"(["round", ["interpolate", ["exponential", 1e300], ["zoom"], 0, 0, 10, 100]])", 10 - 1e-12, "100"},
      {R"(["round", ["interpolate", ["cubic-bezier", 0, 0, 1, 1], ["zoom"], 0, 0, 10, 100000]])", 2.5, "25000"},
      {R"(["interpolate", ["linear"], ["zoom"], 0, ["literal", [0, 0]], 10, ["literal", [10, 20]]])", 5, "[5,10]"},
      {R"j(["interpolate", ["linear"], ["zoom"], 0, ["to-color", "black"], 10, "rgba(255,255,255,0)"])j", 5,
       "\"rgba(128,128,128,0.5)\""},
  };
  for (const auto& c : cases) EXPECT_EQ(eval_text(c.expression, {.zoom = c.zoom}), c.result) << c.expression;
  const Interpolation bezier = CubicBezierInterpolation{0.42, 0, 1, 1};
  EXPECT_NEAR(interpolation_factor(bezier, 0.5, 0, 1), 0.315357, 1e-6);
  // Flat at its start, x = s^3: Newton's steps overshoot and the search
  // halves its way to s = 0.1 instead.
  const Interpolation flat_start = CubicBezierInterpolation{0, 0, 0, 1};
  // With these control points y = 3s^2(1 - s) + s^3, so s = 0.1 gives 0.027 + 0.001 = 0.028.
  EXPECT_NEAR(interpolation_factor(flat_start, 0.001, 0, 1), 0.028, 1e-4);
}

TEST(RampTest, UnblendableOutputsGiveTheLowerValue) {
  EvaluationContext ctx;
  ctx.zoom = 5;
  const auto lit = [](ExprValue v) {
    ExprType type = v.type_of();  // read before the value moves into the argument
    return make_literal(std::move(type), "", std::move(v));
  };
  // The node is assembled by hand, without the parser, so that outputs of unrelated kinds can meet
  // in one interpolation. Zoom 5 lies halfway between the stops 0 and 10.
  node::Interpolate n;
  n.stops = {0, 10};
  n.input = std::make_shared<const Expr>(Expr{ExprType::Kind::Number, node::Compound{{}, op::Zoom}, ""});
  // Replaces both outputs, then evaluates a copy of n, so the node can be reused by the next call.
  // The result is dereferenced at once: these cases must give a value, not an error.
  const auto run = [&](ExprValue lower, ExprValue upper) {
    n.outputs = {lit(std::move(lower)), lit(std::move(upper))};
    return *evaluate(Expr{ExprType(), n, ""}, ctx);
  };
  EXPECT_EQ(run(ExprValue::Array{1.0}, 2.0), ExprValue(ExprValue::Array{1.0}));
  EXPECT_EQ(run(2.0, "x"), ExprValue(2.0));
  // Arrays of different lengths blend as far as both go.
  EXPECT_EQ(run(ExprValue::Array{0.0, 0.0, 0.0}, ExprValue::Array{10.0, 20.0}), ExprValue(ExprValue::Array{5.0, 10.0}));
}

TEST(RampTest, LabHuesAndHclTakesTheShortWay) {
  EXPECT_NEAR(hue_of({1, 0, 0, 1}), 40.85, 0.01);
  EXPECT_NEAR(hue_of({0, 0, 1, 1}), 301.37, 0.01);
  EXPECT_NEAR(hue_of({0, 1, 0, 1}), 134.39, 0.01);
  // Halfway from red to blue the short way passes through magenta, not green.
  const Color mid = interpolate_color({1, 0, 0, 1}, {0, 0, 1, 1}, 0.5, ColorSpace::Hcl);
  const double h = hue_of(mid);
  // From 301.37 up through 360 to 40.85 is about 99.5 degrees, against 260.5 the other way. The
  // midpoint lies near 351, and the check accepts either side of the wrap at 360.
  EXPECT_TRUE(h > 301.37 || h < 40.85) << h;
  EXPECT_GT(mid.r, mid.g);
  EXPECT_GT(mid.b, mid.g);
  // And back from blue: a quarter of the way is still between blue and magenta.
  const double back = hue_of(interpolate_color({0, 0, 1, 1}, {1, 0, 0, 1}, 0.25, ColorSpace::Hcl));
  EXPECT_TRUE(back > 301.37 && back < 360) << back;
}

TEST(RampTest, HclWithoutHueKeepsTheOtherHue) {
  // Colours well inside the gamut, so no channel is clamped on the way back.
  const Color muted{0.6, 0.4, 0.4, 1};
  // Grey has no hue of its own, so the blend must show the muted color's hue at each step. The
  // ends are left out, since at t = 0 the result is the grey itself.
  for (double t : {0.25, 0.5, 0.75}) {
    const Color from_grey = interpolate_color({0.5, 0.5, 0.5, 1}, muted, t, ColorSpace::Hcl);
    EXPECT_NEAR(hue_of(from_grey), hue_of(muted), 1e-4) << t;
  }
}

TEST(RampTest, LabConversions) {
  const Lab white = rgb_to_lab({1, 1, 1, 1});
  EXPECT_EQ(white.a, 0);
  EXPECT_EQ(white.b, 0);
  EXPECT_NEAR(white.l, 100, 1e-9);
  EXPECT_EQ(rgb_to_lab({0, 0, 0, 1}).l, 0);
  for (const Color c : {Color{1, 0, 0, 1}, Color{0.2, 0.5, 0.9, 0.3}}) {
    for (double t : {0.0, 1.0}) {
      const Color back = interpolate_color(c, {0, 1, 0, 1}, t, ColorSpace::Lab);
      // The conditional yields a temporary, which the const reference keeps alive to the end of
      // the loop body.
      const Color& want = t == 0 ? c : Color{0, 1, 0, 1};
      EXPECT_NEAR(back.r, want.r, 1e-4);
      EXPECT_NEAR(back.g, want.g, 1e-4);
      EXPECT_NEAR(back.b, want.b, 1e-4);
    }
  }
  // These a and b values lie far outside what RGB can show, so the channels must be clamped to
  // 0..1.
  const Color clamped = lab_to_rgb({50, 200, -200, 1});
  for (double ch : {clamped.r, clamped.g, clamped.b}) {
    EXPECT_GE(ch, 0);
    EXPECT_LE(ch, 1);
  }
}

TEST(RampTest, FindStopIndex) {
  const std::vector<double> stops = {0, 10, 20};
  // The index is that of the last stop not above the input: 15 gives 1, and 20 itself gives 2.
  EXPECT_EQ(find_stop_index(stops, 15), 1u);
  EXPECT_EQ(find_stop_index(stops, 20), 2u);
  EXPECT_EQ(find_stop_index(stops, std::nan("")), std::nullopt);
}

}  // namespace
