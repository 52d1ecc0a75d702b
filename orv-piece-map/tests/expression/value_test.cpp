/*
 * Checks the values that expressions work on and the types that describe them. Values are turned
 * into text and JSON, read back through the JSON parser, copied, moved, compared and searched.
 * Types are derived from values, matched against each other by check_subtype and printed. The
 * number table is shared by the text test and the JSON round trip, so a new row must hold in both.
 */
#include "orv/piece_map/expression/value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv/json/parse.hpp"
#include "orv/piece_map/expression/number_text.hpp"

namespace {

using namespace orv_piece_map::expression;
using K = ExprType::Kind;

struct NumberCase {
  double value;
  std::string_view text;
};

// Negative zero loses its sign. Plain digits are used from 1e-6 up to just below 1e21, and an
// exponent outside that range. Fractions carry as many digits as it takes to read back as the same
// double, which is why 0.1 + 0.2 needs seventeen.
const NumberCase kNumbers[] = {
    {-0.0, "0"},
    {42, "42"},
    {-7, "-7"},
    {1e20, "100000000000000000000"},
    {1152921504606846976.0, "1152921504606846976"},
    {999999999999999868928.0, "999999999999999868928"},  // largest double below 1e21
    {1e21, "1e+21"},
    {1.5e300, "1.5e+300"},
    {0.5, "0.5"},
    {123.456, "123.456"},
    {0.000001, "0.000001"},
    {0.0000001, "1e-7"},
    {2.5e-10, "2.5e-10"},
    {0.1 + 0.2, "0.30000000000000004"},
    {1.0 / 3.0, "0.3333333333333333"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {std::numeric_limits<double>::infinity(), "Infinity"},
    {-std::numeric_limits<double>::infinity(), "-Infinity"},
};

TEST(NumberToString, FollowsTheLanguageForms) {
  for (const auto& c : kNumbers) EXPECT_EQ(number_to_string(c.value), c.text) << c.text;
}

TEST(ExprValue, TextAndJsonForms) {
  // A null alone is empty text, yet inside an array it is written as null. to_text_or_null spells
  // it out in both places.
  EXPECT_EQ(ExprValue().to_string(), "");
  EXPECT_EQ(ExprValue().to_json(), "null");
  EXPECT_EQ(ExprValue(std::nan("")).to_json(), "null");
  EXPECT_EQ(ExprValue().to_text_or_null(), "null");
  EXPECT_EQ(ExprValue(ExprValue::Array{1, Null{}, "a"}).to_string(), "[1,null,\"a\"]");
  // Keys come out sorted, whatever order they were added in, and the newline is escaped.
  ExprValue::Object object;
  object["b"] = 1;
  object["a"] = "x\n";
  EXPECT_EQ(ExprValue(object).to_json(), "{\"a\":\"x\\n\",\"b\":1}");
  const Color red_half{1, 0, 0, 0.5};
  EXPECT_EQ(ExprValue(red_half).to_string(), "rgba(255,0,0,0.5)");
  // The JSON form holds channels multiplied by alpha, so red 1 at alpha 0.5 is written as 0.5. The
  // text form above keeps the full 255.
  EXPECT_EQ(ExprValue(red_half).to_json(), "{\"r\":0.5,\"g\":0,\"b\":0,\"a\":0.5}");
  EXPECT_EQ(ExprValue(ResolvedImage{"pin", true}).to_json(), "{\"name\":\"pin\",\"available\":true}");
  EXPECT_EQ(ExprValue(CollatorValue{}).to_string(), "{}");
  FormattedSection a, image, b;
  a.text = "a";
  image.image = "x";
  b.text = "b";
  // The image section adds nothing to the text.
  EXPECT_EQ(ExprValue(ExprValue::Formatted{a, image, b}).to_string(), "ab");
}

TEST(ExprValue, JsonFormReadsBackAsTheSameValue) {
  std::string every_control_character;
  // The loop starts at the zero character, so the string must be handled by its length and not as
  // a C string.
  for (char c = 0; c < 0x20; ++c) every_control_character += c;
  const std::string texts[] = {every_control_character, "\"\\/", "\x7f\u00e9\u2028\U0001F642", ""};
  ExprValue::Object object;
  // Each text serves as key and as value, so escaping is tested in both places, the empty key
  // included.
  for (const std::string& text : texts) object[text] = text;
  ExprValue::Array numbers;
  for (const auto& c : kNumbers) numbers.emplace_back(c.value);
  object["numbers"] = numbers;

  const std::string json = ExprValue(object).to_json();
  const auto read = orv_json::parse(json);
  ASSERT_TRUE(read) << json;
  for (const std::string& text : texts) {
    const orv_json::Value* member = read->find(text);
    ASSERT_TRUE(member && member->as_string()) << json;
    EXPECT_EQ(member->as_string()->view(), text);
  }
  const auto& read_numbers = *read->find("numbers")->as_array();
  // The sizes must agree before the loop below uses one index for both lists.
  ASSERT_EQ(read_numbers.size(), std::size(kNumbers));
  for (std::size_t i = 0; i < read_numbers.size(); ++i) {
    const double written = kNumbers[i].value;
    // Finite numbers must read back equal; -0.0 passes although it is written as 0, since the two
    // compare equal. NaN and the infinities were written as null.
    if (std::isfinite(written)) EXPECT_EQ(read_numbers[i].as_double(), written) << kNumbers[i].text;
    else EXPECT_TRUE(read_numbers[i].is_null()) << kNumbers[i].text;
  }
}

// Items that share a scalar type give the array that item type, and mixed ones give value. A
// single nested array keeps its full type, while two nested arrays give value even when their
// types agree.
TEST(ExprValue, TypeOfArraysFollowsTheirItems) {
  using A = ExprValue::Array;
  EXPECT_EQ(ExprValue(A{1, 2}).type_of().to_string(), "array<number, 2>");
  EXPECT_EQ(ExprValue(A{1, "a"}).type_of().to_string(), "array<value, 2>");
  EXPECT_EQ(ExprValue(A{A{1}, A{2}}).type_of().to_string(), "array<value, 2>");
  EXPECT_EQ(ExprValue(A{A{1}}).type_of().to_string(), "array<array<number, 1>, 1>");
  EXPECT_EQ(ExprValue(A{}).type_of().to_string(), "array<value, 0>");
}

TEST(ExprValue, LargeKindsCopyDeeplyAndSurviveBeingMovedFrom) {
  // Objects, images and collators live on the heap behind the value.
  const ExprValue object(ExprValue::Object{{"name", ExprValue("Main Street")}, {"rank", ExprValue(3)}});
  const ExprValue image(ResolvedImage{"park-icon", true});
  const ExprValue collator(CollatorValue{true, false, std::string("de")});
  for (const ExprValue* original : {&object, &image, &collator}) {
    // Works on a copy, so the originals stay intact for the checks after the loop.
    ExprValue copy = *original;
    EXPECT_EQ(copy, *original);
    EXPECT_EQ(copy.kind(), original->kind());
    ExprValue taken = std::move(copy);
    EXPECT_EQ(taken, *original);
    // A moved-from value still reads as its kind, empty, and copies safely.
    EXPECT_EQ(copy.kind(), original->kind());
    ExprValue again = copy;
    EXPECT_EQ(again, copy);
    EXPECT_NO_THROW((void)copy.to_json());
  }
  EXPECT_EQ(object.as_object()->at("name"), ExprValue("Main Street"));
  EXPECT_EQ(image.as_image()->name, "park-icon");
  EXPECT_EQ(collator.as_collator()->locale, "de");
  // Keeping the large kinds on the heap holds each value to the size of a string plus a pointer. A
  // large kind stored in place would break this limit.
  EXPECT_LE(sizeof(ExprValue), sizeof(std::string) + sizeof(void*));
}

// compare follows the language's operators and differs from ==, which the tests use for whole
// values. A list or a color is not Equal even to itself, and ordering a number against a string is
// false in both directions. Strings compare character by character, a prefix coming first.
TEST(ExprValue, ComparisonOnlyRelatesScalars) {
  using A = ExprValue::Array;
  const ExprValue list(A{1, 2});
  EXPECT_FALSE(ExprValue::compare(list, CompareOp::Equal, list));
  EXPECT_TRUE(ExprValue::compare(list, CompareOp::NotEqual, list));
  EXPECT_FALSE(ExprValue::compare(1, CompareOp::Less, "a"));
  EXPECT_FALSE(ExprValue::compare(1, CompareOp::GreaterEqual, "a"));
  EXPECT_TRUE(ExprValue::compare("ab", CompareOp::Less, "b"));
  EXPECT_TRUE(ExprValue::compare("a", CompareOp::Less, "ab"));
  EXPECT_FALSE(ExprValue::compare(std::nan(""), CompareOp::LessEqual, 1));
  EXPECT_TRUE(ExprValue::compare(Null{}, CompareOp::Equal, Null{}));
  EXPECT_FALSE(ExprValue::compare(Color{1, 0, 0, 1}, CompareOp::Equal, Color{1, 0, 0, 1}));
}

TEST(ExprValue, SearchMatchesScalarsOnly) {
  using A = ExprValue::Array;
  // NaN equals nothing, so searching for it finds nothing, even in an array that holds it.
  EXPECT_EQ(array_index_of(A{std::nan("")}, std::nan(""), 0), std::nullopt);
  EXPECT_EQ(array_index_of(A{1, Null{}}, Null{}, 0), 1u);
  // The search starts at index 1 and skips the first match, but the result still counts from the
  // start of the array.
  EXPECT_EQ(array_index_of(A{1, 2, 1}, 1, 1), 2u);
  EXPECT_EQ(array_index_of(A{1}, 1, 5), std::nullopt);
  EXPECT_FALSE(array_contains(A{A{1}}, A{1}));
  // Positions count characters, not bytes: the accented letter is one character, so "llo" starts
  // at 2.
  EXPECT_EQ(chars_index_of(U"h\u00e9llo", U"llo", 0, 5), 2u);
  // An empty needle is found right where the search starts.
  EXPECT_EQ(chars_index_of(U"abc", U"", 1, 3), 1u);
  // Six bytes of UTF-8, of which two form one character.
  EXPECT_EQ(char_count("h\xC3\xA9llo"), 5u);
}

// One question to check_subtype: may actual stand where expected is asked for? No message means
// yes.
struct SubtypeCase {
  ExprType expected;
  ExprType actual;
  std::optional<std::string> message;
};

TEST(CheckSubtype, AcceptsAndRejectsWithTheOuterTypes) {
  // An array without items fits any item type, but a fixed length must still match: it suits
  // array<number> and array<number, 0>, not array<number, 2>.
  const ExprType empty = ExprType::array(ExprType(), 0);
  // Enumerations and strings are accepted for each other in both directions, so the listed words
  // are not checked at this level.
  const ExprType line_cap = ExprType::enumeration({"butt", "round", "square"});
  const SubtypeCase cases[] = {
      {K::Number, K::String, "Expected number but found string instead."},
      {ExprType::array(K::Number), ExprType::array(K::String, 2),
       "Expected array<number> but found array<string, 2> instead."},
      {ExprType::array(K::Number), empty, std::nullopt},
      {ExprType::array(K::Number, 0), empty, std::nullopt},
      {ExprType::array(K::Number, 2), empty, "Expected array<number, 2> but found array<value, 0> instead."},
      {K::Value, K::Collator, "Expected value but found collator instead."},
      {line_cap, K::String, std::nullopt},
      {K::String, line_cap, std::nullopt},
      {K::Number, K::Error, std::nullopt},
      {K::Value, ExprType::array(K::Number, 3), std::nullopt},
      {ExprType::array(K::Number, 2), ExprType::array(K::Number, 3),
       "Expected array<number, 2> but found array<number, 3> instead."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_subtype(c.expected, c.actual), c.message)
        << c.expected.to_string() << " <- " << c.actual.to_string();
}

// An array of value without a length prints as plain "array" and equals the default one. Equality
// looks at the item type, whereas same_kind ignores both item type and length.
TEST(ExprType, ArrayNamesAndEquality) {
  EXPECT_EQ(ExprType::array(ExprType(), 3).to_string(), "array<value, 3>");
  EXPECT_EQ(ExprType::array().to_string(), "array");
  EXPECT_EQ(ExprType::array(ExprType()), ExprType::array());
  EXPECT_FALSE(ExprType::array(K::Number) == ExprType::array(K::String));
  EXPECT_TRUE(ExprType::array(K::Number).same_kind(ExprType::array(K::String, 2)));
  EXPECT_EQ(ExprType::enumeration({"a"}).to_string(), "string");
}

}  // namespace
