/*
 * Parses JSON expression texts and checks either the exact error report or the typed tree that
 * results. Tables drive the error and result type checks, while the other tests inspect nodes
 * directly for inserted assertions, constant folding, keys, overloads and option handling. The
 * last group builds deeply nested "let" texts to show that shared bindings stay cheap and that
 * repeated parsing runs out of a step budget. A budget can belong to one ParsingContext or, while
 * a DocumentParseBudget is alive, be shared by the contexts made during its life, so construction
 * order and scope matter there.
 */
#include "orv/piece_map/expression/parser.hpp"

#include <gtest/gtest.h>

#include "expr_support.hpp"

namespace {

using namespace orv_piece_map::expression;
using namespace orv_piece_map::expression::testing;
using K = ExprType::Kind;

// The error is compared whole. It starts with "invalid: " or "unsupported: ", and an invalid one
// then gives "expression" with the index path of the failing element, a colon and the message.
// Further errors of the same expression follow after "; ". The expected type is what the
// surrounding place demands, and most rows leave it unset.
struct ErrorCase {
  std::string_view expression;
  std::string_view error;
  std::optional<ExprType> expected = std::nullopt;
};

// Indexes in a path count the operator name as element 0, so the first argument is [1]. An error
// about the expression as a whole, such as a wrong argument count, carries no index of its own.
// Rows with an expected type show that a well-formed expression can still fail because its place
// wants another type.
const ErrorCase kCoreErrors[] = {
    {R"({})", R"(invalid: expression: Bare objects invalid. Use ["literal", {...}] instead.)"},
    {R"([])",
     R"(invalid: expression: Expected an array with at least one element. If you wanted a literal array, use ["literal", []].)"},
    {R"([[1]])",
     R"(invalid: expression[0]: Expression name must be a string, but found object instead. If you wanted a literal array, use ["literal", [...]].)"},
    {R"(["within", {}, 3])", "unsupported: within expression"},
    {R"(["+", 1, ["heatmap-density"]])", "unsupported: heatmap-density expression"},
    {R"(["literal"])",
     "invalid: expression: 'literal' expression requires exactly one argument, but found 0 instead."},
    {R"(["array", "number", -1, ["get", "a"]])",
     R"(invalid: expression[2]: The length argument to "array" must be a positive integer literal)"},
    {R"(["array", "number", 1.5, ["get", "a"]])",
     R"(invalid: expression[2]: The length argument to "array" must be a positive integer literal)"},
    {R"(["array", "color", ["get", "a"]])",
     R"(invalid: expression[1]: The item type argument of "array" must be one of string, number, boolean)"},
    {R"(["number"])", "invalid: expression: Expected at least one argument."},
    {R"(["to-string", 1, 2])", "invalid: expression: Expected one argument."},
    {R"(["string", 5])", "invalid: expression: Expected value to be of type string, but found number instead."},
    {R"(["to-number", "x"])", R"(invalid: expression: Could not convert "x" to number.)"},
    {R"(["concat", "a"])", "invalid: expression: Expected number but found string instead.", ExprType(K::Number)},
    {R"("nonsense")", "invalid: expression: Could not parse color from value 'nonsense'", ExprType(K::Color)},
    {R"(["get", "a", ["get", "b"], 3])",
     "invalid: expression: Expected arguments of type (string) | (string, object), but found (string, value, number) instead."},
    {R"(["+", "a"])", "invalid: expression[1]: Expected number but found string instead."},
    {R"(["sqrt", "a"])", "invalid: expression[1]: Expected number but found string instead."},
    {R"(["FOO", 1])",
     R"(invalid: expression[0]: Unknown expression "FOO". If you wanted a literal array, use ["literal", [...]].)"},
    // Two errors of one expression are both reported.
    {R"(["at", "x", 5])",
     "invalid: expression[1]: Expected number but found string instead.; expression[2]: Expected array "
     "but found number instead."},
};

// Labels are compared by value, so 1 and 1.0 collide and the second, at index 4, is reported. The
// label limit is 2^53 - 1, and 9007199254740992 is the first integer above it. Bindings of one
// "let" do not see each other: in the row that binds "b" to ["var", "a"], the lookup fails at
// [4][1] although "a" was bound just before it.
const ErrorCase kControlErrors[] = {
    {R"(["case", true, 1])", "invalid: expression: Expected at least 3 arguments, but found only 2."},
    {R"(["case", true, 1, false, 2])", "invalid: expression: Expected an odd number of arguments."},
    {R"(["case", true, 1, "a"])", "invalid: expression[3]: Expected number but found string instead."},
    {R"(["match", ["get", "k"], 9007199254740992, "a", "b"])",
     "invalid: expression[2]: Branch labels must be integers no larger than 9007199254740991."},
    {R"(["match", ["get", "k"], 1.5, "a", "b"])",
     "invalid: expression[2]: Numeric branch labels must be integer values."},
    {R"(["match", ["get", "k"], true, "a", "b"])", "invalid: expression[2]: Branch labels must be numbers or strings."},
    {R"(["match", ["get", "k"], [], "a", "b"])", "invalid: expression[2]: Expected at least one branch label."},
    {R"(["match", ["get", "k"], 1, "a", 1.0, "b", "c"])", "invalid: expression[4]: Branch labels must be unique."},
    {R"(["match", ["get", "k"], 1, "a", "x", "b", "c"])",
     "invalid: expression[4]: Expected number but found string instead."},
    {R"(["match", "x", 1, "a", "b"])", "invalid: expression[1]: Expected number but found string instead."},
    {R"(["match", "x", 1.5, "a", "b"])", "invalid: expression[2]: Numeric branch labels must be integer values."},
    {R"(["coalesce"])", "invalid: expression: Expected at least one argument."},
    {R"(["step", ["zoom"], 0, 5, 1, 5, 2])",
     R"(invalid: expression[5]: Input/output pairs for "step" expressions must be arranged with input values in strictly ascending order.)"},
    {R"(["step", ["zoom"], 0, ["+", 1, 2], 1])",
     R"(invalid: expression[3]: Input/output pairs for "step" expressions must be defined using literal numeric values (not computed expressions) for the input values.)"},
    {R"(["step", ["zoom"], 0, 5])", "invalid: expression: Expected at least 4 arguments, but found only 3."},
    {R"(["interpolate", "linear", ["zoom"], 0, 0, 10, 1])",
     "invalid: expression[1]: Expected an interpolation type expression."},
    {R"(["interpolate"])", "invalid: expression[1]: Expected an interpolation type expression."},
    {R"(["interpolate", ["exponential", "a"], ["zoom"], 0, 0, 10, 1])",
     "invalid: expression[1][1]: Exponential interpolation requires a numeric base."},
    {R"(["interpolate", ["cubic-bezier", 0.4, 0, 1.2, 1], ["zoom"], 0, 0, 10, 1])",
     "invalid: expression[1]: Cubic bezier interpolation requires four numeric arguments with values between 0 and 1."},
    {R"(["interpolate", ["step"], ["zoom"]])", "invalid: expression[1][0]: Unknown interpolation type step"},
    {R"(["interpolate", [2], ["zoom"], 0, 0, 10, 1])", "invalid: expression[1][0]: Unknown interpolation type undefined"},
    {R"(["interpolate", ["linear"], ["zoom"], 0, "a", 10, "b"])",
     "invalid: expression: Type string is not interpolatable."},
    {R"(["interpolate-lab", ["linear"], ["zoom"], 0, 1, 10, 2])",
     "invalid: expression[4]: Expected color but found number instead."},
    {R"(["interpolate-hcl", ["linear"], ["zoom"], 0, "red", 0, "blue"])",
     R"(invalid: expression[5]: Input/output pairs for "interpolate" expressions must be arranged with input values in strictly ascending order.)"},
    {R"(["let", "a", 1, "b", ["var", "a"], ["var", "b"]])",
     R"(invalid: expression[4][1]: Unknown variable "a". Make sure "a" has been bound in an enclosing "let" expression before using it.)"},
    {R"(["let", "a-b", 1, 2])",
     "invalid: expression[1]: Variable names must contain only alphanumeric characters or '_'."},
    {R"(["let", 5, 1, 2])", "invalid: expression[1]: Expected string, but found number instead."},
    {R"(["let", null, 1, 2])", "invalid: expression[1]: Expected string, but found object instead."},
    {R"(["let", "a", 1])", "invalid: expression: Expected at least 3 arguments, but found 2 instead."},
    {R"(["var", 1])", "invalid: expression: 'var' expression requires exactly one string literal argument."},
    {R"(["semiliteral", [[1, 2]]])",
     "invalid: expression[1][0][0]: Expression name must be a string, but found number instead. If you wanted a "
     "literal array, use [\"literal\", [...]]."},
};

// Some checks stop the parse before later arguments can add errors: "slice" on the number 5
// reports just its first argument, though ["+", "x"] would fail as well. Ordering comparisons name
// the operand that has an unsupported type, while a mismatch between the two operands of "==" is
// reported on the whole expression.
const ErrorCase kValueErrors[] = {
    {R"(["image"])", "invalid: expression: Expected two arguments."},
    {R"(["image", 1, 2])", "invalid: expression: Expected two arguments."},
    {R"(["length", 5])", "invalid: expression: Expected argument of type string or array, but found number instead."},
    {R"(["in", ["literal", [1]], "abc"])",
     "invalid: expression: Expected first argument to be of type boolean, string, number or null, but found "
     "array<number, 1> instead"},
    {R"(["index-of", 1, 2, 3, 4])", "invalid: expression: Expected 2 or 3 arguments, but found 4 instead."},
    {R"(["slice", 5, 0, ["+", "x"]])",
     "invalid: expression: Expected first argument to be of type array or string, but found number instead"},
    {R"(["slice", "abc", "x"])", "invalid: expression[2]: Expected number but found string instead."},
    {R"(["<", true, 1])", R"(invalid: expression[1]: "<" comparisons are not supported for type 'boolean'.)"},
    {R"(["==", true, 1])", "invalid: expression: Cannot compare types 'boolean' and 'number'."},
    {R"(["==", 1, 2, ["collator", {}]])", "invalid: expression: Cannot use collator to compare non-string types."},
    {R"(["==", 1])", "invalid: expression: Expected two or three arguments."},
    {R"(["format", "a", {}, {}])", R"(invalid: expression[1]: Bare objects invalid. Use ["literal", {...}] instead.)"},
    {R"(["format", {}])", "invalid: expression: First argument must be an image or text section."},
    {R"(["format", 5])", "invalid: expression: Formatted text type must be 'string', 'value', 'image' or 'null'."},
    {R"(["format", "a", {"vertical-align": ""}])",
     "invalid: expression: 'vertical-align' must be one of: 'bottom', 'center', 'top' but found '' instead."},
    {R"(["collator", {"case-sensitive": null}])",
     "invalid: expression[1]: Expected boolean but found null instead."},
    {R"(["collator", 5])", "invalid: expression: Collator options argument must be an object."},
    {R"(["number-format", 1, {"currency": "USD", "unit": "meter"}])",
     "invalid: expression: NumberFormat options `currency` and `unit` are mutually exclusive"},
    {R"(["number-format", 1, {"locale": 5}])", "invalid: expression[1]: Expected string but found number instead."},
    {R"(["number-format", 1, 2])", "invalid: expression: NumberFormat options argument must be an object."},
    {R"(["global-state", ["get", "a"]])", "invalid: expression: Global state property must be string, but found object instead."},
    {R"(["global-state", null])", "invalid: expression: Global state property must be defined."},
};

// The array is taken by reference so that its size N is deduced and the range loop works; a plain
// pointer would lose the length. EXPECT_EQ does not stop at a failure, so one run lists each wrong
// row along with its expression.
template <std::size_t N>
void check_errors(const ErrorCase (&cases)[N]) {
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.expression, c.expected), c.error) << c.expression;
}

TEST(ParserTest, CoreErrors) { check_errors(kCoreErrors); }
TEST(ParserTest, ControlFlowErrors) { check_errors(kControlErrors); }
TEST(ParserTest, ValueOperatorErrors) { check_errors(kValueErrors); }

struct TypeCase {
  std::string_view expression;
  std::string_view type;
  std::optional<ExprType> expected = std::nullopt;
};

// Lengths are part of an array type where they are known: a length of 0 is kept as "array<number,
// 0>", while null leaves it out. "slice" keeps its input type, so slicing [1, 2, 3] from 1 is
// still typed with length 3 although two elements remain. A "semiliteral" takes the common item
// type, and falls back to value for mixed items or for several array items, even when those have
// equal types.
const TypeCase kTypes[] = {
    {R"(5)", "number"},
    {R"("name")", "string"},
    {R"(["array", "number", 0, ["get", "a"]])", "array<number, 0>"},
    {R"(["array", "number", null, ["get", "a"]])", "array<number>"},
    {R"(["literal", [1, 2]])", "array<number, 2>"},
    {R"(["literal", []])", "array<string>", ExprType::array(ExprType(K::String))},
    {R"(["literal", {"a": 1}])", "object"},
    {R"(["case", ["get", "flag"], 1, 0])", "number"},
    {R"(["match", ["get", "k"], [1, 2], "a", 3, "b", "c"])", "string"},
    {R"(["coalesce", 1, ["get", "a"]])", "number"},
    {R"(["interpolate", ["linear"], ["zoom"], 0, ["literal", [1, 2]], 10, ["literal", [3, 4]]])", "array<number, 2>"},
    {R"(["interpolate-hcl", ["linear"], ["zoom"], 0, "red", 10, "blue"])", "color"},
    {R"(["let", "x", 1, ["let", "x", "a", ["var", "x"]]])", "string"},
    {R"(["let", "a", 1, "b", 2])", "number"},
    {R"(["let", "", 1, ["var", ""]])", "number"},
    {R"(["semiliteral", [1, ["get", "a"]]])", "array<value, 2>"},
    {R"(["semiliteral", [1, 2]])", "array<number, 2>"},
    {R"(["semiliteral", []])", "array<value, 0>"},
    {R"(["semiliteral", [["literal", [1]]]])", "array<array<number, 1>, 1>"},
    {R"(["semiliteral", [["literal", [1]], ["literal", [2]]]])", "array<value, 2>"},
    {R"(["semiliteral", {"a": 1}])", "object"},
    {R"(["at", 0, ["literal", ["a", "b"]]])", "string"},
    {R"(["at", 0, ["get", "a"]])", "value"},
    {R"(["slice", ["literal", [1, 2, 3]], 1])", "array<number, 3>"},
    {R"(["global-state", "x"])", "value"},
    {R"(["image", ["get", "icon"]])", "resolvedImage"},
    {R"(["concat"])", "string"},
    {R"(["to-rgba", "red"])", "array<number, 4>"},
    {R"(["split", "a,b", ","])", "array<string>"},
};

TEST(ParserTest, ResultTypes) {
  for (const auto& c : kTypes) {
    // The type is read from the root node, after any folding, so a literal result must carry the
    // same type that the operator would have had.
    const PropertyExpression p = parse_ok(c.expression, c.expected);
    EXPECT_EQ(p.expression->ty.to_string(), c.type) << c.expression;
  }
}

TEST(ParserTest, AdaptsToTheExpectedType) {
  const ExprType number = K::Number, color = K::Color;
  // All four parses below share this context, so the check for an empty error list at the end
  // covers each of them.
  ParsingContext ctx;
  // A value-typed node under a number place gets an assertion...
  ExprPtr get = parse_node(ctx, json(R"(["get", "x"])"), &number);
  ASSERT_TRUE(get);
  EXPECT_TRUE(get->as<node::Assertion>());
  EXPECT_EQ(get->ty.to_string(), "number");
  // ...kept as it is with Omit...
  ExprPtr omitted = parse_node(ctx, json(R"(["get", "x"])"), &number, TypeAnnotation::Omit);
  EXPECT_TRUE(omitted->as<node::Compound>());
  // ...and a string literal under a colour place folds into a colour literal.
  ExprPtr red = parse_node(ctx, json(R"("red")"), &color);
  const auto* literal = red->as<node::Literal>();
  ASSERT_TRUE(literal);
  EXPECT_EQ(*literal->value.as_color(), (Color{1, 0, 0, 1}));
  // A coalesce with a value-typed candidate is typed value and asserted whole.
  ExprPtr coalesce = parse_node(ctx, json(R"(["coalesce", ["get", "a"], 0])"), &number);
  // The assertion sits outside the coalesce rather than around its candidates. A candidate that
  // yields a value of another type is therefore still chosen, and the check applies to the result.
  const auto* outer = coalesce->as<node::Assertion>();
  ASSERT_TRUE(outer);
  EXPECT_TRUE(outer->args[0]->as<node::Coalesce>());
  EXPECT_EQ(outer->args[0]->ty.to_string(), "value");
  EXPECT_TRUE(ctx.errors().empty());
}

// Constant arguments are not enough for folding. "image" and "collator" stay as nodes even with
// literal input, and "get" folds only when it is given a literal object to read from, since
// otherwise it depends on the feature.
TEST(ParserTest, FoldsConstantsOnly) {
  const struct {
    std::string_view expression;
    bool folded;
  } cases[] = {
      {R"(["+", 1, 2])", true},
      {R"(["+", 1, ["+", 2, 3]])", true},  // the inner sum folds first
      {R"(["get", "x"])", false},
      {R"(["get", "x", ["literal", {"x": 1}]])", true},
      {R"(["zoom"])", false},
      {R"(["image", "a"])", false},
      {R"(["collator", {}])", false},
      {R"(["number", ["+", 1, 2]])", true},
  };
  for (const auto& c : cases) {
    const PropertyExpression p = parse_ok(c.expression);
    EXPECT_EQ(p.expression->as<node::Literal>() != nullptr, c.folded) << c.expression;
  }
}

TEST(ParserTest, ConstancyOfUnfoldedTrees) {
  // Trees built by hand, since the parser folds what is constant.
  const auto lit = [](double v) { return make_literal(K::Number, "", v); };
  const auto compound = [](std::uint8_t op, std::vector<ExprPtr> args) {
    return std::make_shared<const Expr>(Expr{K::Number, node::Compound{std::move(args), op}, ""});
  };
  const ExprPtr sum = compound(12, {lit(1), lit(2)});
  EXPECT_TRUE(expr_is_constant(*sum));
  // Here the second argument is constant but is not itself a literal, and that already makes the
  // outer compound non-constant. An assertion, checked next, does look through to its argument.
  // The parser folds children first, so it would meet the inner sum as a literal 3 and could still
  // fold the outer one.
  EXPECT_FALSE(expr_is_constant(*compound(12, {lit(1), sum})));
  const auto assertion = std::make_shared<const Expr>(Expr{K::Number, node::Assertion{{sum}}, ""});
  EXPECT_TRUE(expr_is_constant(*assertion));
  EXPECT_FALSE(expr_is_constant(*compound(op::Zoom, {})));
  // Literal arguments do not make these operators constant: the first exists to raise an error,
  // and the second reads a property that is known only at evaluation.
  EXPECT_FALSE(expr_is_constant(*compound(op::Error, {make_literal(K::String, "", "x")})));
  EXPECT_FALSE(expr_is_constant(*compound(op::Get, {make_literal(K::String, "", "x")})));
}

// A key is the index path from the root of the JSON text to the node's own element. The comparison
// is element 1 of the "case", and ["get", "a"] is element 1 inside that, hence "[1][1]". The
// branch result is element 2 of the outer array, so its key is "[2]" and not a number counted per
// branch.
TEST(ParserTest, KeysNameTheNodesPlace) {
  const PropertyExpression p = parse_ok(R"(["case", ["==", ["get", "a"], 1], ["get", "b"], 0])");
  const auto* c = p.expression->as<node::Case>();
  ASSERT_TRUE(c);
  const auto* cmp = c->branches[0].first->as<node::Comparison>();
  ASSERT_TRUE(cmp);
  EXPECT_EQ(c->branches[0].first->key, "[1]");
  EXPECT_EQ(cmp->lhs->key, "[1][1]");
  // The number assertion wrapped around ["get", "b"] keeps the node's key.
  EXPECT_EQ(c->branches[0].second->key, "[2]");
}

TEST(ParserTest, PathAndScopeAreRestoredAfterFailures) {
  for (std::string_view text : {R"(["let", "a", 1, ["+", ["var", "a"], "x"]])", R"(["match", "x", 1.5, "a", "b"])",
                                R"(["semiliteral", [1, {}]])", R"(["-", "a", "b"])"}) {
    // A fresh context for each text keeps one failure from hiding another. The four texts fail at
    // different depths: inside a "let" body while "a" is bound, at a match label, in a nested
    // semiliteral item, and in overload matching. A leftover path would prefix the keys of later
    // errors, and a leftover binding would let a later "var" resolve outside its "let".
    ParsingContext ctx;
    EXPECT_FALSE(parse_node(ctx, json(text), nullptr)) << text;
    EXPECT_EQ(ctx.key(), "") << text;
    EXPECT_TRUE(ctx.scope().empty()) << text;
  }
}

TEST(ParserTest, OverloadChoice) {
  const PropertyExpression minus = parse_ok(R"(["-", ["get", "a"]])");
  const auto* c = minus.expression->as<node::Compound>();
  ASSERT_TRUE(c);
  // The single argument selects the one-argument signature of "-", which has its own opcode. That
  // opcode is written as a raw number here, so renumbering the operators means changing it too.
  EXPECT_EQ(c->op, 14);
  EXPECT_EQ(c->args.size(), 1u);
  EXPECT_TRUE(c->args[0]->as<node::Assertion>());
}

// An ordering comparison asserts its untyped operand to the type of the other one, so the types
// are settled before comparing and no check is left for later. Equality leaves the operand as the
// plain "get" and sets runtime_check instead, because an assertion would turn a mere difference of
// type into an error.
TEST(ParserTest, ComparisonOperandsAndRuntimeCheck) {
  const PropertyExpression ordering = parse_ok(R"(["<", ["get", "a"], 1])");
  const auto* o = ordering.expression->as<node::Comparison>();
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->lhs->as<node::Assertion>());
  EXPECT_FALSE(o->runtime_check);
  const PropertyExpression equality = parse_ok(R"(["==", ["get", "a"], 1])");
  const auto* e = equality.expression->as<node::Comparison>();
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->lhs->as<node::Compound>());
  EXPECT_TRUE(e->runtime_check);
}

// An options object belongs to the content just before it, so four arguments make two sections.
// The font name is wrapped in "literal" because a bare array would be parsed as an expression.
TEST(ParserTest, FormatSectionsTakeTheFollowingOptions) {
  const PropertyExpression p =
      parse_ok(R"(["format", ["get", "a"], {"font-scale": 1.2}, ["get", "b"], {"text-font": ["literal", ["F"]], "font-scale": 0}])");
  const auto* f = p.expression->as<node::Format>();
  ASSERT_TRUE(f);
  ASSERT_EQ(f->sections.size(), 2u);
  EXPECT_TRUE(f->sections[0].font_scale);
  EXPECT_FALSE(f->sections[0].text_font);
  EXPECT_FALSE(f->sections[1].font_scale);  // 0 is not a present option
  EXPECT_TRUE(f->sections[1].text_font);
}

TEST(ParserTest, LetChainsShareTheirBindings) {
  // Each level adds up the previous binding 50 times: a "var" that copied
  // its bound tree would make 50^5 nodes, and evaluating a binding at every
  // use would take as many steps.
  std::string text = R"(["var", "v5"])";
  // The text grows from the inside out, so level 5 is wrapped first and ends up innermost. Each
  // sum names the binding one level down, which the next wrap, or the final one for "v0", puts in
  // scope around it.
  for (int level = 5; level >= 1; --level) {
    std::string sum = R"(["+")";
    for (int i = 0; i < 50; ++i) sum += R"(, ["var", "v)" + std::to_string(level - 1) + R"("])";
    text = R"(["let", "v)" + std::to_string(level) + R"(", )" + sum + "], " + text + "]";
  }
  text = R"(["let", "v0", ["get", "x"], )" + text + "]";
  // The binding "v0" is 2 and each of the five levels multiplies by 50, so the result is 2 * 50^5
  // = 625000000.
  EXPECT_EQ(eval_text(text, {.properties = R"({"x": 2})"}), "625000000");
}

TEST(ParserTest, NestedEvenLetsHitTheParseBudget) {
  // Each level's last argument is parsed twice: 2^40 parses without a bound.
  std::string text = "1";
  // With four arguments the last one serves twice, as the value bound to "b" and as the result of
  // the "let". Each added level therefore doubles the work below it while the text grows by a few
  // characters.
  for (int i = 0; i < 40; ++i) text = R"(["let", "a", 1, "b", )" + text + "]";
  ParsingContext ctx;
  ctx.node_budget = 5000;  // the default is larger; a small one keeps the test quick
  EXPECT_FALSE(parse_node(ctx, json(text), nullptr));
  ASSERT_FALSE(ctx.errors().empty());
  EXPECT_EQ(ctx.errors().front().message, "Expression is too complex.");
  // The counter may pass the budget by one, for the step that is refused. A larger value would
  // mean that parsing went on after the budget ran out.
  EXPECT_LE(ctx.nodes, 5001u);
  // A document that stays inside the budget parses as before.
  EXPECT_EQ(parse_error(R"(["let", "a", 1, "b", ["let", "c", 2, "d", 3]])"), "");
}

TEST(ParserTest, ContextsMadeWhileADocumentBudgetLivesShareIt) {
  const orv_json::Value sum = json(R"(["+", 1, ["get", "a"], ["get", "b"]])");  // 6 steps
  // Each call makes its own context, because a context picks up the budget that is live when it is
  // made. Reusing one context would not show that separate contexts draw on the same budget.
  auto parses = [&] {
    ParsingContext ctx;
    return parse_node(ctx, sum, nullptr) != nullptr;
  };
  {
    // Two parses of 6 steps take 12 of the 15, which leaves 3 for the third context.
    const DocumentParseBudget document(15);
    EXPECT_TRUE(parses());
    EXPECT_TRUE(parses());
    {
      // An inner budget is spent alone, and the outer one holds again after it.
      const DocumentParseBudget inner(5);
      EXPECT_FALSE(parses());
    }
    ParsingContext third;
    EXPECT_FALSE(parse_node(third, sum, nullptr));
    ASSERT_EQ(third.errors().size(), 1u);
    // The 3 steps left cover the sum, the literal 1 and ["get", "a"], so the refusal falls on the
    // property name at [2][1]. An earlier place would mean that the inner budget had also charged
    // the outer one. The single error shows that nothing more is reported once the budget is
    // spent.
    EXPECT_EQ(third.errors().front().to_string(), "expression[2][1]: Expression is too complex.");
  }
  EXPECT_EQ(DocumentParseBudget::current(), nullptr);
  EXPECT_TRUE(parses());
}

// Conversions charge copies by the product of their count and size, which
// saturates: a spent budget stays spent whatever is charged after.
TEST(ParserTest, ASpentDocumentBudgetStaysSpent) {
  DocumentParseBudget document(100);
  // Spending exactly the whole budget is allowed; the first charge beyond it is refused.
  EXPECT_TRUE(document.spend(100));
  // A plain size_t sum would wrap here, since 100 + SIZE_MAX comes to 99, and the overspent budget
  // would look as if it had room again. The later charges of 2 and 0 check that the refusal is
  // permanent, even for a charge that adds nothing.
  EXPECT_FALSE(document.spend(SIZE_MAX));
  EXPECT_FALSE(document.spend(2));
  EXPECT_FALSE(document.spend(0));
}

// ["any", branch(0), ..., branch(count - 1)], with $ in `branch` for the index.
std::string any_of_indexed_branches(int count, std::string_view branch) {
  std::string text = R"(["any")";
  for (int i = 0; i < count; ++i) {
    text += ", ";
    // Each $ is replaced, wherever it stands, so a branch cannot contain a literal one. The index
    // makes the branches differ from each other.
    for (char c : branch) text += c == '$' ? std::to_string(i) : std::string(1, c);
  }
  return text + "]";
}

TEST(ParserTest, TheParseBudgetGrowsWithTheInputButNotWithRepeatedWork) {
  // 30000 branches take more steps than a fixed budget would allow; each is parsed once.
  const std::string wide = any_of_indexed_branches(30000, R"(["==", ["get", "a"], $])");
  EXPECT_EQ(parse_error(wide, ExprType(K::Boolean)), "");
  // The same branches under forty even-count lets are parsed 2^40 times over.
  std::string doubled = wide;
  for (int i = 0; i < 40; ++i) doubled = R"(["let", "a", 1, "b", )" + doubled + "]";
  const std::string error = parse_error(doubled, ExprType(K::Boolean));
  // Just the start and end of the message are compared, because the path in the middle depends on
  // where the steps happen to run out.
  EXPECT_TRUE(error.starts_with("invalid: expression[") && error.ends_with(": Expression is too complex.")) << error;
  // A small doubling is refused within the default budget, as before.
  std::string small = "1";
  for (int i = 0; i < 40; ++i) small = R"(["let", "a", 1, "b", )" + small + "]";
  EXPECT_TRUE(parse_error(small).ends_with(": Expression is too complex.")) << parse_error(small);
}

// One parse step may copy many values (a match's labels, a literal array, a
// long string): they count too, so a few even-count lets over them run out
// of steps, while each parses alone.
TEST(ParserTest, WhatALabelListOrLiteralCopiesCountsAgainstTheBudget) {
  std::string numbers = "[0";
  // The numbers are all different because the list also serves as match labels, which must be
  // unique.
  for (int i = 1; i < 15000; ++i) numbers += ", " + std::to_string(i);
  numbers += "]";
  const struct {
    const char* name;
    std::string json;
  } cases[] = {
      {"match labels", R"(["match", ["get", "x"], )" + numbers + ", 1, 0]"},
      {"a literal array", R"(["length", ["literal", )" + numbers + "]]"},
      {"a long string", R"(["length", ")" + std::string(1'000'000, 'a') + R"("])"},
  };
  for (const auto& c : cases) {
    // The case name identifies a failure, since these expressions are too long to be useful in the
    // output.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_error(c.json), "");
    std::string doubled = c.json;
    // Twelve levels parse the inner expression 2^12 = 4096 times. That is few steps if only nodes
    // are counted, but copying 15000 values each time comes to about 61 million, and the long
    // string to about 4 billion characters. The refusal therefore depends on copies being charged.
    for (int i = 0; i < 12; ++i) doubled = R"(["let", "a", 1, "b", )" + doubled + "]";
    EXPECT_TRUE(parse_error(doubled).ends_with(": Expression is too complex.")) << parse_error(doubled);
  }
}

}  // namespace
