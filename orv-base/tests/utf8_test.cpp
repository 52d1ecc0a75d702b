#include "orv/base/utf8.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace utf8 = orv::utf8;

struct ValidityCase {
  std::string_view text;
  std::optional<std::size_t> first_invalid;
};

const ValidityCase kValidity[] = {
    {"", std::nullopt},
    {"plain", std::nullopt},
    {"caf\xC3\xA9", std::nullopt},
    {"\xF0\x9F\x97\xBA map", std::nullopt},
    {"a\x80", 1},                 // stray continuation byte
    {"\xC0\xAF", 0},              // overlong "/"
    {"\xED\xA0\x80", 0},          // surrogate U+D800
    {"\xF4\x90\x80\x80", 0},      // past U+10FFFF
    {"ok\xE2\x82", 2},            // truncated sequence
};

TEST(Utf8, FindsTheFirstInvalidByte) {
  for (const auto& c : kValidity) EXPECT_EQ(utf8::first_invalid(c.text), c.first_invalid) << c.text;
}

TEST(Utf8, DecodesCodePointsAndReplacesInvalidBytes) {
  std::vector<char32_t> points;
  for (char32_t cp : utf8::CodePoints("a\xC3\xA9\xFF\xF0\x9F\x97\xBA")) points.push_back(cp);
  EXPECT_EQ(points, (std::vector<char32_t>{U'a', U'\u00E9', utf8::kReplacement, U'\U0001F5FA'}));
  EXPECT_EQ(utf8::sanitize("a\xFF"), "a\xEF\xBF\xBD");
}

TEST(Utf8, CountsCodePointsAndUtf16Units) {
  EXPECT_EQ(utf8::count_code_points("\xC3\xA9t\xC3\xA9"), 3u);
  EXPECT_EQ(utf8::utf16_length("a\xF0\x9F\x97\xBA"), 3u);
}

// Long ASCII runs are stepped through by the word: every length of run
// before and after each kind of sequence, valid or not, reads as it does
// one code point at a time.
TEST(Utf8, AsciiRunsOfEveryLengthReadAsTheCodePointsAroundThem) {
  const std::string_view sequences[] = {"\xC3\xA9", "\xF0\x9F\x97\xBA", "\xFF", "\xE2\x82", "\xC0\xAF", "\x80"};
  for (std::string_view sequence : sequences) {
    for (std::size_t before = 0; before <= 19; ++before) {
      for (std::size_t after : {0u, 1u, 7u, 8u, 9u, 17u}) {
        const std::string text = std::string(before, 'a') + std::string(sequence) + std::string(after, 'b');
        std::size_t points = 0, units = 0;
        std::string sane;
        std::optional<std::size_t> invalid;
        for (std::size_t pos = 0; pos < text.size(); ++points) {
          const std::size_t at = pos;
          const char32_t cp = utf8::decode(text, pos);
          if (cp == utf8::kReplacement && !invalid) invalid = at;
          units += cp >= 0x10000 ? 2 : 1;
          utf8::append(sane, cp);
        }
        SCOPED_TRACE(testing::Message() << before << " before, " << after << " after " << text);
        EXPECT_EQ(utf8::count_code_points(text), points);
        EXPECT_EQ(utf8::utf16_length(text), units);
        EXPECT_EQ(utf8::sanitize(text), sane);
        EXPECT_EQ(utf8::first_invalid(text), invalid);
        EXPECT_EQ(utf8::ascii_run_end(text, 0), before);
      }
    }
  }
}

TEST(Utf8, EncodesEveryRangeAndRefusesSurrogates) {
  for (char32_t cp : {U'\u0041', U'\u00E9', U'\u20AC', U'\U0001F5FA'}) {
    std::string text = utf8::encode(cp);
    std::size_t pos = 0;
    EXPECT_EQ(utf8::decode(text, pos), cp);
    EXPECT_EQ(pos, text.size());
  }
  EXPECT_EQ(utf8::encode(0xD800), "\xEF\xBF\xBD");
}

TEST(Utf8, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(utf8::trim_white_space(" \t\u3000a b\u00a0\n"), "a b");
  EXPECT_EQ(utf8::trim_white_space("\u200b x"), "\u200b x") << "zero width space is not White_Space";
  EXPECT_EQ(utf8::trim_white_space("\u2028"), "");
  EXPECT_EQ(utf8::collapse_white_space(" \t a\u00a0\u3000 b\n\u2028"), "a b");
  EXPECT_EQ(utf8::collapse_white_space("a\u200bb  \xff c"), "a\u200bb \xff c") << "invalid bytes are kept";
  EXPECT_EQ(utf8::collapse_white_space(" \u2029 "), "");
}

}  // namespace
