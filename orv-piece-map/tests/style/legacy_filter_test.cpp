/*
 * Covers the path of a style filter from JSON to a verdict on a feature: classify_filter tells the
 * legacy syntax from expressions, convert_filter rewrites legacy filters as expressions, and
 * parse_filter yields something that can be evaluated. Conversion also records in ExpectedTypes
 * which type a key is compared with, and an enclosing "any" or "none" turns those records into
 * type guards. The table tests compare converted JSON as text, and the later ones evaluate real
 * features, very large filters and the parse budget.
 */
#include <gtest/gtest.h>

#include "../expression/expr_support.hpp"
#include "orv/piece_map/expression/json_value.hpp"
#include "orv/piece_map/expression/parser.hpp"
#include "orv/piece_map/style/legacy_filter.hpp"

namespace {

using namespace orv_piece_map::style;
using orv_piece_map::expression::EvaluationContext;
using orv_piece_map::expression::ExprValue;
using orv_piece_map::expression::json_to_value;
using orv_piece_map::expression::json_value_text;
using orv_piece_map::expression::testing::json;

std::string converted_filter(std::string_view filter) {
  // Filled by the conversion with the types of compared keys; a fresh one for each call keeps
  // filters from affecting one another.
  ExpectedTypes types;
  return json_value_text(convert_filter(json(filter), types));
}

struct FilterCase {
  std::string_view filter;
  std::string_view expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to share the namespace of
// FilterCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.filter; }

class ConvertFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ConvertFilter, GivesTheExpectedExpression) {
  // The expected text is parsed and printed again, so the layout of the literals does not count,
  // but the order of array items does.
  EXPECT_EQ(converted_filter(GetParam().filter), json_value_text(json(GetParam().expected))) << GetParam().filter;
}

// A bare key becomes a "get", while "$type" and "$id" have expressions of their own. Equality with
// null also tests "has", since a missing property must not count as null; "<" and "$id" get no
// such test. A comparison with too few operands passes through unchanged and is left for the
// parser to reject.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, ConvertFilter,
    ::testing::Values(
        FilterCase{R"(["==", "class", "park"])", R"(["==", ["get", "class"], "park"])"},
        FilterCase{R"(["==", ["get", "class"], "park"])", R"(["==", ["get", "class"], "park"])"},
        FilterCase{R"(["==", "$type", "Point"])", R"(["==", ["geometry-type"], "Point"])"},
        FilterCase{R"(["==", "$id", 5])", R"(["==", ["id"], 5])"},
        FilterCase{R"(["==", "name", null])", R"(["all", ["has", "name"], ["==", ["get", "name"], null]])"},
        FilterCase{R"(["!=", "name", null])", R"(["any", ["!", ["has", "name"]], ["!=", ["get", "name"], null]])"},
        FilterCase{R"(["<", "name", null])", R"(["<", ["get", "name"], null])"},
        FilterCase{R"(["==", "$id", null])", R"(["==", ["id"], null])"},
        FilterCase{R"(["==", "a"])", R"(["==", "a"])"}));

// Labels are sorted by their text and duplicates dropped: 10, 9, 1 becomes 1, 10, 9. Mixed types
// or booleans give one comparison per value, joined by "any" for "in" and by "all" for "!in". One
// unsuitable number is enough to switch the whole filter: 9007199254740992 takes the 1 beside it
// along. With no values, "in" is false and "!in" is true.
INSTANTIATE_TEST_SUITE_P(
    Membership, ConvertFilter,
    ::testing::Values(
        FilterCase{R"(["in", "class", "b", "a", "b"])", R"(["match", ["get", "class"], ["a", "b"], true, false])"},
        FilterCase{R"(["!in", "class", "b", "a"])", R"(["match", ["get", "class"], ["a", "b"], false, true])"},
        FilterCase{R"(["in", "rank", 10, 9, 1])", R"(["match", ["get", "rank"], [1, 10, 9], true, false])"},
        FilterCase{R"(["in", "x", 1, "1"])", R"(["any", ["==", ["get", "x"], 1], ["==", ["get", "x"], "1"]])"},
        FilterCase{R"(["!in", "x", true])", R"(["all", ["!=", ["get", "x"], true]])"},
        FilterCase{R"(["in", "x"])", "false"},
        FilterCase{R"(["!in", "x"])", "true"},
        FilterCase{R"(["in", "$type", "Point", "LineString"])",
                   R"(["match", ["geometry-type"], ["LineString", "Point"], true, false])"},
        // Numbers "match" cannot take as labels use comparisons instead.
        FilterCase{R"(["in", "rank", 1.5, 2.5])",
                   R"(["any", ["==", ["get", "rank"], 1.5], ["==", ["get", "rank"], 2.5]])"},
        FilterCase{R"(["!in", "n", 1, 9007199254740992])",
                   R"(["all", ["!=", ["get", "n"], 1], ["!=", ["get", "n"], 9007199254740992]])"},
        // One label per text: 1 and 1.0, 0 and -0.0 are the same label.
        FilterCase{R"(["in", "n", 1, 1.0, -0.0, 0])", R"(["match", ["get", "n"], [-0.0, 1], true, false])"}));

// Inside "any" or "none", a comparison is guarded by a "typeof" check that yields false for a
// value of another type. "has" records no type, so it gets no guard. A branch that is already an
// expression, such as ["get", "b"], keeps the whole "any" from being converted, and its ["==",
// "a", 1] stays as written. An "all" with one child is replaced by that child, and a filter that
// is no array, or an empty one, becomes true.
INSTANTIATE_TEST_SUITE_P(
    Combinations, ConvertFilter,
    ::testing::Values(
        FilterCase{R"(["has", "$type"])", "true"},
        FilterCase{R"(["!has", "$id"])", R"(["!", ["!=", ["id"], null]])"},
        FilterCase{R"(["has", "name"])", R"(["has", "name"])"},
        FilterCase{R"(["!has", "name"])", R"(["!", ["has", "name"]])"},
        FilterCase{R"(["any", ["==", "a", 1], ["==", "b", "x"]])",
                   R"(["any", ["case", ["==", ["typeof", ["get", "a"]], "number"], ["==", ["get", "a"], 1], false],
                              ["case", ["==", ["typeof", ["get", "b"]], "string"], ["==", ["get", "b"], "x"], false]])"},
        FilterCase{R"(["all", ["==", "a", 1]])", R"(["==", ["get", "a"], 1])"},
        // The comparisons of an "all" inside an "any" guard that branch; the
        // later type of a key replaces the earlier one.
        FilterCase{R"(["any", ["all", ["==", "a", 1], ["==", "b", true], ["==", "a", "s"]], ["has", "c"]])",
                   R"(["any", ["case", ["all", ["==", ["typeof", ["get", "a"]], "string"],
                                                ["==", ["typeof", ["get", "b"]], "boolean"]],
                               ["all", ["==", ["get", "a"], 1], ["==", ["get", "b"], true], ["==", ["get", "a"], "s"]],
                               false],
                              ["has", "c"]])"},
        FilterCase{R"(["none", ["==", "a", 1]])",
                   R"(["!", ["any", ["case", ["==", ["typeof", ["get", "a"]], "number"],
                                         ["==", ["get", "a"], 1], false]]])"},
        FilterCase{R"(["any", ["==", "a", 1], ["get", "b"]])", R"(["any", ["==", "a", 1], ["get", "b"]])"},
        // A "none" negates the "any" of its branches, converted the same way.
        FilterCase{R"(["none", ["==", "a", 1], ["get", "b"]])", R"(["!", ["any", ["==", "a", 1], ["get", "b"]]])"},
        FilterCase{R"(["none", ["none", ["has", "a"]], ["in", "b"]])",
                   R"(["!", ["any", ["!", ["any", ["has", "a"]]], false]])"},
        FilterCase{R"(["nonsense", 1])", R"(["nonsense", 1])"},
        FilterCase{R"("a string")", "true"},
        FilterCase{R"([])", "true"},
        FilterCase{R"(["none"])", "true"}));

// Each comparison's key was looked for among all keys recorded so far: an
// "all" of 200,000 keys took about 25 s to convert.
TEST(ConvertFilter, ManyKeysAreRecordedInOnePass) {
  constexpr int kKeys = 200'000;
  std::string all = R"(["all")";
  for (int i = 0; i < kKeys; ++i) all += R"(, ["==", "k)" + std::to_string(i) + R"(", 1])";
  all += R"(, ["==", "k0", "s"]])";  // a later type replaces the first
  ExpectedTypes types;
  // The outer "any" is what makes the recorded types visible, as guards around the "all".
  const orv_json::Value converted = convert_filter(json(R"(["any", )" + all + "]"), types);
  // ["any", ["case", ["all", check...], filter, false]]
  const orv_json::Array* branch = converted.as_array()->at(1).as_array();
  ASSERT_TRUE(branch);
  const orv_json::Array* checks = branch->at(1).as_array();
  ASSERT_TRUE(checks);
  // One entry is the "all" operator itself. The second comparison of "k0" adds no check of its
  // own, so 200,000 keys give 200,001 entries.
  ASSERT_EQ(checks->size(), kKeys + 1u);
  // "k0" keeps its first place while its type changes from "number" to "string".
  EXPECT_EQ(json_value_text(checks->at(1)), json_value_text(json(R"(["==", ["typeof", ["get", "k0"]], "string"])")));
  EXPECT_EQ(json_value_text(checks->back()),
            json_value_text(json(R"(["==", ["typeof", ["get", "k199999"]], "number"])")));
}

// Either means that the filter reads the same in both syntaxes. For "all" the children decide: one
// legacy child outweighs neutral ones, and one expression child outweighs a legacy one. For "=="
// and "in" an array operand marks an expression, whereas "!in" stays legacy even with an array as
// its key.
TEST(ClassifyFilter, TellsTheSyntaxes) {
  const std::pair<std::string_view, FilterSyntax> cases[] = {
      {"true", FilterSyntax::Either},
      {"null", FilterSyntax::Legacy},
      {"[]", FilterSyntax::Legacy},
      {R"([1, 2])", FilterSyntax::Expression},
      {R"(["==", "a", 1])", FilterSyntax::Legacy},
      {R"(["==", "a", [1]])", FilterSyntax::Expression},
      {R"(["in", "a", ["literal", [1]]])", FilterSyntax::Expression},
      {R"(["in", ["get", "a"], "b"])", FilterSyntax::Expression},
      {R"(["in", "a"])", FilterSyntax::Legacy},
      {R"(["has", "a"])", FilterSyntax::Either},
      {R"(["has", "$id"])", FilterSyntax::Legacy},
      {R"(["has", "a", ["literal", {}]])", FilterSyntax::Expression},
      {R"(["all"])", FilterSyntax::Either},
      {R"(["all", ["has", "a"], true])", FilterSyntax::Either},
      {R"(["all", ["has", "a"], ["==", "b", 1]])", FilterSyntax::Legacy},
      {R"(["all", ["==", "b", 1], ["<", ["get", "b"], 2]])", FilterSyntax::Expression},
      {R"(["!in", ["get", "x"]])", FilterSyntax::Legacy},
      {R"(["get", "x"])", FilterSyntax::Expression},
  };
  for (const auto& [filter, syntax] : cases) EXPECT_EQ(classify_filter(json(filter)), syntax) << filter;
}

// Whether `filter` passes a feature with `properties`, or "error".
std::string passes(std::string_view filter, std::string_view properties) {
  // A filter that does not parse is reported with its message, so it cannot be mistaken for a
  // failed evaluation.
  auto parsed = parse_filter(json(filter));
  if (!parsed) return "parse: " + parsed.error().to_string();
  orv_piece_map::mvt::TileFeature feature;
  // `properties` has to be the text of a JSON object. The parsed value is kept in a variable
  // because the loop reads its members in place.
  const orv_json::Value members = json(properties);
  for (const auto& [name, value] : *members.as_object()) feature.properties.emplace(name, json_to_value(value));
  EvaluationContext ctx;
  ctx.feature = &feature;
  auto result = parsed->evaluate(ctx);
  if (!result) return "error";
  return json_value_text(orv_piece_map::expression::to_json_value(*result));
}

TEST(ParseFilter, ConvertedFiltersParseAndEvaluate) {
  struct Eval {
    std::string_view filter, properties, expected;
  };
  // The "any" case shows the guards at work: "a" holds the text "1", so its branch is false
  // without an error, and "b" then decides. A null filter lets features through, while a
  // comparison of a missing "name" with null does not.
  const Eval cases[] = {
      {"null", "{}", "true"},
      {"false", R"({"a": 1})", "false"},
      {R"(["==", "class", "park"])", R"({"class": "park"})", "true"},
      {R"(["==", "name", null])", "{}", "false"},
      {R"(["in", "rank", 10, 9, 1])", R"({"rank": 9})", "true"},
      {R"(["in", "rank", 1.5, 2.5])", R"({"rank": 2.5})", "true"},
      {R"(["in", "rank", 1.5, 2.5])", R"({"rank": 2})", "false"},
      {R"(["in", "n", 9007199254740993, 1e300])", R"({"n": 1e300})", "true"},
      {R"(["in", "n", 1, 1.0, -0.0, 0])", R"({"n": 0})", "true"},
      {R"(["!in", "n", 1, 1.0])", R"({"n": 1})", "false"},
      {R"(["any", ["==", "a", 1], ["==", "b", "x"]])", R"({"a": "1", "b": "x"})", "true"},
      // A failing evaluation rejects the feature instead of failing.
      {R"(["==", ["number", ["get", "a"]], 1])", R"({"a": "text"})", "false"},
  };
  for (const auto& c : cases) EXPECT_EQ(passes(c.filter, c.properties), c.expected) << c.filter;
}

TEST(ParseFilter, LargeLegacyFiltersConvertAndParse) {
  // Each branch grows by its type check: 20000 of them are far more parse
  // steps than a style's smaller filters, and still parse.
  std::string filter = R"(["any")";
  // The branches compare "a" with 0 to 19999. The value 19999 therefore matches only the last
  // branch and 20000 matches none, which shows that the end of the filter was kept.
  for (int i = 0; i < 20000; ++i) filter += R"(, ["==", "a", )" + std::to_string(i) + "]";
  filter += "]";
  EXPECT_EQ(passes(filter, R"({"a": 19999})"), "true");
  EXPECT_EQ(passes(filter, R"({"a": 20000})"), "false");
}

// Values that are not all labels become one test per value, each with the
// getter: a 64 KiB key over two thousand values would build 128 MiB from a
// filter of 200 KiB. What the conversion writes counts against the
// document's budget: such a filter is refused without being built, a short
// key over the same values still converts and parses.
TEST(ParseFilter, CopiesOfTheKeyCountAgainstTheDocumentBudget) {
  std::string values;
  // The ".5" makes the values unfit as "match" labels, which forces one comparison, and so one
  // copy of the key, per value.
  for (int i = 0; i < 2000; ++i) values += ", " + std::to_string(i) + ".5";
  const std::string long_key = "\"" + std::string(64 * 1024, 'k') + "\"";
  for (const char* op : {"in", "!in"}) {
    const orv_json::Value filter = json("[\"" + std::string(op) + "\", " + long_key + values + "]");
    // Nothing takes the budget as an argument: it applies through its lifetime. Declared inside
    // the loop, it starts afresh for each operator and covers both the conversion and the parse
    // below.
    const orv_piece_map::expression::DocumentParseBudget budget;
    ExpectedTypes types;
    // A conversion written out in full would hold 2000 comparisons, so a cost below 100 shows that
    // it was given up early.
    EXPECT_LT(orv_piece_map::expression::parse_cost(convert_filter(filter, types)), 100u) << op;
    const auto refused = parse_filter(filter);
    ASSERT_FALSE(refused) << op;
    EXPECT_TRUE(refused.error().to_string().ends_with(": Expression is too complex.")) << refused.error().to_string();
  }
  // A new budget, so what the refused filters used does not count against this one.
  const orv_piece_map::expression::DocumentParseBudget budget;
  EXPECT_TRUE(parse_filter(json(R"(["in", "k")" + values + "]")));
}

TEST(ParseFilter, ParserErrorsComeBackUnchanged) {
  // Conversion leaves the incomplete "==" alone, so the error comes from the expression parser, as
  // the start of its detail shows.
  auto bad = parse_filter(json(R"(["==", "a"])"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), orv_piece_map::MapError::Kind::Invalid);
  EXPECT_TRUE(bad.error().detail().starts_with("expression")) << bad.error().detail();
  // An operator that is not supported has a kind of its own, which lets callers tell it from a
  // malformed filter.
  auto unsupported = parse_filter(json(R"(["within", {}])"));
  ASSERT_FALSE(unsupported);
  EXPECT_EQ(unsupported.error().kind(), orv_piece_map::MapError::Kind::Unsupported);
}

}  // namespace
