/*
 * Checks the text made from values, both by to_json() for a whole Value and by Writer, which
 * appends to a string piece by piece. Fixed cases pin down the order, escapes and number forms,
 * and the property test at the end feeds generated values through to_json() and parse() and
 * expects equal ones back. That round trip rests on floats keeping a mark that they are floats,
 * and on values without a JSON form being kept out.
 */
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <limits>

#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"

namespace orv_json {
namespace {

std::string written(const Value& value) {
  auto text = to_json(value);
  EXPECT_TRUE(text.has_value());
  return text.value_or("");
}

TEST(Writer, ObjectsComeOutInNameOrderWithoutWhitespace) {
  EXPECT_EQ(written(*parse(R"( { "b" : 1 , "a" : [ 2.0 , null , true ] } )")),
            R"({"a":[2.0,null,true],"b":1})");
  EXPECT_EQ(written(Value(Object{})), "{}");
  EXPECT_EQ(written(Value(Array{})), "[]");
}

TEST(Writer, StringsEscapeOnlyWhatJsonRequires) {
  EXPECT_EQ(written(Value("q\"b\\t\tn\nr\rf\fb\b\x01\x1f/é")),
            R"("q\"b\\t\tn\nr\rf\fb\b\u0001\u001f/é")");
}

struct FloatCase {
  double value;
  std::string_view text;
};

// Each text has just enough digits to read back as the same double. Whole numbers get ".0",
// without which 1.0 would come back as an integer and compare unequal. Plain notation holds at
// 1e15 and 0.0001, while 1e16 and 0.00001 take an exponent, which has a sign and at least two
// digits.
const FloatCase kFloats[] = {
    {1.0, "1.0"},         {-0.0, "-0.0"},       {0.0, "0.0"},
    {0.1, "0.1"},         {1.5, "1.5"},         {100.0, "100.0"},
    {1e15, "1000000000000000.0"},               {1e16, "1e+16"},
    {1.5e300, "1.5e+300"}, {0.0001, "0.0001"},  {0.00001, "1e-05"},
    {1.0 / 3, "0.3333333333333333"},            {5e-324, "5e-324"},
    {0.30000000000000004, "0.30000000000000004"},
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
};

TEST(Writer, FloatsAreShortestAndStayFloats) {
  for (const auto& [value, text] : kFloats) {
    EXPECT_EQ(written(Value(value)), text) << value;
  }
  // JSON has no form for NaN or the infinities, so they turn into null and do not read back as
  // numbers.
  EXPECT_EQ(written(Value(std::nan(""))), "null");
  EXPECT_EQ(written(Value(-std::numeric_limits<double>::infinity())), "null");
}

TEST(Writer, IntegersKeepTheirSign) {
  EXPECT_EQ(written(Value(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
  EXPECT_EQ(written(Value(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
}

TEST(Writer, InvalidUtf8HasNoJsonForm) {
  EXPECT_FALSE(to_json(Value("a\xff")).has_value());
  // Member names are checked as well as string values; the bytes 0xC0 and 0xFF never occur in
  // UTF-8.
  EXPECT_FALSE(to_json(Value(Object{{"\xc0", Value()}})).has_value());
}

TEST(Writer, StreamsMembersInTheOrderGiven) {
  std::string out;
  Writer writer(out);
  writer.begin_object().key("ok").boolean(true).key("error").string("x");
  // The caller gives no commas; the writer places them. number_text() puts its text in as it
  // stands, so 1e-7 keeps its one-digit exponent.
  writer.key("list").begin_array().number(std::uint64_t{1}).number(std::int64_t{-2}).number(2.0).number_text("1e-7");
  writer.begin_object().end_object().end_array();
  // Only calls to key() keep their order. An object passed as a Value is written in name order, so
  // "a" comes before "z".
  writer.key("data").value(*parse(R"({"z":1,"a":2})")).end_object();
  EXPECT_TRUE(writer.ok());
  EXPECT_EQ(out, R"({"ok":true,"error":"x","list":[1,-2,2.0,1e-7,{}],"data":{"a":2,"z":1}})");
}

// Values whose text must read back to an equal value.
rc::Gen<Value> arbitrary_value(int depth) {
  // Infinities and NaN are filtered out because they would be written as null and fail the
  // comparison. Strings are arbitrary bytes.
  auto scalars = rc::gen::oneOf(
      rc::gen::just(Value()),
      rc::gen::map(rc::gen::arbitrary<bool>(), [](bool b) { return Value(b); }),
      rc::gen::map(rc::gen::arbitrary<std::uint64_t>(), [](auto n) { return Value(n); }),
      rc::gen::map(rc::gen::arbitrary<std::int64_t>(), [](auto n) { return Value(n); }),
      rc::gen::map(rc::gen::suchThat(rc::gen::arbitrary<double>(),
                                     [](double f) { return std::isfinite(f); }),
                   [](double f) { return Value(f); }),
      rc::gen::map(rc::gen::string<std::string>(), [](std::string s) { return Value(s); }));
  // Ends the recursion, which runs while the generator is being built, not when a value is drawn.
  // With depth 3, at most three containers nest.
  if (depth == 0) return scalars;
  // The smaller size applies to the items and names, not to the container holding them.
  return rc::gen::oneOf(
      scalars,
      rc::gen::map(rc::gen::container<Array>(
                       rc::gen::resize(4, arbitrary_value(depth - 1))),
                   [](Array items) { return Value(std::move(items)); }),
      rc::gen::map(rc::gen::container<Object>(rc::gen::resize(4, rc::gen::string<std::string>()),
                                              rc::gen::resize(4, arbitrary_value(depth - 1))),
                   [](Object members) { return Value(std::move(members)); }));
}

RC_GTEST_PROP(Writer, WrittenTextReadsBackToTheSameValue, ()) {
  const Value value = *arbitrary_value(3);
  const auto text = to_json(value);
  // Discards the case instead of failing it.
  RC_PRE(text.has_value());  // generated texts may be invalid UTF-8
  const auto back = parse(*text);
  RC_ASSERT(back.has_value());
  // Also catches a number that changed kind on the way, such as a Float returning as an integer.
  RC_ASSERT(*back == value);
}

}  // namespace
}  // namespace orv_json
