/*
 * Parses expression texts with the parse_ok and parse_error helpers and checks what comes back:
 * the constancy flags, the zoom curve found in the tree, the wording of errors, and the value or
 * error of an evaluation. The table tests stream the expression after each check, so a failing row
 * names itself. The last tests look at name lookup and at turning values into JSON, without
 * parsing any expression.
 */
#include "orv/piece_map/expression/property_expression.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "expr_support.hpp"
#include "orv/piece_map/expression/json_value.hpp"

namespace {

using namespace orv_piece_map::expression;
using namespace orv_piece_map::expression::testing;

// A get with a second argument reads from that object instead of the feature, so the literal {}
// makes it feature constant. The let row shows that a dependency inside a binding counts: ["id"]
// makes the whole expression vary by feature.
TEST(PropertyExpressionTest, ConstancyFlags) {
  const struct {
    std::string_view expression;
    bool feature_constant, zoom_constant;
  } cases[] = {
      {R"(["get", "x"])", false, true},
      {R"(["get", "x", ["literal", {}]])", true, true},
      {R"(["zoom"])", true, false},
      {R"(["interpolate", ["linear"], ["zoom"], 0, ["number", ["get", "a"]], 10, 1])", false, false},
      {R"(["+", 1, 2])", true, true},
      {R"(["geometry-type"])", false, true},
      {R"(["let", "a", ["id"], ["var", "a"]])", false, true},
  };
  for (const auto& c : cases) {
    const PropertyExpression p = parse_ok(c.expression);
    EXPECT_EQ(p.feature_constant, c.feature_constant) << c.expression;
    EXPECT_EQ(p.zoom_constant, c.zoom_constant) << c.expression;
  }
}

// A zoom outside any curve, as in ["+", ["zoom"], 1], counts as "none" here and not as an error. A
// curve is found through let bodies and coalesce arguments, but one inside a case is an error, and
// so is a second curve, even nested in the first.
TEST(PropertyExpressionTest, ZoomCurveRule) {
  const struct {
    std::string_view expression;
    std::string_view result;  // "curve", "none" or the error
  } cases[] = {
      {R"(["interpolate", ["linear"], ["zoom"], 0, 1, 10, ["*", ["zoom"], 2]])", "curve"},
      {R"(["coalesce", ["step", ["zoom"], 0, 5, 1], 0])", "curve"},
      {R"(["let", "a", 1, ["let", "b", 2, ["step", ["zoom"], 0, 5, 1]]])", "curve"},
      {R"(["+", ["get", "a"], 1])", "none"},
      {R"(["+", ["zoom"], 1])", "none"},
      {R"(["case", true, ["step", ["zoom"], 0, 5, 1], 0])", kZoomOnlyInCurve},
      {R"(["coalesce", ["step", ["zoom"], 0, 5, 1], ["step", ["zoom"], 0, 5, 2]])", kOneZoomCurve},
      {R"(["step", ["zoom"], ["step", ["zoom"], 0, 5, 1], 5, 2])", kOneZoomCurve},
  };
  for (const auto& c : cases) {
    const PropertyExpression p = parse_ok(c.expression);
    const auto curve = find_zoom_curve(*p.expression);
    // The search has three outcomes: an error, a null curve or a curve. The error must be ruled
    // out before *curve is read.
    const std::string got = !curve ? curve.error() : *curve ? "curve" : "none";
    EXPECT_EQ(got, c.result) << c.expression;
  }
}

TEST(PropertyExpressionTest, ZoomCurveSearchOfDeepLetsIsLinear) {
  // Searching a let's body twice per level would take 2^100 steps here.
  std::string text = R"(["step", ["zoom"], 0, 5, 1])";
  // Each pass wraps the text so far, leaving the step beneath 100 nested lets.
  for (int i = 0; i < 100; ++i) text = R"(["let", "a", 1, )" + text + "]";
  const PropertyExpression p = parse_ok(text);
  const auto curve = find_zoom_curve(*p.expression);
  ASSERT_TRUE(curve);
  EXPECT_TRUE(*curve);
}

TEST(PropertyExpressionTest, ErrorRendering) {
  // The unsupported error wins even after an ordinary error.
  EXPECT_EQ(parse_error(R"(["at", "x", ["within", 1]])"), "unsupported: within expression");
  // Both bad arguments are reported, in order and joined by "; ". The index counts the operator as
  // 0, so "a" is expression[1].
  EXPECT_EQ(parse_error(R"(["at", "a", "b"])"),
            "invalid: expression[1]: Expected number but found string instead.; expression[2]: Expected array "
            "but found string instead.");
  // An enum place is a string place that asserts rather than coerces.
  const ExprType keywords = ExprType::enumeration({"map", "viewport"});
  EXPECT_EQ(parse_error("5", keywords), "invalid: expression: Expected string but found number instead.");
  // Coercion adapts only value-typed nodes; a number literal is no string.
  EXPECT_EQ(parse_error("5", ExprType(ExprType::Kind::String)),
            "invalid: expression: Expected string but found number instead.");
}

TEST(PropertyExpressionTest, EvaluationErrorsAndDefault) {
  // The context has no feature, so get yields null and the number assertion fails.
  PropertyExpression p = parse_ok(R"(["number", ["get", "x"]])");
  EvaluationContext ctx;
  auto v = p.evaluate(ctx);
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error().to_string(), "invalid: expression: Expected value to be of type number, but found null instead.");
  // The default is returned as it stands: a boolean comes out although the expression asserts a
  // number.
  p.default_value = ExprValue(false);
  EXPECT_EQ(p.evaluate(ctx), ExprValue(false));
}

TEST(PropertyExpressionTest, ExpressionNames) {
  for (std::string_view name : {"literal", "get", "+", "join", "within", "semiliteral", "interpolate-lab"})
    EXPECT_TRUE(is_expression_name(name)) << name;
  // Names match exactly: case and a trailing space both count.
  for (std::string_view name : {"GET", "foo", "", "get "}) EXPECT_FALSE(is_expression_name(name)) << name;
}

TEST(PropertyExpressionTest, ValuesToJson) {
  // JSON has no NaN or infinity, so both become null, at any depth. A color turns into its rgba
  // text and an image into its name.
  const ExprValue value = ExprValue::Array{1.5, Color{1, 0, 0, 1}, Null{}, std::nan(""),
                                           ExprValue::Object{{"k", ExprValue::Array{INFINITY}}},
                                           ResolvedImage{"pin", true}};
  EXPECT_EQ(json_value_text(to_json_value(value)), R"j([1.5,"rgba(255,0,0,1)",null,null,{"k":[null]},"pin"])j");
  EXPECT_EQ(json_value_text(to_json_value(ExprValue(1152921504606846976.0))), "1152921504606846976");
}

}  // namespace
