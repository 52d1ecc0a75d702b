// Syntax errors: their texts and positions are part of the automation wire
// format, so each case pins both.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <regex>
#include <string>

#include "orv/json/parse.hpp"

namespace orv_json {
namespace {

// One text to refuse and the whole message expected for it. Both are views made from string
// literals, so a text here can't hold a NUL byte: the view would end there.
struct Case {
  std::string_view text;
  std::string_view message;
};

// Columns count the bytes read on the line, the offending one included, or all of them when the
// text ends too early. "[1,]" gives 4 for the bracket, "[1," gives 3 and the empty text 0. Bad
// UTF-8 is placed at the first byte of its sequence.
constexpr Case kSyntaxErrors[] = {
    {"", "EOF while parsing a value at line 1 column 0"},
    {"   ", "EOF while parsing a value at line 1 column 3"},
    {"[", "EOF while parsing a list at line 1 column 1"},
    {"[1", "EOF while parsing a list at line 1 column 2"},
    {"[1,", "EOF while parsing a value at line 1 column 3"},
    {"{", "EOF while parsing an object at line 1 column 1"},
    {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
    {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
    {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
    {"\"abc", "EOF while parsing a string at line 1 column 4"},
    {"1 2", "trailing characters at line 1 column 3"},
    {"{} x", "trailing characters at line 1 column 4"},
    {"[1,]", "trailing comma at line 1 column 4"},
    {"{\"a\":1,}", "trailing comma at line 1 column 8"},
    {"[1 2]", "expected `,` or `]` at line 1 column 4"},
    {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
    {"{\"a\" 1}", "expected `:` at line 1 column 6"},
    {"{1:2}", "key must be a string at line 1 column 2"},
    {"{\"a\":1,2:3}", "key must be a string at line 1 column 8"},
    {"[,1]", "expected value at line 1 column 2"},
    {"x", "expected value at line 1 column 1"},
    {"'a'", "expected value at line 1 column 1"},
    {"+1", "expected value at line 1 column 1"},
    {".5", "expected value at line 1 column 1"},
    {"tru", "EOF while parsing a value at line 1 column 3"},
    {"trux", "expected ident at line 1 column 4"},
    {"nul", "EOF while parsing a value at line 1 column 3"},
    {"NaN", "expected value at line 1 column 1"},
    {"01", "invalid number at line 1 column 2"},
    {"-", "EOF while parsing a value at line 1 column 1"},
    {"-a", "invalid number at line 1 column 2"},
    {"1.", "EOF while parsing a value at line 1 column 2"},
    {"1.e3", "invalid number at line 1 column 3"},
    {"1e", "EOF while parsing a value at line 1 column 2"},
    {"1e+x", "invalid number at line 1 column 4"},
    {"1e400", "number out of range at line 1 column 5"},
    {"-1e400", "number out of range at line 1 column 6"},
    {"\"\\x\"", "invalid escape at line 1 column 3"},
    {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
    {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 8"},
    {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
    {"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 7"},
    {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
    {"\"\xc0\xaf\"", "invalid unicode code point at line 1 column 2"},      // overlong "/"
    {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 2"},  // a surrogate
    {"\"\xf4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"},  // past U+10FFFF
    {"\"\xe2\x82\"", "invalid unicode code point at line 1 column 2"},  // cut short
    {"\"\x80\"", "invalid unicode code point at line 1 column 2"},          // a lone continuation
    {"\"\xe0\x80\xaf\"", "invalid unicode code point at line 1 column 2"},  // overlong, 3 bytes
    {"\"\xf0\x80\x80\xaf\"", "invalid unicode code point at line 1 column 2"},  // overlong, 4 bytes
    // Past the first 16 bytes, and after an escape, strings are scanned by
    // other loops that make the same checks.
    {"\"0123456789abcdef\xff\"", "invalid unicode code point at line 1 column 18"},
    {"\"0123456789abcdef\x1f\"",
     "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 18"},
    {"\"\\n\xff\"", "invalid unicode code point at line 1 column 4"},
    {"\"\\n\xed\xa0\x80\"", "invalid unicode code point at line 1 column 4"},
    {"\"\\n\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
    {"\"\\n", "EOF while parsing a string at line 1 column 3"},
    {"\xef\xbb\xbf{}", "expected value at line 1 column 1"},  // a byte order mark is not JSON
    // Lines count from 1 and columns restart after each line feed.
    {"[\n1,\n  x]", "expected value at line 3 column 3"},
    {"{\n\"a\":1\n}\n\nz", "trailing characters at line 5 column 1"},
    {"[1,\r\n]", "trailing comma at line 2 column 1"},
};

TEST(ReaderErrors, SyntaxErrorsNameTheFaultAndItsPosition) {
  for (const auto& [text, message] : kSyntaxErrors) {
    auto result = parse(text);
    // ASSERT leaves the test at the first text that is accepted, because error() must not be
    // called on a result that holds a value. A wrong message is just noted, and the loop goes on
    // to the next row.
    ASSERT_FALSE(result.has_value()) << text;
    EXPECT_EQ(result.error().message, message) << text;
  }
}

// Balanced brackets around nothing: two levels of square brackets give [[]].
std::string nested(std::size_t levels, char open, char close) {
  return std::string(levels, open) + std::string(levels, close);
}

TEST(ReaderErrors, NestingStopsAtTheLimit) {
  EXPECT_TRUE(parse(nested(127, '[', ']')).has_value());
  // The opening bracket of level 128 is refused as soon as it is met, so the column is its own and
  // the closing brackets play no part.
  EXPECT_EQ(parse(nested(128, '[', ']')).error().message,
            "recursion limit exceeded at line 1 column 128");

  std::string objects;
  // Each opening takes five bytes, so the brace of level 128 comes after 127 * 5 = 635 bytes and
  // is byte 636. The objects are left unclosed, but the limit is met before the end of the text.
  for (int i = 0; i < 128; ++i) objects += "{\"a\":";
  EXPECT_EQ(parse(objects).error().message, "recursion limit exceeded at line 1 column 636");

  // The limit counts open levels, not brackets seen: siblings never add up.
  std::string siblings = "[";
  // Each sibling is 100 levels deep inside the outer array, 101 open at most. A count that didn't
  // go down on closing would pass 127 within the second sibling. The 1 added below keeps the last
  // comma from being a trailing one.
  for (int i = 0; i < 1000; ++i) siblings += nested(100, '[', ']') + ",";
  siblings += "1]";
  EXPECT_TRUE(parse(siblings).has_value());
}

TEST(ReaderErrors, HundredThousandOpeningBracketsFailCleanly) {
  for (char open : {'[', '{'}) {
    std::string text(100'000, open);
    // A brace can't follow a brace directly, as a name must come first: {{ would be refused as a
    // bad key at byte 2 and never reach the limit. So each level gets a name and a colon.
    if (open == '{') {
      text.clear();
      for (int i = 0; i < 100'000; ++i) text += "{\"k\":";
    }
    auto result = parse(text);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().message.starts_with("recursion limit exceeded at line 1 column "))
        << result.error().message;
  }
}

TEST(ReaderErrors, LossyReadingReplacesInvalidUtf8InsteadOfFailing) {
  // The literal is split after \xff because a hex escape takes in all the hex digits that follow,
  // and b is one.
  auto value = parse_lossy("[\"a\xff" "b\"]");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value, Value(Array{Value("a\xef\xbf\xbd" "b")}));
  // Broken JSON is still an error; its column counts bytes of the mended text.
  EXPECT_EQ(parse_lossy("[\xff]").error().message, "expected value at line 1 column 2");
}

// Texts made of JSON's own bytes reach every branch of the reader; whatever
// they hold, reading ends in a value or in a positioned message.
RC_GTEST_PROP(ReaderErrors, AnyTextReadsOrFailsWithAPositionedMessage, ()) {
  // The letters are enough to spell true, false and null. The two bytes of \xc3\xa9 are drawn
  // singly, so broken sequences turn up as well as whole ones.
  static const std::string alphabet = "[]{}\",:0123456789-+.eEtruefalsn\\u \n\t\x01\xc3\xa9\xff";
  const auto text = *rc::gen::container<std::string>(rc::gen::elementOf(alphabet));
  // Lines start at 1, but a column may be 0, as it is for the empty text. The pattern is static so
  // that it is built once for all runs of the property.
  static const std::regex positioned(".+ at line [1-9][0-9]* column [0-9]+");
  const auto result = parse(text);
  if (!result) RC_ASSERT(std::regex_match(result.error().message, positioned));
}

}  // namespace
}  // namespace orv_json
