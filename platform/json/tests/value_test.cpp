/*
 * Checks what parsed text becomes as a Value: which kind a number gets, what the typed accessors
 * answer, how object members are ordered and how strings are decoded. Most cases go through
 * read(), which parses, reports a failure and hands back a plain Value to compare. Texts that must
 * be refused go to parse() directly, since read() would count their failure against the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"

namespace orv_json {
namespace {

// A failed parse is recorded and null is returned, so the caller runs on to its own checks. The
// message is built only on failure, so error() is not called on a good result.
Value read(std::string_view text) {
  auto value = parse(text);
  EXPECT_TRUE(value.has_value()) << text << ": " << value.error().message;
  return value.value_or(Value());
}

struct NumberCase {
  std::string_view text;
  NumberKind kind;
  double as_double;
};

// Integers stay exact up to 2^64-1 and down to -2^63; one step further gives a Float rather than
// an error. As doubles, 18446744073709551615 and 18446744073709551616 are equal, so only the kind
// tells those rows apart. "-0" is a Float because an integer has no negative zero.
const NumberCase kNumbers[] = {
    {"0", NumberKind::NonNegative, 0},
    {"8", NumberKind::NonNegative, 8},
    {"18446744073709551615", NumberKind::NonNegative, 18446744073709551615.0},
    {"18446744073709551616", NumberKind::Float, 18446744073709551616.0},
    {"-8", NumberKind::Negative, -8},
    {"-9223372036854775808", NumberKind::Negative, -9223372036854775808.0},
    {"-9223372036854775809", NumberKind::Float, -9223372036854775809.0},
    {"-0", NumberKind::Float, -0.0},
    {"8.0", NumberKind::Float, 8},
    {"8e0", NumberKind::Float, 8},
    {"1E2", NumberKind::Float, 100},
    {"-1.5e-3", NumberKind::Float, -0.0015},
    {"123e-10000000", NumberKind::Float, 0},
    {"0.1e-400", NumberKind::Float, 0},
    {"4.9e-324", NumberKind::Float, 5e-324},  // subnormal, not flushed to zero
    {"2.4703282292062328e-324", NumberKind::Float, 5e-324},  // just past half the least
};

TEST(Value, NumbersKeepTheFormTheyWereWrittenIn) {
  for (const auto& [text, kind, as_double] : kNumbers) {
    Value value = read(text);
    EXPECT_EQ(value.number_kind(), kind) << text;
    EXPECT_EQ(value.as_double(), as_double) << text;
  }
  // -0.0 == 0.0 holds, so the table's comparison cannot see a lost sign.
  EXPECT_TRUE(std::signbit(*read("-0").as_double()));
  // Below the least double despite a positive exponent: the zeros after the
  // point count too, so it reads as zero rather than out of range.
  EXPECT_EQ(read("0." + std::string(400, '0') + "1e5").as_double(), 0.0);
  // Equality takes in the kind, although both give 8 from as_double().
  EXPECT_NE(read("8"), read("8.0"));
  EXPECT_EQ(read("8"), Value(8));
  EXPECT_EQ(read("-8"), Value(-8));
}

TEST(Value, IntegerAccessorsNeverConvertFloats) {
  EXPECT_EQ(read("2").as_u64(), 2u);
  EXPECT_EQ(read("2").as_i64(), 2);
  EXPECT_EQ(read("2.0").as_u64(), std::nullopt);
  EXPECT_EQ(read("2.0").as_i64(), std::nullopt);
  EXPECT_EQ(read("-2").as_u64(), std::nullopt);
  // 2^64-1 does not fit a signed 64-bit integer, so the answer is none rather than a wrapped -1.
  EXPECT_EQ(read("18446744073709551615").as_i64(), std::nullopt);
  EXPECT_EQ(read("\"2\"").as_double(), std::nullopt);
  // The kind follows the sign of the number, not the C++ type it came from. That is what lets
  // Value(8), made from an int, equal a parsed 8.
  EXPECT_EQ(Value(std::numeric_limits<std::int64_t>::max()).number_kind(), NumberKind::NonNegative);
}

TEST(Value, ObjectsHoldOneValuePerNameInByteOrder) {
  Value value = read(R"({"b":1,"a":2,"B":3,"é":4,"a":5})");
  ASSERT_TRUE(value.is_object());
  std::vector<std::string> names;
  for (const auto& [name, member] : *value.as_object()) names.push_back(name);
  // In bytes, "B" is 0x42, "a" is 0x61 and "é" begins with 0xC3, so capitals come first and
  // accented letters after plain ones.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b", "é"}));
  EXPECT_EQ(*value.find("a"), Value(5));  // the later of two equal names wins
  EXPECT_EQ(value.find("c"), nullptr);
  EXPECT_EQ(read("[1]").find("a"), nullptr);  // not an object: nothing to find
}

TEST(Value, StringsDecodeEscapesAndKeepUtf8) {
  EXPECT_EQ(*read(R"("a\"\\\/\b\f\n\r\t")").as_string(), "a\"\\/\b\f\n\r\t");
  // The last two escapes are a surrogate pair and must join into the single code point U+1D11E,
  // four bytes in UTF-8.
  EXPECT_EQ(*read(R"("\u00e9\u20AC\ud834\udd1e")").as_string(), "é€\xf0\x9d\x84\x9e");
  EXPECT_EQ(*read("\"é€𝄞\"").as_string(), "é€𝄞");
  // The size is compared because a C string literal would end at the NUL.
  EXPECT_EQ(read(R"("a\u0000b")").as_string()->size(), 3u);
}

TEST(Value, WhitespaceIsOnlySpaceTabLineFeedAndReturn) {
  EXPECT_EQ(read(" \t\r\n[ 1 ,\t2 ] \n"), Value(Array{Value(1), Value(2)}));
  // C's isspace() accepts form feed and vertical tab, but JSON does not, either before a value or
  // after one.
  EXPECT_FALSE(parse("\f1").has_value());
  EXPECT_FALSE(parse("[1\v]").has_value());
}

}  // namespace
}  // namespace orv_json
