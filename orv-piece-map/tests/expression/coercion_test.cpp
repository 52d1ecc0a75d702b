/*
 * Checks how expression values turn into numbers, booleans, colours and strings. The number reader
 * is called directly with plain texts, while the to-* operators and the coercions brought about by
 * an expected type go through eval_text. That helper hands back one text for each expression,
 * either the JSON form of the value or "error: " with the key of the failing node and its message,
 * so values and failures share one comparison.
 */
#include "orv/piece_map/expression/coercion.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "expr_support.hpp"

namespace {

using namespace orv_piece_map::expression;
using namespace orv_piece_map::expression::testing;

TEST(CoercionTest, TextToNumber) {
  const double inf = INFINITY;
  // Hex digits are read in either case, 0x1A being 1 * 16 + 10 = 26. A plus sign may follow the
  // prefix, but the minus sign of "-0x1A" below is refused. The sixteen f digits mean 2^64 - 1,
  // which a double rounds to 2^64, as it does the expected literal.
  const std::pair<std::string_view, double> cases[] = {
      {"12", 12},       {" 12\u00A0", 12},  {"", 0},       {"0x1A", 26},     {"0x+1A", 26},
      {"0XfF", 255},    {"-Infinity", -inf}, {"+Infinity", inf}, {".5", 0.5}, {"5.", 5},
      {"1e3", 1000},    {"-2.5E-1", -0.25},
      // The largest 64-bit integer is still one; leading zeros do not count.
      {"0xffffffffffffffff", 18446744073709551615.0}, {"0x000000000000000000001", 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(text_to_number(text), value) << text;
  // NaN stands for unreadable text and is unequal to itself, hence isnan instead of EXPECT_EQ.
  // "0x10000000000000000" is 2^64, one past the largest accepted hex value, and "Infinity" counts
  // in that exact spelling alone.
  for (std::string_view text : {"-0x1A", "0x", "0x1G", "0x10000000000000000", "0x1fffffffffffffffff", "inf", "+inf", "NaN",
                                "INFINITY", "-infinity", "abc", "1 2", "0b101",
                                // A stray continuation byte after a space is no part of it.
                                "12\u00A0\x80", "12\u3000\x80\x80"})
    EXPECT_TRUE(std::isnan(text_to_number(text))) << text;
}

struct CoercionCase {
  std::string_view expression;
  std::string_view result;
};

// Arguments are tried in order and the first that converts wins, so the "error" operator after
// null is never evaluated. When none converts, the message is that of the last argument, which the
// two rows with "s" and "alpha2" in swapped order pin down.
const CoercionCase kCoercionCases[] = {
    {R"(["to-number", ["get", "s"], null])", "0"},
    {R"(["to-number", ["get", "s"], true])", "1"},
    {R"(["to-number", null, ["error", "unused"]])", "0"},
    {R"(["to-number", ["literal", []]])", "0"},
    {R"(["to-number", ["literal", ["7"]]])", "7"},
    {R"(["to-number", ["get", "s"]])", R"(error: expression: Could not convert "abc" to number.)"},
    {R"(["to-number", ["get", "one_null"]])", "error: expression: Could not convert [null] to number."},
    {R"(["to-boolean", ""])", "false"},
    {R"(["to-boolean", "false"])", "true"},
    {R"(["to-boolean", 0])", "false"},
    {R"(["to-boolean", ["literal", []]])", "true"},
    {R"(["to-color", "red"])", "\"rgba(255,0,0,1)\""},
    {R"(["to-color", ["literal", [255, 0, 0]]])", "\"rgba(255,0,0,1)\""},
    {R"(["to-color", ["get", "pair"]])",
     "error: expression: Invalid rgba value [255,0]: expected an array containing either three or four numeric values."},
    {R"(["to-color", ["get", "s"], "blue"])", "\"rgba(0,0,255,1)\""},
    {R"(["to-color", ["get", "s"]])", "error: expression: Could not parse color from value 'abc'"},
    {R"(["to-color", ["get", "alpha2"], ["get", "s"]])", "error: expression: Could not parse color from value 'abc'"},
    {R"(["to-color", ["get", "s"], ["get", "alpha2"]])",
     "error: expression: Invalid rgba value [0, 0, 0, 2]: 'a' must be between 0 and 1."},
    {R"(["to-string", ["get", "missing"]])", "\"\""},
    {R"(["to-string", ["get", "one_null"]])", "\"[null]\""},
};

TEST(CoercionTest, Operators) {
  for (const auto& c : kCoercionCases) {
    EXPECT_EQ(eval_text(c.expression,
                        {.properties = R"({"s": "abc", "pair": [255, 0], "alpha2": [0, 0, 0, 2], "one_null": [null]})"}),
              c.result)
        << c.expression;
  }
}

// The third argument of eval_text is the type the surrounding place expects. It makes a bare "get"
// convert its value, and an empty image name becomes null.
TEST(CoercionTest, AutomaticCoercions) {
  const ExprType formatted = ExprType::Kind::Formatted, image = ExprType::Kind::ResolvedImage;
  EXPECT_EQ(eval_text(R"(["get", "s"])", {.properties = R"({"s": "a"})"}, formatted), "\"a\"");
  EXPECT_EQ(eval_text(R"(["get", "s"])", {.properties = R"({"s": ""})"}, image), "null");
  EXPECT_EQ(eval_text(R"(["get", "s"])", {.properties = R"({"s": "pin"})"}, image), "\"pin\"");
  // A string place coerces instead of asserting.
  EXPECT_EQ(eval_text(R"(["get", "n"])", {.properties = R"({"n": 5})"}, ExprType::Kind::String), "\"5\"");
  // A number place asserts and does not convert: the text "5" is an error here, although
  // "to-number" would read it as 5.
  EXPECT_EQ(eval_text(R"(["get", "n"])", {.properties = R"({"n": "5"})"}, ExprType::Kind::Number),
            "error: expression: Expected value to be of type number, but found string instead.");
}

}  // namespace
