/*
 * Checks what parsed expressions evaluate to, mostly through tables of expression text and
 * expected result text that check() runs by way of eval_text. Tests that need more than a
 * feature's properties and a zoom fill an EvaluationContext themselves, and two build expression
 * trees by hand to get past the parser's type checks or to reach great depth. The last ones are
 * about the conditions of a run: the nesting limit on a small stack, and evaluation while the
 * process is exiting.
 */
#include "orv/piece_map/expression/evaluate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "expr_support.hpp"
#include "orv/piece_map/expression/parser.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/testing/small_stack.hpp"

namespace {

using namespace orv_piece_map::expression;
using namespace orv_piece_map::expression::testing;

struct EvalCase {
  std::string_view expression;
  std::string_view result;  // JSON text, or "error: ..."
  // A row with a third text replaces this whole set, not single entries. "k" and "t" hold 2 as
  // number and as text to show that nothing converts between them, "n" is present but null, and
  // "big" is 2^60, which a double holds exactly.
  std::string_view properties = R"({"a": 1, "s": "x", "n": null, "k": 2, "t": "2", "f": 2.5, "arr": [1, 2, 3],
                                    "obj": {"m": 5}, "big": 1152921504606846976})";
};

// The array is taken by reference so that its length is deduced and the tables need no end marker.
// All rows run at zoom 7, and a failing row does not stop those after it.
template <std::size_t N>
void check(const EvalCase (&cases)[N]) {
  for (const auto& c : cases)
    EXPECT_EQ(eval_text(c.expression, {.properties = c.properties, .zoom = 7}), c.result) << c.expression;
}

// "has" tells a null property from a missing one, while "get" gives null for both. In an error key
// the index counts the operator as 0, so expression[2] is the object argument of "get".
const EvalCase kFeatureReads[] = {
    {R"(["get", "n"])", "null"},
    {R"(["has", "n"])", "true"},
    {R"(["has", "missing"])", "false"},
    {R"(["get", "m", ["get", "obj"]])", "5"},
    {R"(["get", "m", ["literal", {}]])", "null"},
    {R"(["has", "m", ["get", "obj"]])", "true"},
    {R"(["get", "m", ["get", "a"]])", "error: expression[2]: Expected value to be of type object, but found number instead."},
    {R"(["get", ["to-string", ["get", "a"]]])", "null"},
    {R"(["get", "1"])", "true", R"({"1": true})"},
    {R"(["properties"])", R"({"a":1})", R"({"a": 1})"},
    {R"(["properties"])", "{}", ""},
    {R"(["id"])", "null", ""},
    {R"(["geometry-type"])", "null", ""},
    {R"(["has", "a"])", "false", ""},
    {R"(["zoom"])", "7"},
    {R"(["feature-state", "a"])", "null"},
    {R"(["global-state", "a"])", "null"},
    {R"(["get", "big"])", "1152921504606846976"},
};

// Branches that are not chosen are not evaluated: "all" stops at false, "any" at true, and an
// unused "let" binding never raises its error. "match" compares without converting, so the text
// "2" and the number 2.5 both miss the label 2. No row needs "zero" to exist: a missing property
// is null, which "to-boolean" makes false.
const EvalCase kDecisions[] = {
    {R"(["case", ["to-boolean", ["get", "zero"]], "first", ["to-boolean", ["get", "s"]], "second", "other"])", "\"second\""},
    {R"(["case", ["to-boolean", ["/", 0, 0]], 1, 2])", "2"},
    {R"(["coalesce", ["get", "missing"], 5])", "5"},
    {R"(["coalesce", ["image", "a"], ["image", "b"]])", "\"a\""},
    {R"(["coalesce", ["image", "a"], ["get", "n"]])", "null"},
    {R"(["match", ["get", "k"], 1, "one", 2, "two", "other"])", "\"two\""},
    {R"(["match", ["get", "t"], 1, "one", 2, "two", "other"])", "\"other\""},
    {R"(["match", ["get", "f"], 1, "one", 2, "two", "other"])", "\"other\""},
    {R"(["match", ["get", "s"], ["x", "y"], 1, 0])", "1"},
    {R"(["match", ["-", 0, 0], 0, "zero", "other"])", "\"zero\""},
    // A computed NaN matches no label, not even the smallest one.
    {R"(["match", ["/", ["-", ["get", "a"], 1], ["-", ["get", "a"], 1]], 1, "one", 2, "two", "other"])", "\"other\""},
    {R"(["match", ["/", 0, ["-", ["get", "a"], 1]], -5, "low", 5, "high", "other"])", "\"other\""},
    // A computed input and computed outputs: the chosen output replaces the input where it was built.
    {R"(["match", ["concat", ["get", "s"], "y"], "xy", ["concat", ["get", "s"], "!"], "other"])", "\"x!\""},
    {R"(["match", ["concat", ["get", "s"], "z"], "xy", "yes", ["concat", "no ", ["get", "s"]]])", "\"no x\""},
    {R"(["all", true, ["to-boolean", ["get", "a"]]])", "true"},
    {R"(["all", false, ["error", "not evaluated"]])", "false"},
    {R"(["any", ["to-boolean", ["get", "s"]], ["error", "not evaluated"]])", "true"},
    {R"(["any"])", "false"},
    {R"(["all"])", "true"},
    {R"(["!", ["to-boolean", ["get", "n"]]])", "true"},
    // Errors keep the raising node's key, even through coalesce.
    {R"(["coalesce", ["get", "missing"], ["error", "boom"]])", "error: expression[2]: boom"},
    {R"(["let", "unused", ["error", "x"], 3])", "3"},
    {R"(["number", ["get", "s"], ["get", "a"]])", "1"},
    {R"(["number", ["get", "s"], ["get", "n"]])",
     "error: expression: Expected value to be of type number, but found null instead."},
};

// Equality between different types is plain false, while ordering them is an error. An array is
// not equal even to itself. Without a collator "B" comes before "a" by character code; with one,
// the letters decide first and "a" comes before "B".
const EvalCase kComparisons[] = {
    {R"(["==", ["get", "a"], "1"])", "false"},
    {R"(["==", ["/", 0, 0], ["/", 0, 0]])", "false"},
    {R"(["!=", ["/", 0, 0], ["/", 0, 0]])", "true"},
    {R"(["<", "B", "a"])", "true"},
    {R"(["<", "abc", "abcd"])", "true"},
    {R"(["<", ["get", "a"], ["get", "s"]])",
     R"(error: expression: Expected arguments for "<" to be (string, string) or (number, number), but found (number, string) instead.)"},
    {R"(["==", ["get", "a"], ["get", "s"]])", "false"},
    {R"(["==", ["get", "arr"], ["get", "arr"]])", "false"},
    {R"(["==", "É", "e", ["collator", {"case-sensitive": false, "diacritic-sensitive": false}]])", "true"},
    {R"(["<", "a", "B", ["collator", {"case-sensitive": true}]])", "true"},
    // Equal under the collator: neither before the other, each at most the other.
    {R"(["<", "a", "A", ["collator", {"case-sensitive": false}]])", "false"},
    {R"(["<=", "a", "A", ["collator", {"case-sensitive": false}]])", "true"},
    {R"(["==", ["get", "s"], ["get", "a"], ["collator", {}]])", "false"},
    {R"([">", ["get", "a"], 0])", "true"},
};

// A negative start differs by type: in the array of three, -1 means index 2, but in a text it acts
// as 0, so "b" is found at 1 and not at 3. Starts beyond a text's end are cut to its length, hence
// 3 for the empty needle. Lengths and indexes count whole characters, so an emoji is 1, whatever
// its size in bytes.
const EvalCase kArraysAndTexts[] = {
    {R"(["at", 1.5, ["get", "arr"]])", "error: expression: Array index must be an integer, but found 1.5 instead."},
    {R"(["at", 3, ["get", "arr"]])", "error: expression: Array index out of bounds: 3 > 2."},
    {R"(["at", -1, ["get", "arr"]])", "error: expression: Array index out of bounds: -1 < 0."},
    {R"(["at", ["/", 0, 0], ["get", "arr"]])",
     "error: expression: Array index must be an integer, but found NaN instead."},
    {R"(["at", 0, ["get", "s"]])", "error: expression[2]: Expected value to be of type array, but found string instead."},
    {R"(["at", 2, ["get", "arr"]])", "3"},
    {R"(["in", 1, "a1b"])", "true"},
    {R"(["in", null, "nullable"])", "true"},
    {R"(["in", ["get", "obj"], ""])", "false"},
    {R"(["in", ["get", "arr"], "x"])",
     "error: expression: Expected first argument to be of type boolean, string, number or null, but found array<number, 3> instead."},
    {R"(["in", 2, ["get", "arr"]])", "true"},
    {R"(["in", 2, ["get", "a"]])",
     "error: expression: Expected second argument to be of type array or string, but found number instead."},
    {R"(["index-of", "b", "abcb"])", "1"},
    {R"(["index-of", "b", "abcb", 2])", "3"},
    {R"(["index-of", "b", "abcb", -1])", "1"},
    {R"(["index-of", "a", ["literal", ["a", "b", "a"]], -1])", "2"},
    {R"(["index-of", "z", ["literal", ["a"]], 5])", "-1"},
    {R"(["index-of", "", "abc", 9])", "3"},
    {R"(["slice", ["literal", [1, 2, 3]], -2])", "[2,3]"},
    {R"(["slice", ["literal", [1, 2, 3]], 2, 1])", "[]"},
    {R"(["slice", ["literal", [1, 2, 3]], 0, ["/", 0, 0]])", "[]"},
    {R"(["slice", "😀ab", 1])", "\"ab\""},
    {R"(["index-of", "b", "😀ab"])", "2"},
    {R"(["length", "😀😀"])", "2"},
    {R"(["length", ["get", "a"]])",
     "error: expression: Expected value to be of type string or array, but found number instead."},
    {R"(["concat", "a", 1, true, null, ["get", "arr"]])", "\"a1true[1,2,3]\""},
    {R"(["upcase", "straße"])", "\"STRASSE\""},
    {R"(["downcase", "ΟΔΟΣ"])", "\"οδος\""},
    {R"(["split", "a,,b", ","])", R"(["a","","b"])"},
    {R"(["split", "", ","])", R"([""])"},
    {R"(["split", "abc", ""])", R"(["a","b","c"])"},
    {R"(["join", ["get", "words"], "-"])", "\"a-b\"", R"({"words": ["a", "b"]})"},
    {R"(["typeof", ["literal", ["a", "b"]]])", "\"array<string, 2>\""},
    {R"(["typeof", ["get", "n"]])", "\"null\""},
};

// NaN and the infinities print as null, so some rows go through "to-string" to tell them apart.
// "min" and "max" skip NaN and start from the opposite infinity, which is what remains without
// usable arguments. "log10" of 1000 is expected as the quotient of natural logarithms gives it,
// not as exactly 3. Halves round away from zero, and 0.49999999999999994 must give 0, although
// adding 0.5 and taking the floor would give 1.
const EvalCase kArithmetic[] = {
    {R"(["+", ["get", "a"], ["/", 0, 0]])", "null"},  // NaN has no JSON form
    {R"(["min", 3, ["/", 0, 0], 1])", "1"},
    {R"(["max", ["/", 0, 0]])", "null"},
    {R"(["to-string", ["max", ["/", 0, 0]]])", "\"-Infinity\""},
    {R"(["to-string", ["min"]])", "\"Infinity\""},
    {R"(["to-string", ["+"]])", "\"0\""},
    {R"(["log10", 100])", "2"},
    {R"(["log10", 1000])", "2.9999999999999996"},
    {R"(["log2", 8])", "3"},
    {R"(["%", -7, 3])", "-1"},
    {R"(["^", 0, 0])", "1"},
    {R"(["round", -0.5])", "-1"},
    {R"(["round", 2.5])", "3"},
    {R"(["round", 0.49999999999999994])", "0"},
    {R"(["-", ["get", "a"]])", "-1"},
    {R"(["-", 5, 2])", "3"},
    {R"(["*", ["get", "big"], 2])", "2305843009213693952"},
    {R"(["abs", -2])", "2"},
    {R"(["floor", -1.5])", "-2"},
    {R"(["ceil", 1.2])", "2"},
    {R"(["pi"])", "3.141592653589793"},
    {R"(["e"])", "2.718281828459045"},
    {R"(["ln2"])", "0.6931471805599453"},
};

// Constant arguments are worked out while parsing, so the bad red value 300 is a parse error; the
// bad alpha from property "f" shows up only on evaluation. A huge "min-fraction-digits" is capped,
// so the output stays short.
const EvalCase kColorsAndBuilders[] = {
    {R"(["rgb", 300, 0, 0])",
     "parse: invalid: expression: Invalid rgba value [300, 0, 0, 1]: 'r', 'g', and 'b' must be between 0 and 255."},
    {R"(["rgba", 0, 0, 0, ["get", "f"]])",
     "error: expression: Invalid rgba value [0, 0, 0, 2.5]: 'a' must be between 0 and 1."},
    {R"(["to-rgba", ["rgba", 255, 0, 0, 0.5]])", "[255,0,0,0.5]"},
    {R"(["rgb", ["get", "a"], 0, 0])", "\"rgba(1,0,0,1)\""},
    {R"(["image", ""])", "null"},
    {R"(["image", "missing"])", "\"missing\""},
    {R"(["number-format", ["get", "f"], {"min-fraction-digits": 2}])", "\"2.50\""},
    {R"(["number-format", 1.5, {"min-fraction-digits": 1e12}])",
     "\"1.5000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000\""},
    {R"(["format", ["image", "a"], {"font-scale": 2}])", "\"\""},
    {R"(["collator", {"locale": "de"}])", "\"{}\""},
};

TEST(EvaluateTest, FeatureAndStateReads) { check(kFeatureReads); }
TEST(EvaluateTest, Decisions) { check(kDecisions); }
TEST(EvaluateTest, Comparisons) { check(kComparisons); }
TEST(EvaluateTest, ArraysAndTexts) { check(kArraysAndTexts); }
TEST(EvaluateTest, Arithmetic) { check(kArithmetic); }
TEST(EvaluateTest, ColorsAndBuilders) { check(kColorsAndBuilders); }

TEST(EvaluateTest, FormatSections) {
  const PropertyExpression p = parse_ok(
      R"(["format", ["get", "s"], {"text-font": ["literal", ["Bold"]], "text-color": "red", "vertical-align": "top"},
                   ["image", "pin"], {"font-scale": 2}])");
  // No feature is set, so the "get" gives null and the first section below has an empty text.
  EvaluationContext ctx;
  const ImageNames images = {"pin"};
  ctx.available_images = &images;
  auto v = evaluate(*p.expression, ctx);
  ASSERT_TRUE(v);
  const auto* sections = v->as_formatted();
  ASSERT_TRUE(sections);
  // The size has to be asserted, not just expected, because the lines below index both sections.
  ASSERT_EQ(sections->size(), 2u);
  EXPECT_EQ((*sections)[0].text, "");
  EXPECT_EQ((*sections)[0].font_stack, std::vector<std::string>{"Bold"});
  EXPECT_EQ((*sections)[0].text_color, (Color{1, 0, 0, 1}));
  EXPECT_EQ((*sections)[0].vertical_align, "top");
  EXPECT_EQ((*sections)[1].image, "pin");
  // "font-scale" was given for the image, yet an image section carries no scale.
  EXPECT_FALSE((*sections)[1].scale);
}

TEST(EvaluateTest, ContextInputs) {
  orv_piece_map::mvt::TileFeature feature;
  feature.id = ExprValue(7.0);
  feature.type = orv_piece_map::mvt::GeometryType::Polygon;
  const PropertyMap state = {{"hover", true}};
  const PropertyMap global = {{"theme", "dark"}};
  const ImageNames images = {"a"};
  // The context holds pointers to the locals above, so they have to outlive the calls of value_of.
  EvaluationContext ctx{.zoom = 3, .feature = &feature, .feature_state = &state, .global_state = &global,
                        .available_images = &images, .tile = std::nullopt};
  // Turns a failure into a text value, so that a mismatch prints the message instead of reading an
  // empty result.
  const auto value_of = [&](std::string_view text) {
    auto v = evaluate(*parse_ok(text).expression, ctx);
    return v ? *v : ExprValue("error: " + v.error().message);
  };
  EXPECT_EQ(value_of(R"(["id"])"), ExprValue(7.0));
  EXPECT_EQ(value_of(R"(["geometry-type"])"), ExprValue("Polygon"));
  EXPECT_EQ(value_of(R"(["feature-state", "hover"])"), ExprValue(true));
  EXPECT_EQ(value_of(R"(["global-state", "theme"])"), ExprValue("dark"));
  // The flag records whether the name is among the available images; an unlisted name still gives
  // a value, not an error.
  EXPECT_EQ(value_of(R"(["image", "a"])"), ExprValue(ResolvedImage{"a", true}));
  EXPECT_EQ(value_of(R"(["image", "b"])"), ExprValue(ResolvedImage{"b", false}));
}

// Trees the parser's type checks never build, for the evaluator's own
// runtime rules on values of the wrong kind.
TEST(EvaluateTest, RuntimeRulesOnUncheckedArguments) {
  const auto lit = [](ExprValue v) {
    ExprType type = v.type_of();  // read before the value moves into the argument
    return make_literal(std::move(type), "", std::move(v));
  };
  // Evaluates a single operator node with an empty context, and reduces failures to the text
  // "error". The operator is passed as its bare number, so these rows depend on the numbering
  // staying as it is.
  const auto run = [](std::uint8_t op, std::vector<ExprPtr> args) {
    const Expr e{ExprType(), node::Compound{std::move(args), op}, ""};
    auto v = evaluate(e, {});
    return v ? *v : ExprValue("error");
  };
  // Null joins as an empty text, which leaves the separator at the end.
  EXPECT_EQ(run(44, {lit(ExprValue::Array{1.0, true, Null{}}), lit("-")}), ExprValue("1-true-"));
  EXPECT_EQ(run(44, {lit(5.0), lit("-")}), ExprValue(""));
  // The text operand is not converted: the result is NaN and no error.
  EXPECT_TRUE(std::isnan(*run(12, {lit(1.0), lit("2")}).as_number()));
  EXPECT_EQ(run(6, {lit("m"), lit(3.0)}), ExprValue(Null{}));
  EXPECT_EQ(run(2, {lit("red")}), ExprValue(ExprValue::Array{0.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(run(39, {lit(ExprValue::Array{})}), ExprValue(false));  // an empty array is truthy
}

// The depth limit has to hold in the evaluator itself, since a tree built in code never meets the
// parser's limits.
TEST(EvaluateTest, HandBuiltDeepTreesFailInsteadOfOverflowing) {
  ExprPtr e = make_literal(ExprType::Kind::Number, "", 1.0);
  // Each round makes the previous tree the sole argument of a new assertion, so the literal ends
  // up under 5000 nodes.
  for (int i = 0; i < 5000; ++i)
    e = std::make_shared<const Expr>(Expr{ExprType::Kind::Number, node::Assertion{{e}}, ""});
  auto v = evaluate(*e, {});
  // error() may be read only when there is no value, hence the assertion first.
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error().message, "Expression nesting is too deep.");
}

using orv::testing::run_on_small_stack;

// A "var" evaluates its binding where it is used, so lets whose bindings
// read the one before stack their depths: the JSON stays within its nesting
// limit while evaluation goes `lets` x `chain` levels deep.
std::string stacked_lets(int lets, int chain, std::string_view wrap) {
  // Wraps inner in chain copies of wrap. The placeholder is looked up in wrap and not in the
  // growing text; wrap must contain exactly one X, since only the first is replaced.
  const auto deep = [&](std::string inner) {
    for (int i = 0; i < chain; ++i) {
      const std::size_t at = wrap.find('X');
      inner = std::string(wrap.substr(0, at)) + inner + std::string(wrap.substr(at + 1));
    }
    return inner;
  };
  // The innermost body reads the last variable.
  std::string text = deep(R"(["var", "v)" + std::to_string(lets - 1) + R"("])");
  // Runs from the last binding to the first, so that v0 ends up outermost and is in scope where v1
  // is bound. Two lets give: let v0 from "a", inside it let v1 from v0, inside that the body
  // reading v1.
  for (int i = lets - 1; i >= 0; --i) {
    const std::string bound = i == 0 ? R"(["get", "a"])" : R"(["var", "v)" + std::to_string(i - 1) + R"("])";
    text = R"(["let", "v)" + std::to_string(i) + R"(", )" + deep(bound) + ", " + text + "]";
  }
  return text;
}

TEST(EvaluateTest, StackedBindingsStopAtTheDepthLimitOnASmallStack) {
  // Three lets and the body each add 100 to the property's 1, so the first row gives 1 + 4 * 100 =
  // 401. Twelve lets stack to 13 * 100 = 1300 wrapped levels, which is over the limit.
  const struct {
    int lets, chain;
    std::string_view wrap, result;
  } cases[] = {
      {3, 100, R"(["+", X, 1])", "401"},
      {12, 100, R"(["+", X, 1])", "error: Expression nesting is too deep."},
      {12, 100, R"(["interpolate", ["linear"], X, 0, 0, 1, 1])", "error: Expression nesting is too deep."},
      {12, 100, R"(["to-number", X])", "error: Expression nesting is too deep."},
  };
  for (const auto& c : cases) {
    run_on_small_stack([&] {
      std::string result = eval_text(stacked_lets(c.lets, c.chain, c.wrap), {.properties = R"({"a": 1})"});
      // Cuts out the node key, which depends on where the limit was hit. The search starts at 7,
      // the length of "error: ", and so finds the colon after the key; the 2 skips that colon and
      // its blank.
      if (result.starts_with("error: ")) result = "error: " + result.substr(result.find(": ", 7) + 2);
      EXPECT_EQ(result, c.result) << c.lets << " x " << c.chain << " " << c.wrap;
    });
  }
}

// Tile decodes on pool threads filter features while exit destroys static
// objects.
TEST(EvaluateTest, AnAbsentPropertyStillReadsAsNullWhileExitDestroysStatics) {
  // Allocated and never deleted, so that exit does not destroy the expression while it is still
  // being read. The feature below is kept the same way.
  static auto* const expression = new PropertyExpression(parse_ok(R"(["get", "missing"])"));
  // Static, so the two lambdas below can use it without capturing anything.
  static const auto read = [] {
    // Has no properties at all, so the lookup has to take the path for an absent one.
    static const auto* const feature = new orv_piece_map::mvt::TileFeature;
    EvaluationContext ctx;
    ctx.feature = feature;
    const EvalResult value = evaluate(*expression->expression, ctx);
    return value && value->is_null();
  };
  // A read that already fails before exit ends the process with status 2, apart from the 1 of a
  // failure during exit. _Exit runs no static destructors, so the second callback cannot overwrite
  // that status.
  orv::testing::check_after_static_destruction([] { if (!read()) std::_Exit(2); },
                                               [] { return read() ? 0 : 1; });
}

}  // namespace
