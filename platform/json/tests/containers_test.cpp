// The containers behind Value: strings in place or on the heap, arrays and
// objects in blocks that move as bytes. The cases are the ones where such
// storage goes wrong: the in-place limit, aliasing while growing, ordering
// across the two string forms, and objects read out of order.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/json/parse.hpp"

namespace orv_json {
namespace {

TEST(String, OrdersLikeBytesAcrossBothForms) {
  // In place up to 15 bytes, on the heap from 16; embedded NULs included.
  const std::vector<std::string> sorted = {
      "", std::string("\0", 1), "a", std::string("a\0", 2), std::string("a\0b", 3), "ab",
      "abcdefghijklmno", "abcdefghijklmnop", "abcdefghijklmnoq", "b", "\xc3\xa9", "\xff"};
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    for (std::size_t j = 0; j < sorted.size(); ++j) {
      const String a(sorted[i]), b(sorted[j]);
      EXPECT_EQ(a < b, i < j) << i << " " << j;
      EXPECT_EQ(a == b, i == j) << i << " " << j;
    }
    EXPECT_EQ(String(sorted[i]).view(), sorted[i]);
  }
}

TEST(String, CopiesAndMovesKeepTheText) {
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    String original(text);
    String copy(original);
    String moved(std::move(original));
    EXPECT_EQ(copy, text);
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(original.empty());  // NOLINT: moved-from strings are empty
    copy = moved;
    EXPECT_EQ(copy, text);
  }
}

TEST(Array, GrowsAndShiftsWithoutLosingItems) {
  Array items;
  for (int i = 0; i < 5; ++i) items.push_back(Value(fmt::format("a long item number {}", i)));
  items.push_back(items[0]);  // an item of its own, while the block grows
  items.insert(items.begin(), Value(-1));
  items.insert(items.begin() + 3, items.back());
  items.erase(items.begin() + 1, items.begin() + 3);
  const Array expected = {-1, "a long item number 0", "a long item number 2", "a long item number 3",
                          "a long item number 4", "a long item number 0"};
  EXPECT_EQ(items, expected);
  items.resize(2);
  EXPECT_EQ(items, (Array{-1, "a long item number 0"}));
}

TEST(Object, KeepsOrAddsLikeAMapOfNames) {
  Object members{{"b", 1}, {"a", 2}, {"b", 3}};  // the first of a repeated name stays
  EXPECT_EQ(members, (Object{{"a", 2}, {"b", 1}}));
  EXPECT_FALSE(members.insert({"a", 9}).second);
  EXPECT_FALSE(members.insert_or_assign("a", 4).second);
  members["a long name past the in-place limit"] = true;
  members.erase("b");
  const Object expected{{"a", 4}, {"a long name past the in-place limit", true}};
  EXPECT_EQ(members, expected);
  const Object copy = members;
  members.clear();
  EXPECT_EQ(copy, expected);
}

TEST(Reader, ObjectsOutOfOrderKeepTheLastOfEachName) {
  // Enough members for the ordering of large objects, with repeats spread
  // over the text, and nested objects that close while the outer is pending.
  std::string text = "{";
  Object expected;
  for (int i = 0; i < 200; ++i) {
    const std::string name = fmt::format("name {:03}", (i * 37) % 90);
    if (i) text += ',';
    fmt::format_to(std::back_inserter(text), R"("{}":{{"at":{}}})", name, i);
    expected.insert_or_assign(name, Object{{"at", i}});
  }
  text += '}';
  auto value = parse(text);
  ASSERT_TRUE(value.has_value()) << value.error().message;
  EXPECT_EQ(*value, Value(expected));
  EXPECT_EQ(value->as_object()->size(), 90u);
}

TEST(Reader, DecimalsReadAsTheNearestDouble) {
  // Digits that fit 53 bits take a shortcut; these sit on either side of it.
  for (std::string_view text :
       {"0.1", "0.3", "-0.0", "123.456", "9007199254740991.5", "9007199254740993.0", "4503599627370497.5",
        "1e22", "1e23", "1.5e-22", "2.2250738585072014e-308", "179.7693134862315e306", "0.000001",
        "12345678901234567890.5", "-180.0000", "89.99999999999999"}) {
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    auto value = parse(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_EQ(value->number_kind(), NumberKind::Float) << text;
    EXPECT_EQ(*value->as_double(), expected) << text;
    EXPECT_EQ(std::signbit(*value->as_double()), std::signbit(expected)) << text;
  }
}

}  // namespace
}  // namespace orv_json
