// The pull interface, as record readers use it: members in document order,
// repeated names intact, positions for their own errors.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/json/reader.hpp"

namespace orv_json {
namespace {

using Members = std::vector<std::pair<std::string, Value>>;

// Drains one object into a list of pairs. Each turn takes a name and then its value, and the first
// error from either step ends the loop and goes to the caller, dropping the members gathered so
// far.
std::expected<Members, Error> read_members(Reader& reader) {
  Members members;
  if (auto ok = reader.begin_object(); !ok) return std::unexpected(ok.error());
  while (true) {
    auto name = reader.next_member();
    if (!name) return std::unexpected(name.error());
    // An empty optional is the normal end, not a failure. The closing brace has been consumed by
    // then, which is why a caller can go straight on to finish().
    if (!*name) return members;
    auto value = reader.read_value();
    if (!value) return std::unexpected(value.error());
    // The outer star opens the optional and the inner one the expected, both checked above.
    // Appending to a vector, rather than filling a map, keeps both "op" entries of the first test.
    members.emplace_back(std::move(**name), std::move(*value));
  }
}

TEST(ReaderPull, MembersComeInDocumentOrderWithRepeats) {
  Reader reader(R"( {"op":"tap","b":[1,{"x":2}],"op":"key","a":null} )");
  auto members = read_members(reader);
  ASSERT_TRUE(members.has_value()) << members.error().message;
  EXPECT_EQ(*members, (Members{{"op", Value("tap")},
                               {"b", Value(Array{Value(1), Value(Object{{"x", Value(2)}})})},
                               {"op", Value("key")},
                               {"a", Value()}}));
  EXPECT_TRUE(reader.finish().has_value());
}

TEST(ReaderPull, ElementsAndPeek) {
  Reader reader(R"(["t", {"op":1}, 2])");
  ASSERT_EQ(reader.peek(), Next::Array);
  ASSERT_TRUE(reader.begin_array().has_value());
  ASSERT_EQ(reader.next_element().value(), true);
  EXPECT_EQ(reader.read_string().value(), "t");
  ASSERT_EQ(reader.next_element().value(), true);
  EXPECT_EQ(reader.peek(), Next::Object);
  // Peeking at the inner object does not enter it, so only the outer array counts towards the
  // depth.
  EXPECT_EQ(reader.depth(), 1u);
  // Skips the whole of {"op":1}, so the next call to next_element() is again about the outer
  // array.
  ASSERT_TRUE(reader.skip_value().has_value());
  ASSERT_EQ(reader.next_element().value(), true);
  EXPECT_EQ(reader.peek(), Next::Number);
  EXPECT_EQ(reader.read_value().value(), Value(2));
  // The false answer also closes the array: the depth falls to 0 and nothing is left to peek at,
  // with no call to end_array().
  EXPECT_EQ(reader.next_element().value(), false);
  EXPECT_EQ(reader.depth(), 0u);
  EXPECT_EQ(reader.peek(), Next::End);
}

TEST(ReaderPull, RecordErrorsCarryThePositionAfterWhatWasRead) {
  // On the first line the brace is column 1, "op" fills 2 to 5, the colon is 6 and the 5 is 7. The
  // error therefore points at the last character read, not at the comma after it. Columns start
  // again after the line feed, so the 1 on the second line is also at column 7.
  Reader reader("{\"op\":5,\n \"id\":1}");
  ASSERT_TRUE(reader.begin_object().has_value());
  ASSERT_EQ(reader.next_member().value(), std::optional<std::string>("op"));
  ASSERT_TRUE(reader.read_value().has_value());
  EXPECT_EQ(reader.error("invalid type: integer `5`, expected variant identifier").message,
            "invalid type: integer `5`, expected variant identifier at line 1 column 7");
  ASSERT_TRUE(reader.next_member().has_value());
  ASSERT_TRUE(reader.skip_value().has_value());
  EXPECT_EQ(reader.position(), (Position{2, 7}));
}

TEST(ReaderPull, PeekClassifiesWithoutConsuming) {
  // The first character after any white space decides the kind. An unclosed "[" or "{" is still
  // classified, and a stray "]" is Other, not End.
  const std::pair<std::string_view, Next> cases[] = {
      {" null", Next::Null}, {"true", Next::Bool},  {"false", Next::Bool},
      {"-1", Next::Number},  {"7", Next::Number},   {"\"s\"", Next::String},
      {"[", Next::Array},    {"{", Next::Object},   {"  ", Next::End},
      {"x", Next::Other},    {"]", Next::Other},
  };
  for (auto [text, next] : cases) {
    Reader reader(text);
    EXPECT_EQ(reader.peek(), next) << text;
    EXPECT_EQ(reader.peek(), next) << text;
  }
}

TEST(ReaderPull, EndArrayRefusesFurtherElements) {
  // In ["t",{} ,1] the comma is column 9, and that is where the error points, not at the 1 behind
  // it. In ["t",{}, ] a bracket follows the comma, so the complaint becomes a trailing comma at
  // the bracket, column 10. An empty message stands for success.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"(["t",{}])", ""},
      {R"(["t",{} ,1])", "trailing characters at line 1 column 9"},
      {R"(["t",{} 1])", "trailing characters at line 1 column 9"},
      {R"(["t",{}, ])", "trailing comma at line 1 column 10"},
      {R"(["t",{})", "EOF while parsing a list at line 1 column 7"},
  };
  for (auto [text, message] : cases) {
    Reader reader(text);
    ASSERT_TRUE(reader.begin_array().has_value());
    // end_array() is called straight after the second element, without a next_element() call that
    // would have taken the bracket itself.
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(reader.next_element().value(), true);
      ASSERT_TRUE(reader.skip_value().has_value());
    }
    auto end = reader.end_array();
    EXPECT_EQ(end ? "" : end.error().message, message) << text;
    if (end) {
      EXPECT_EQ(reader.depth(), 0u);
    }
  }
}

// What comes after an element decides whether there is another.
TEST(ReaderPull, NextElementRefusesWhatCannotStartAnother) {
  // A missing comma is worded differently here than by end_array(), since another element would
  // have been welcome. Input that stops after a comma lacks a value, while input that stops after
  // an element lacks the rest of the list.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"[1,2]", ""},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1 , ]", "trailing comma at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
  };
  for (auto [text, message] : cases) {
    Reader reader(text);
    ASSERT_TRUE(reader.begin_array().has_value());
    ASSERT_EQ(reader.next_element().value(), true);
    ASSERT_TRUE(reader.skip_value().has_value());
    auto next = reader.next_element();
    EXPECT_EQ(next ? "" : next.error().message, message) << text;
  }
}

TEST(ReaderPull, AskingForItemsOutsideAnyContainerIsACallersFault) {
  Reader reader("[]");
  ASSERT_TRUE(reader.begin_array().has_value());
  // This call closes the only container, so both calls below have nothing to work on. Misuse of
  // that kind throws a Panic, whereas bad text comes back as an Error.
  ASSERT_EQ(reader.next_element().value(), false);
  EXPECT_THROW((void)reader.next_element(), orv::Panic);
  EXPECT_THROW((void)reader.next_member(), orv::Panic);
}

TEST(ReaderPull, ReadStringRefusesOtherValues) {
  Reader reader("5");
  // The column is that of the refused value's first character.
  EXPECT_EQ(reader.read_string().error().message, "expected value at line 1 column 1");
}

}  // namespace
}  // namespace orv_json
