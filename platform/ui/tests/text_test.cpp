#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cmath>

#include "orv/ui/text_layout.hpp"
#include "orv/ui/utf16_offsets.hpp"

namespace orv_ui {
namespace {

TEST(Utf16Offsets, ConvertBetweenUtf16UnitsAndUtf8Bytes) {
  // "aé😀b": a (1 byte, 1 unit), é (2, 1), 😀 (4, 2), b (1, 1)
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80" "b";
  struct Case {
    std::size_t units, byte;
  };
  const Case to_byte[] = {{0, 0}, {1, 1}, {2, 3}, {3, 7}, {4, 7}, {5, 8}, {99, 8}};
  for (auto [units, byte] : to_byte) EXPECT_EQ(utf16_to_byte_offset(text, units), byte) << units;
  const Case to_units[] = {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 5}, {4, 7}, {5, 8}};
  // A byte inside a sequence belongs to the code point it is part of.
  for (auto [units, byte] : to_units) EXPECT_EQ(byte_to_utf16_offset(text, byte), units) << byte;
}

TEST(Fonts, TheProjectConfigurationPicksTheExpectedFaces) {
  struct Case {
    const char* family;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {{"Segoe UI", "en", "DejaVu Sans"},
                        {"Consolas", "en", "DejaVu Sans Mono"},
                        {"Segoe UI", "ar", "Noto Sans Arabic"},
                        {"Segoe UI", "ja", "Noto Sans CJK JP"}};
  for (const Case& c : cases) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(c.family));
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(c.lang));
    if (std::string_view(c.lang) != "en") FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcChar8* family = nullptr;
    FcPatternGetString(match, FC_FAMILY, 0, &family);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), c.expected) << c.family << " " << c.lang;
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcLangSetDestroy(langs);
  }
}

TextRun run(std::string text) {
  TextRun r;
  r.text = std::move(text);
  return r;
}

TEST(TextLayout, MeasuresTheSameTextTheSameWayEveryTime) {
  TextStyle style;
  TextLayout a({run("Hello, world")}, style, INFINITY), b({run("Hello, world")}, style, INFINITY);
  EXPECT_EQ(a.size(), b.size());
  // DejaVu Sans at 14 px: a line is about 16 px tall and the text about 88 px wide.
  EXPECT_NEAR(a.size().height, 16.3, 1.0);
  EXPECT_NEAR(a.size().width, 88, 6);
  EXPECT_GT(a.baseline(), 10);
  EXPECT_LT(a.baseline(), a.size().height);
}

TEST(TextLayout, RunsWithLargerTypeMakeTheLineTaller) {
  TextStyle style;
  TextRun big = run("big");
  big.font_size = 40;
  TextLayout plain({run("small"), run("big")}, style, INFINITY), mixed({run("small"), big}, style, INFINITY);
  EXPECT_EQ(plain.text(), mixed.text());
  EXPECT_GT(mixed.size().height, plain.size().height * 2);
}

TEST(TextLayout, HitTestAndCaretCountUtf16Units) {
  TextStyle style;
  TextLayout layout({run("a\xF0\x9F\x98\x80" "b")}, style, INFINITY);  // a, U+1F600, b
  Rect caret_b = layout.caret(3);  // before "b": after the surrogate pair
  Rect caret_end = layout.caret(4);
  EXPECT_GT(caret_end.x, caret_b.x);
  EXPECT_EQ(layout.hit_test({caret_b.x + 0.1, 5}), 3u);
  EXPECT_EQ(layout.hit_test({-10, 5}), 0u);
  EXPECT_EQ(layout.hit_test({caret_end.x + 50, 5}), 4u);
}

TEST(TextLayout, MaxLinesAndEllipsisLimitTheHeight) {
  TextStyle style;
  style.wrapping = TextWrapping::wrap;
  std::string text = "one two three four five six seven eight nine ten eleven twelve";
  TextLayout free({run(text)}, style, 60);
  style.max_lines = 2;
  TextLayout limited({run(text)}, style, 60);
  EXPECT_GT(free.line_count(), 2);
  EXPECT_EQ(limited.line_count(), 2);
  EXPECT_LT(limited.size().height, free.size().height);
}

TEST(TextLayout, RebuildsOnlyWhenAnInputChanges) {
  TextStyle style;
  std::vector<TextRun> runs{run("abc")};
  TextLayout layout(runs, style, 100);
  EXPECT_TRUE(layout.built_from(runs, style, 200)) << "unwrapped text ignores the width";
  style.wrapping = TextWrapping::wrap;
  EXPECT_FALSE(layout.built_from(runs, style, 100));
  TextLayout wrapped(runs, style, 100);
  EXPECT_FALSE(wrapped.built_from(runs, style, 200));
  std::vector<TextRun> other{run("abd")};
  EXPECT_FALSE(wrapped.built_from(other, style, 100));
}

}  // namespace
}  // namespace orv_ui
