#include <gtest/gtest.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/ui/element.hpp"
#include "orv/ui/font_config.hpp"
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
  const Case to_byte[] = {{0, 0}, {1, 1}, {2, 3}, {3, 7}, {4, 7}, {5, 8}, {99, 8}, {SIZE_MAX - 1, 8}, {SIZE_MAX, 8}};
  for (auto [units, byte] : to_byte) EXPECT_EQ(utf16_to_byte_offset(text, units), byte) << units;
  const Case to_units[] = {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 5}, {4, 7}, {5, 8}};
  // A byte inside a sequence belongs to the code point it is part of.
  for (auto [units, byte] : to_units) EXPECT_EQ(byte_to_utf16_offset(text, byte), units) << byte;
}

// ASCII runs are skipped by the word: every offset of texts with runs of
// every length around wide, invalid and paired sequences converts as a walk
// one code point at a time does.
TEST(Utf16Offsets, LongAsciiRunsConvertAsEachCodePointWould) {
  const std::string_view sequences[] = {"\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF", "\xE2\x82"};
  for (std::string_view sequence : sequences) {
    for (std::size_t before = 0; before <= 18; ++before) {
      const std::string text = std::string(before, 'a') + std::string(sequence) + std::string(11, 'b');
      // The units before each byte, and the byte each unit count ends at.
      std::vector<std::size_t> units_at(text.size() + 1), byte_of;
      std::size_t units = 0;
      for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const std::size_t width = orv::utf8::decode(text, pos) >= 0x10000 ? 2 : 1;
        for (std::size_t b = start; b < pos; ++b) units_at[b] = units;
        for (std::size_t u = 0; u < width; ++u) byte_of.push_back(u == 0 ? start : pos);
        units += width;
      }
      units_at[text.size()] = units;
      byte_of.push_back(text.size());
      SCOPED_TRACE(before);
      for (std::size_t byte = 0; byte <= text.size() + 1; ++byte)
        EXPECT_EQ(byte_to_utf16_offset(text, byte), units_at[std::min(byte, text.size())]) << "byte " << byte;
      for (std::size_t u = 0; u <= units + 1; ++u)
        EXPECT_EQ(utf16_to_byte_offset(text, u), byte_of[std::min(u, units)]) << "units " << u;
    }
  }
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

// The file fontconfig matches for `family`.
std::string matched_file(const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  std::string out = match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch
                        ? reinterpret_cast<const char*>(file)
                        : "";
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return out;
}

// DejaVu Serif stands for a font the application ships: the project's
// configuration leaves it out, so its family falls back to DejaVu Sans
// until the file is added, also in text laid out before.
TEST(Fonts, AnAddedFontFileIsFoundByItsFamily) {
  // Once added the family stays for the process: a process of its own, where it is still new.
  auto body = [&] {
    namespace fs = std::filesystem;
    const fs::path shipped = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    ASSERT_TRUE(fs::is_regular_file(shipped));
    const orv::testing::TempFolder folder("orv-ui-fonts");
    const fs::path& root = folder.path();
    fs::copy_file(shipped, root / "Shipped.ttf");
    std::ofstream(root / "Notes.ttf") << "not a font";
    fs::create_directory(root / "empty.ttf");

    TextStyle serif, sans;
    serif.font_family = "DejaVu Serif";
    sans.font_family = "DejaVu Sans";
    auto width = [](const TextStyle& style) { return TextLayout({run("Hello, world")}, style, INFINITY).size().width; };
    const double fallback = width(sans);
    ASSERT_EQ(width(serif), fallback) << "the family must be new to the configuration";

    struct Case {
      fs::path file;
      bool holds_a_font;
    };
    const Case cases[] = {{root / "missing.ttf", false}, {root / "Notes.ttf", false}, {root / "empty.ttf", false},
                          {root / "Shipped.ttf", true},  {root / "Shipped.ttf", true}};
    for (const Case& c : cases) EXPECT_EQ(add_application_font(c.file), c.holds_a_font) << c.file;

    EXPECT_EQ(matched_file("DejaVu Serif"), (root / "Shipped.ttf").string());
    EXPECT_NE(width(serif), fallback) << "a layout finds the added family";
    EXPECT_EQ(width(sans), fallback) << "the installed families are as they were";
  };
  orv::testing::in_fresh_process(body);
}

// Text laid out in a family nobody has sets the text engine sorting and
// matching fonts on threads of its own, which may still be at it when the
// next font is added and the next layout looks for the new family. Each
// round here does just that; throwing the engine's tables away under that
// work killed the process now and then.
TEST(Fonts, FontsAddedWhileEarlierTextIsStillBeingMatchedSpoilNothing) {
  auto body = [] {
    namespace fs = std::filesystem;
    const fs::path shipped = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    ASSERT_TRUE(fs::is_regular_file(shipped));
    const orv::testing::TempFolder folder("orv-ui-fonts-added");
    TextStyle style;
    for (int round = 0; round < 200; ++round) {
      for (int family = 0; family < 16; ++family) {
        style.font_family = "Nobody's Family " + std::to_string(round) + "." + std::to_string(family);
        ASSERT_GT(TextLayout({run("HHH")}, style, INFINITY).size().width, 0);
      }
      const fs::path link = folder / ("Shipped " + std::to_string(round) + ".ttf");
      fs::create_symlink(shipped, link);
      ASSERT_TRUE(add_application_font(link)) << link;
    }
    style.font_family = "DejaVu Serif";
    const double serif = TextLayout({run("HHH")}, style, INFINITY).size().width;
    style.font_family = "DejaVu Sans";
    EXPECT_NE(TextLayout({run("HHH")}, style, INFINITY).size().width, serif) << "the added family is found";
  };
  orv::testing::in_fresh_process(body);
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

// Where a line's left edge lies in a box: a line that fits follows its
// alignment, read in its direction; one wider than the box keeps its start
// in view and runs out past its end, whatever the alignment.
TEST(TextLayout, ALineWiderThanItsBoxRunsOutPastItsEnd) {
  using enum TextAlignment;
  constexpr FlowDirection ltr = FlowDirection::left_to_right, rtl = FlowDirection::right_to_left;
  // The box as a multiple of the line's width; where the line's left edge
  // lies as a multiple of the line's width.
  struct Case {
    FlowDirection direction;
    TextAlignment alignment;
    double box, left;
  };
  for (const Case c : {Case{ltr, left, 2, 0}, Case{ltr, center, 2, 0.5}, Case{ltr, right, 2, 1}, Case{ltr, justify, 2, 0},
                       Case{rtl, left, 2, 1}, Case{rtl, center, 2, 0.5}, Case{rtl, right, 2, 0}, Case{rtl, justify, 2, 1},
                       Case{ltr, left, 0.5, 0}, Case{ltr, center, 0.5, 0}, Case{ltr, right, 0.5, 0},
                       Case{ltr, justify, 0.5, 0}, Case{rtl, left, 0.5, -0.5}, Case{rtl, center, 0.5, -0.5},
                       Case{rtl, right, 0.5, -0.5}, Case{rtl, justify, 0.5, -0.5}}) {
    SCOPED_TRACE(testing::Message() << "direction " << int(c.direction) << ", alignment " << int(c.alignment)
                                    << ", box " << c.box);
    TextStyle style;
    style.direction = c.direction;
    style.alignment = c.alignment;
    const char* text = c.direction == rtl ? "\u0642\u0644\u064A\u0644 \u0645\u0646 \u0643\u0644" : "A little of it";
    const TextLayout layout({run(text)}, style, INFINITY);
    const double line = layout.size().width;
    EXPECT_NEAR(layout.aligned_x(c.box * line), c.left * line, 1e-9);
  }
}

// A text reads in the direction of its first letter that has one, as the
// desktop's text controls read it by default, whichever direction its box
// has: the mark that ends a Latin sentence stays at its right end in a
// right-to-left box, and the one after Arabic at its left end in a
// left-to-right box. A text with no such letter, or one only inside an
// isolate, reads in the box's direction.
TEST(TextLayout, ATextReadsInTheDirectionOfItsFirstStrongLetter) {
  constexpr FlowDirection ltr = FlowDirection::left_to_right, rtl = FlowDirection::right_to_left;
  struct Case {
    const char* what;
    std::string text;
    FlowDirection box;
    bool mark_on_the_right;  // where the "!" ending the text is shown
  };
  const std::string arabic = "\u0631\u062D\u0644\u0629";
  for (const Case& c : {Case{"Latin, right to left", "Trip (2027)!", rtl, true},
                        Case{"Latin, left to right", "Trip (2027)!", ltr, true},
                        Case{"Arabic, left to right", arabic + " 2027!", ltr, false},
                        Case{"Arabic, right to left", arabic + " 2027!", rtl, false},
                        Case{"neutral first, right to left", "(1) Trip!", rtl, true},
                        Case{"digits only, right to left", "2027!", rtl, false},
                        Case{"digits only, left to right", "2027!", ltr, true},
                        Case{"Latin in an isolate, right to left", "\u2068Trip\u2069 " + arabic + "!", rtl, false}}) {
    SCOPED_TRACE(c.what);
    TextStyle style;
    style.direction = c.box;
    const TextLayout layout({run(c.text)}, style, INFINITY);
    const std::size_t units = byte_to_utf16_offset(c.text, c.text.size());
    const std::vector<Rect> mark = layout.range_boxes(units - 1, 1);
    ASSERT_EQ(mark.size(), 1u);
    const double width = layout.size().width;
    if (c.mark_on_the_right) EXPECT_NEAR(mark.front().right(), width, 0.5);
    else EXPECT_NEAR(mark.front().x, 0, 0.5);
  }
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

// Text that is not valid UTF-8 shows a replacement character per bad byte;
// a point on one places the caret beside it, not past the bytes its lead
// byte promised.
TEST(TextLayout, HitTestTreatsEachInvalidByteAsOneCharacter) {
  TextStyle style;
  for (const char* text : {"Ab\xE2" "cd", "Ab\xF0\x9F" "cd", "Ab\xFF" "cd"}) {
    TextLayout layout({run(text)}, style, INFINITY);
    const std::size_t bad = std::string_view(text).size() - 4;  // invalid bytes after "Ab"
    const double left = layout.caret(2).x, right = layout.caret(3).x;
    ASSERT_GT(right, left) << text;
    EXPECT_EQ(layout.hit_test({left + (right - left) / 4, 5}), 2u) << text;
    EXPECT_EQ(layout.hit_test({right - (right - left) / 4, 5}), 3u) << text;
    EXPECT_EQ(layout.hit_test({layout.size().width + 50, 5}), 4u + bad) << text;
  }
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

// Text that draws nothing has no ink, laid out whole or in blocks, under a
// line limit or not: an empty rectangle, not a point on its first line.
TEST(TextLayout, TextWithoutGlyphsHasNoInk) {
  const std::string blank[] = {"", "   ", "\t", "\n\n", "\r\n \n", std::string("\0ab", 3)};
  for (const std::string& text : blank)
    for (const int max_lines : {0, 3})
      for (const std::size_t block_bytes : {std::size_t(0), SIZE_MAX}) {
        SCOPED_TRACE("\"" + text + "\", a line limit of " + std::to_string(max_lines) +
                     (block_bytes == 0 ? ", in blocks" : ", whole"));
        TextStyle style;
        style.max_lines = max_lines;
        const Rect ink = TextLayout({run(text)}, style, INFINITY, block_bytes).ink_bounds();
        EXPECT_TRUE(ink == Rect{}) << ink.x << "," << ink.y << " " << ink.width << "x" << ink.height;
      }
  // Glyphs after blank lines keep theirs.
  const Rect ink = TextLayout({run("\n\na")}, {}, INFINITY, 0).ink_bounds();
  EXPECT_GT(ink.width, 0);
  EXPECT_GT(ink.height, 0);
}

// A range's boxes lie on the lines it covers, in wrapped text of either
// direction: none at the edge of a line before it or after it.
TEST(TextLayout, ARangesBoxesLieOnlyOnTheLinesItCovers) {
  // Lines of "ab cd" / "ef gh ij" / "kl mn" / "op" at 60 px.
  const std::string text = "ab cd\nef gh ij kl mn\nop";
  const struct {
    const char* what;
    std::size_t start, length;
    int first_line, last_line;
  } ranges[] = {
      {"the first letter", 0, 1, 0, 0},
      {"a letter of the second line", 7, 1, 1, 1},
      {"the last line", 21, 2, 3, 3},
      {"across a wrap", 10, 6, 1, 2},
      {"across a line break", 3, 5, 0, 1},
  };
  for (FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
    TextStyle style;
    style.wrapping = TextWrapping::wrap;
    style.direction = direction;
    TextLayout layout({run(text)}, style, 60);
    ASSERT_EQ(layout.line_count(), 4);
    const double line = layout.size().height / 4;
    for (const auto& r : ranges) {
      const std::vector<Rect> boxes = layout.range_boxes(r.start, r.length);
      std::string where = std::string(r.what) + (direction == FlowDirection::right_to_left ? ", right to left" : "");
      ASSERT_FALSE(boxes.empty()) << where;
      for (const Rect& box : boxes) {
        const int row = int(std::floor((box.y + box.height / 2) / line));
        EXPECT_TRUE(row >= r.first_line && row <= r.last_line) << where << ": a box on line " << row;
      }
    }
  }
}

std::vector<unsigned char> painted(const TextLayout& layout) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
  cairo_t* cr = cairo_create(surface);
  layout.paint(cr, {3, 4}, 190);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<unsigned char> out(data, data + cairo_image_surface_get_stride(surface) * 200);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return out;
}

bool same_rect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The shorter lines of a text keep to the side its box aligns it to, as a
// line of its own would: to the right in a right-to-left box whichever way
// the text reads, centred or to the right where it is aligned so, and a
// justified text's last line on its start's side; paragraphs in blocks of
// their own line up as in one.
TEST(TextLayout, ItsShorterLinesKeepToTheSideItIsAlignedTo) {
  using enum TextAlignment;
  constexpr FlowDirection ltr = FlowDirection::left_to_right, rtl = FlowDirection::right_to_left;
  const std::string latin = "Trip to Paris and then on to the coast of Brittany";
  const std::string arabic =
      "\u0631\u062D\u0644\u0629 \u0625\u0644\u0649 \u0628\u0627\u0631\u064A\u0633 \u062B\u0645 \u0625\u0644\u0649 "
      "\u0627\u0644\u0633\u0627\u062D\u0644 \u0627\u0644\u0628\u0639\u064A\u062F";
  struct Case {
    const char* what;
    std::string text;
    FlowDirection direction;
    TextAlignment alignment;
    double width;  // wraps in it
    double side;   // where each line stands: 0 at the left, 1 at the right
  };
  for (const Case& c : {Case{"Latin, right to left", latin, rtl, left, 150, 1},
                        Case{"Arabic, right to left", arabic, rtl, left, 150, 1},
                        Case{"Latin, left to right", latin, ltr, left, 150, 0},
                        Case{"Arabic, left to right", arabic, ltr, left, 150, 0},
                        Case{"centred", latin, ltr, center, 150, 0.5},
                        Case{"aligned right", latin, ltr, right, 150, 1},
                        Case{"aligned right, right to left", arabic, rtl, right, 150, 0},
                        Case{"justified", latin, ltr, justify, 150, 0},
                        Case{"justified, right to left", latin, rtl, justify, 150, 1},
                        Case{"paragraphs, right to left", "Trip to Paris\nand on to the coast of Brittany", rtl, left,
                             150, 1},
                        Case{"paragraphs, centred", "Trip to Paris\nand on to the coast of Brittany", ltr, center, 150,
                             0.5}}) {
    for (std::size_t block_bytes : {kTextBlockBytes, std::size_t{0}}) {
      SCOPED_TRACE(testing::Message() << c.what << ", in blocks of " << block_bytes);
      TextStyle style;
      style.direction = c.direction;
      style.alignment = c.alignment;
      style.wrapping = TextWrapping::wrap;
      const TextLayout layout({run(c.text)}, style, c.width, block_bytes);
      ASSERT_GE(layout.line_count(), 2);
      const std::vector<unsigned char> pixels = painted(layout);
      const std::size_t length = orv::utf8::utf16_length(c.text);
      for (std::size_t at = 0; at < length;) {
        const TextLayout::Line line = layout.line_at(at);
        const std::vector<Rect> shown = layout.range_boxes(line.start, line.end - line.start);
        ASSERT_EQ(shown.size(), 1u) << "the line from " << line.start;
        const Rect& box = shown.front();
        EXPECT_NEAR(box.x + c.side * box.width, c.side * layout.size().width, 0.5) << "the line from " << line.start;
        // The caret at its start stands where it begins, and a press
        // there finds it.
        const bool reads_rtl = c.text == arabic;
        const double begins = reads_rtl ? box.right() : box.x;
        EXPECT_NEAR(layout.caret(line.start).x, begins, 0.5) << "the caret at " << line.start;
        EXPECT_EQ(layout.hit_test({begins + (reads_rtl ? -1 : 1), box.y + box.height / 2}), line.start)
            << "a press at " << line.start;
        // Its glyphs are drawn there.
        const double x = 3 + layout.aligned_x(190);
        int first = 200, last = -1;
        for (int row = int(4 + box.y + 3); row < int(4 + box.bottom() - 3); ++row)
          for (int column = 0; column < 200; ++column)
            if (pixels[std::size_t(row * 200 + column) * 4 + 3] > 0) first = std::min(first, column), last = column;
        EXPECT_GE(first, x + box.x - 2) << "the line from " << line.start;
        EXPECT_LE(last, x + box.right() + 2) << "the line from " << line.start;
        at = line.next;
      }
    }
  }
}

// The font engine ends a text at a NUL: the layout shows what comes before
// it, in one block or many, and every offset after it answers as that end.
TEST(TextLayout, ATextIsShownUpToANul) {
  const struct {
    const char* what;
    std::string text;
    std::size_t nul;
  } cases[] = {
      {"inside a line", std::string("ab\0cd", 5), 2},
      {"first", std::string("\0ab", 3), 0},
      {"in a later paragraph", std::string("ab\ncd\0ef\ngh", 12), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextStyle style;
    const TextLayout shown({run(c.text.substr(0, c.nul))}, style, INFINITY);
    for (std::size_t block_bytes : {kTextBlockBytes, std::size_t{0}}) {
      TextLayout layout({run(c.text)}, style, INFINITY, block_bytes);
      EXPECT_EQ(layout.size(), shown.size());
      EXPECT_EQ(layout.line_count(), shown.line_count());
      const Rect end = shown.caret(c.nul);
      for (std::size_t i = 0; i <= c.text.size(); ++i) {
        const Rect caret = layout.caret(i), expected = shown.caret(std::min(i, c.nul));
        EXPECT_TRUE(same_rect(caret, expected)) << "caret " << i;
        EXPECT_LE(layout.hit_test({caret.x + 1, caret.y + 1}), c.nul) << "hit at caret " << i;
        if (i >= c.nul) {
          EXPECT_TRUE(same_rect(caret, end)) << "caret " << i << " at the end";
          EXPECT_EQ(layout.line_at(i).end, c.nul) << "line at " << i;
        }
      }
    }
  }
  // The caret on an empty last line before a NUL, in a text whose first
  // run is larger, stands as in one layout.
  TextRun big = run("ab");
  big.font_size = 30;
  const std::vector<TextRun> runs{big, run(std::string("\r\n\0cd", 5))};
  const Rect one = TextLayout(runs, {}, INFINITY, SIZE_MAX).caret(4), blocks = TextLayout(runs, {}, INFINITY, 0).caret(4);
  EXPECT_TRUE(same_rect(blocks, one)) << blocks.y << " " << blocks.height << " for " << one.y << " " << one.height;
}

// Every answer of `layout` is the one `one` gives: sizes, lines, carets,
// hits, caret moves, selection boxes and pixels.
void expect_answers_of(const TextLayout& one, const TextLayout& layout, const std::string& where) {
  ASSERT_EQ(layout.text(), one.text()) << where;
  EXPECT_EQ(layout.size().width, one.size().width) << where;
  EXPECT_EQ(layout.size().height, one.size().height) << where;
  EXPECT_EQ(layout.line_count(), one.line_count()) << where;
  EXPECT_EQ(layout.baseline(), one.baseline()) << where;
  EXPECT_TRUE(same_rect(layout.ink_bounds(), one.ink_bounds())) << where << " ink";
  const std::size_t units = orv::utf8::utf16_length(one.text());
  for (std::size_t i = 0; i <= units; ++i) {
    const Rect a = layout.caret(i), b = one.caret(i);
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.height == b.height) << where << " caret " << i;
    const TextLayout::Line a_line = layout.line_at(i), b_line = one.line_at(i);
    EXPECT_TRUE(a_line.start == b_line.start && a_line.end == b_line.end && a_line.next == b_line.next)
        << where << " line at " << i;
    for (bool rightward : {false, true})
      EXPECT_EQ(layout.caret_moved_visually(i, rightward), one.caret_moved_visually(i, rightward))
          << where << " move from " << i << (rightward ? " right" : " left");
    for (std::size_t length = 1; i + length <= units; ++length) {
      const std::vector<Rect> a_boxes = layout.range_boxes(i, length), b_boxes = one.range_boxes(i, length);
      ASSERT_EQ(a_boxes.size(), b_boxes.size()) << where << " range " << i << "+" << length;
      for (std::size_t k = 0; k < a_boxes.size(); ++k)
        EXPECT_TRUE(same_rect(a_boxes[k], b_boxes[k])) << where << " range " << i << "+" << length << " box " << k;
    }
  }
  for (double y = -5; y < one.size().height + 10; y += 3)
    for (double x = -10; x < one.size().width + 20; x += 7)
      EXPECT_EQ(layout.hit_test({x, y}), one.hit_test({x, y})) << where << " at " << x << "," << y;
  EXPECT_TRUE(painted(layout) == painted(one)) << where << " pixels";
}

TextStyle style_with(const std::function<void(TextStyle&)>& change) {
  TextStyle style;
  change(style);
  return style;
}

// A line limit counts the lines of the whole text, over all its paragraphs
// and blocks: the text shows as what is left of it with an ellipsis after
// the last line, and offsets past the cut answer at its end.
TEST(TextLayout, ALineLimitCountsTheLinesOfTheWholeText) {
  const TextStyle wrapped_to_two = style_with([](TextStyle& s) {
    s.wrapping = TextWrapping::wrap;
    s.max_lines = 2;
    s.trimming = TextTrimming::character_ellipsis;
  });
  const TextStyle wrapped_to_three = style_with([](TextStyle& s) {
    s.wrapping = TextWrapping::wrap;
    s.max_lines = 3;
    s.trimming = TextTrimming::character_ellipsis;
  });
  const TextStyle one_line = style_with([](TextStyle& s) {
    s.max_lines = 1;
    s.trimming = TextTrimming::character_ellipsis;
  });
  std::string many_lines;
  for (int i = 0; i < 300; ++i) many_lines += "line " + std::to_string(i) + "\n";
  const std::string ellipsis = "\xE2\x80\xA6";
  const struct {
    const char* what;
    std::string text;
    TextStyle style;
    double width;
    std::string shown;  // a text that looks as the cut one
  } cases[] = {
      {"wrapped, over paragraphs", "a\nb\nc\nd", wrapped_to_two, 200, "a\nb" + ellipsis},
      {"wrapped, over empty paragraphs", "\n\n\n", wrapped_to_two, 200, "\n" + ellipsis},
      {"one line, a line break", "first\nsecond", one_line, 200, "first" + ellipsis},
      {"one line, a line break, no width", "first\r\nsecond", one_line, INFINITY, "first" + ellipsis},
      {"a long text", many_lines, style_with([](TextStyle& s) {
         s.wrapping = TextWrapping::wrap;
         s.max_lines = 3;
       }), 200, "line 0\nline 1\nline 2" + ellipsis},
      {"no limit", "a\nb\nc\nd", style_with([](TextStyle& s) { s.wrapping = TextWrapping::wrap; }), 200, "a\nb\nc\nd"},
      {"a text that fits", "a\nb", wrapped_to_two, 200, "a\nb"},
      // Spaces before a line break wrap onto a line of their own.
      {"spaces before a break", "W   \nb\nc", wrapped_to_three, 25, "W   \nb" + ellipsis},
      {"spaces before a CR LF", "W   \r\nb\rc", wrapped_to_three, 25, "W   \r\nb" + ellipsis},
  };
  for (const auto& c : cases)
    for (std::size_t block_bytes : {kTextBlockBytes, std::size_t{0}, std::size_t{3}}) {
      SCOPED_TRACE(std::string(c.what) + " in blocks of " + std::to_string(block_bytes));
      const TextLayout layout({run(c.text)}, c.style, c.width, block_bytes), shown({run(c.shown)}, c.style, c.width);
      EXPECT_EQ(layout.line_count(), shown.line_count());
      EXPECT_EQ(layout.size(), shown.size());
      EXPECT_TRUE(same_rect(layout.ink_bounds(), shown.ink_bounds())) << "ink";
      EXPECT_TRUE(painted(layout) == painted(shown)) << "pixels";
      const std::size_t units = orv::utf8::utf16_length(c.text);
      const std::size_t cut = orv::utf8::utf16_length(c.shown) - (c.shown.ends_with(ellipsis) ? 1 : 0);
      for (std::size_t i = 0; i <= units; ++i) {
        EXPECT_TRUE(same_rect(layout.caret(i), shown.caret(std::min(i, cut)))) << "caret " << i;
        if (i >= cut) { EXPECT_EQ(layout.line_at(i).end, cut) << "line at " << i; }
      }
      EXPECT_EQ(layout.hit_test({layout.size().width + 50, layout.size().height + 50}), cut);
      EXPECT_EQ(layout.caret_moved_visually(cut, true), cut);
      const std::vector<Rect> all = layout.range_boxes(0, units), expected = shown.range_boxes(0, units);
      ASSERT_EQ(all.size(), expected.size());
      for (std::size_t k = 0; k < all.size(); ++k) EXPECT_TRUE(same_rect(all[k], expected[k])) << "box " << k;
    }
  // A last line trimmed to the width, cut at a line break or inside a
  // paragraph after the first; spaces before a line break that wrap onto a
  // line of their own, in a paragraph before the last one shown.
  const struct {
    std::string text;
    TextStyle style;
    double width;
  } trimmed[] = {
      {"first\nsecond", one_line, 30},
      {"a\none two three four five six seven", wrapped_to_two, 60},
      {"one two three four five six seven\na", wrapped_to_two, 60},
      {"W   \nb\nc", wrapped_to_three, 25},
      {"W   \r\nb\rc", wrapped_to_three, 25},
  };
  for (const auto& c : trimmed)
    for (std::size_t block_bytes : {kTextBlockBytes, std::size_t{0}}) {
      const TextLayout layout({run(c.text)}, c.style, c.width, block_bytes);
      EXPECT_EQ(layout.line_count(), c.style.max_lines) << c.text;
      EXPECT_LE(layout.size().width, c.width) << c.text;
    }
}

// What texts answer whose lines turn on how the font engine takes spaces
// before a line break (wrapped onto a line of their own or hung past the
// width), with and without a line limit: lines, size and the line of every
// offset.
std::string answers_of_spaces_before_breaks() {
  const TextStyle wrapped = style_with([](TextStyle& s) { s.wrapping = TextWrapping::wrap; });
  const TextStyle limited = style_with([](TextStyle& s) {
    s.wrapping = TextWrapping::wrap;
    s.max_lines = 3;
    s.trimming = TextTrimming::character_ellipsis;
  });
  const struct {
    std::string text;
    TextStyle style;
    double width;
  } texts[] = {
      {"W   \nb\nc", wrapped, 25},
      {"W   \r\nb", wrapped, 25},
      {"one two   \nthree", wrapped, 60},
      {"W   \nb\nc", limited, 25},
      {"W   \r\nb\rc", limited, 25},
  };
  std::ostringstream out;
  out.precision(17);
  for (const auto& t : texts) {
    const TextLayout layout({run(t.text)}, t.style, t.width);
    out << t.text << ": " << layout.line_count() << " lines, " << layout.size().width << " x "
        << layout.size().height << ", lines at";
    for (std::size_t i = 0; i <= orv::utf8::utf16_length(t.text); ++i) out << ' ' << layout.line_at(i).start;
    out << '\n';
  }
  return out.str();
}

// What those texts answer in a program that has laid out nothing: in a
// copy of this one, made before it lays out any text.
std::string answers_of_spaces_before_breaks_in_a_copy() {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "no pipe";
  const pid_t copy = fork();
  if (copy == 0) {
    close(pipe_ends[0]);
    const std::string answers = answers_of_spaces_before_breaks();
    const bool written = write(pipe_ends[1], answers.data(), answers.size()) == static_cast<ssize_t>(answers.size());
    _exit(written ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string answers;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    answers.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  if (copy < 0 || waitpid(copy, &status, 0) != copy || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "no answers";
  return answers;
}

// A text lays out the same whatever texts the program laid out before it,
// as in a program that lays out nothing else: after each of texts in the
// other fonts laid out first.
TEST(TextLayout, ATextLaysOutAsInAFreshProgramWhateverWasLaidOutBefore) {
  const TextStyle trimmed = style_with([](TextStyle& s) { s.trimming = TextTrimming::character_ellipsis; });
  const struct {
    const char* what;
    std::string text;
    std::string family;
    double width;
  } before[] = {
      {"a letter in the Arabic font, trimmed", "x", "Noto Sans Arabic", 2},
      {"an Arabic word", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "Noto Sans Arabic", INFINITY},
      {"a full stop in the Arabic font", ".", "Noto Sans Arabic", INFINITY},
      {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC", "Noto Sans CJK JP", INFINITY},
      {"monospace", "x", "Consolas", INFINITY},
  };
  for (const auto& b : before) {
    SCOPED_TRACE(b.what);
    orv::testing::in_fresh_process([&] {
      const std::string alone = answers_of_spaces_before_breaks_in_a_copy();
      TextStyle style = trimmed;
      style.font_family = b.family;
      const TextLayout first({run(b.text)}, style, b.width);
      EXPECT_GE(first.line_count(), 1);
      EXPECT_EQ(answers_of_spaces_before_breaks(), alone);
    });
  }
}

// The paragraph a line limit cuts sets its tabs as the whole text does,
// though it starts in another font: it breaks its lines where the uncut
// text does and shows as many as the limit allows.
TEST(TextLayout, AParagraphCutByALineLimitKeepsTheTextsTabStops) {
  TextRun first = run("mm\n");
  first.font_family = "Consolas";
  first.italic = true;
  const std::vector<TextRun> runs{first, run("e\xCC\x81 \tWW\n\nlast")};
  for (double width : {50.0, 60.0}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const auto wrapped = [](int max_lines) {
      return style_with([&](TextStyle& s) {
        s.font_size = 9;
        s.wrapping = TextWrapping::wrap;
        s.max_lines = max_lines;
      });
    };
    const TextLayout cut(runs, wrapped(3), width), whole(runs, wrapped(0), width);
    ASSERT_EQ(whole.line_count(), 5);
    EXPECT_EQ(cut.line_count(), 3);
    const TextLayout::Line shown = cut.line_at(3), uncut = whole.line_at(3);
    EXPECT_TRUE(shown.start == uncut.start && shown.end == uncut.end && shown.next == uncut.next)
        << shown.start << " " << shown.end << " " << shown.next;
  }
}

// A paragraph in another font than its text's first, cut by a line limit,
// shows as the text up to the cut: a tab after a word that ends less than
// a space before a stop goes on to the next stop, as in the whole text, so
// the words after it wrap there too. So it does however its lines are
// aligned, spaced or directed.
TEST(TextLayout, AParagraphCutByALineLimitShowsAsTheTextUpToTheCut) {
  TextRun mono = run("mm\n");
  mono.font_family = "Consolas";
  const auto width_of = [](const TextRun& text) { return TextLayout({text}, {}, INFINITY).size().width; };
  // Tab stops are eight spaces of the text's first font apart.
  TextRun spaces = mono;
  spaces.text = " ";
  const double space = width_of(spaces);
  spaces.text = std::string(8, ' ');
  const double stop = width_of(spaces);
  std::string word;
  for (int e = 1; e < 12 && word.empty(); ++e)
    for (int i = 0; i < 8 && word.empty(); ++i) {
      const std::string w = std::string(e, 'e') + std::string(i, 'i');
      const double x = width_of(run(w));
      if (x > stop - space + 0.1 && x < stop - 0.1) word = w;
    }
  ASSERT_FALSE(word.empty());
  // Wide enough for "WW" after the first stop, not after the second.
  const double width = 2 * stop + width_of(run("WW")) / 2;
  const struct {
    const char* what;
    std::function<void(TextStyle&)> change;
  } looks[] = {
      {"aligned left", [](TextStyle&) {}},
      {"centred", [](TextStyle& s) { s.alignment = TextAlignment::center; }},
      {"aligned right", [](TextStyle& s) { s.alignment = TextAlignment::right; }},
      {"justified", [](TextStyle& s) { s.alignment = TextAlignment::justify; }},
      {"right to left", [](TextStyle& s) { s.direction = FlowDirection::right_to_left; }},
      {"with tall lines", [](TextStyle& s) { s.line_height = 31; }},
      {"with short lines", [](TextStyle& s) { s.line_height = 7; }},
  };
  for (const auto& l : looks) {
    SCOPED_TRACE(l.what);
    const auto limited = [&](int max_lines) {
      return style_with([&](TextStyle& s) {
        l.change(s);
        s.wrapping = TextWrapping::wrap;
        s.max_lines = max_lines;
      });
    };
    const std::vector<TextRun> runs{mono, run(word + "\tWW\nlast")};
    const TextLayout whole(runs, limited(0), width);
    ASSERT_EQ(whole.line_count(), 4);  // "mm", the word and its tab, "WW", "last"
    const TextLayout shown({mono, run(word + "\tWW\xE2\x80\xA6")}, limited(0), width);
    ASSERT_EQ(shown.line_count(), 3);
    const std::size_t cut = orv::utf8::utf16_length(shown.text()) - 1;
    for (std::size_t block_bytes : {kTextBlockBytes, std::size_t{0}}) {
      SCOPED_TRACE("in blocks of " + std::to_string(block_bytes));
      const TextLayout layout(runs, limited(3), width, block_bytes);
      EXPECT_EQ(layout.line_count(), 3);
      EXPECT_EQ(layout.size(), shown.size());
      EXPECT_TRUE(same_rect(layout.ink_bounds(), shown.ink_bounds())) << "ink";
      EXPECT_TRUE(painted(layout) == painted(shown)) << "pixels";
      for (std::size_t i = 0; i <= cut; ++i) {
        EXPECT_TRUE(same_rect(layout.caret(i), shown.caret(i))) << "caret " << i;
        const TextLayout::Line a = layout.line_at(i), b = whole.line_at(i);
        EXPECT_TRUE(a.start == b.start && a.end == b.end) << "line at " << i;
        for (bool rightward : {false, true})
          EXPECT_EQ(layout.caret_moved_visually(i, rightward), std::min(shown.caret_moved_visually(i, rightward), cut))
              << "move from " << i << (rightward ? " right" : " left");
        for (std::size_t length = 1; i + length <= cut; ++length) {
          const std::vector<Rect> boxes = layout.range_boxes(i, length), expected = shown.range_boxes(i, length);
          ASSERT_EQ(boxes.size(), expected.size()) << "range " << i << "+" << length;
          for (std::size_t k = 0; k < boxes.size(); ++k)
            EXPECT_TRUE(same_rect(boxes[k], expected[k])) << "range " << i << "+" << length << " box " << k;
        }
      }
      for (double y = -5; y < shown.size().height + 10; y += 3)
        for (double x = -10; x < width + 20; x += 7)
          EXPECT_EQ(layout.hit_test({x, y}), std::min(shown.hit_test({x, y}), cut)) << "at " << x << "," << y;
    }
  }
}

// A paragraph whose spaces before its line break wrap onto a line of their
// own, cut by a limit at its last line, keeps those lines: its ellipsis
// gives the spaces no place to hang past the width, so the lines above do
// not take them in. In a process of its own, as whether such spaces wrap
// turns on the fonts the font engine met first.
TEST(TextLayout, AParagraphCutByALineLimitWrapsTheSpacesItEndsIn) {
  orv::testing::in_fresh_process([] {
    TextRun big_space = run(" ");
    big_space.font_size = 31;
    const std::vector<std::vector<TextRun>> texts = {
        {run("\xE6\x97\xA5\xE6\x9C\xAC   "), big_space, run("\r\nnext\nlast")},  // CJK, then spaces
        {run("ab cd   "), big_space, run("\nnext")},
        // A stray byte after the spaces is a character of its own: the
        // paragraph ends in it, not in white space, and breaks before it.
        {run("ab cd   "), big_space, run("\x80\nnext")},
    };
    for (const auto& runs : texts) {
      SCOPED_TRACE(::testing::PrintToString(TextLayout(runs, {}, 0).text()));
      const auto limited = [](int max_lines) {
        return style_with([&](TextStyle& s) {
          s.font_size = 9;
          s.wrapping = TextWrapping::wrap;
          s.max_lines = max_lines;
        });
      };
      const TextLayout whole(runs, limited(0), 25);
      // The first paragraph's lines, its last one the spaces past the width.
      std::vector<TextLayout::Line> lines{whole.line_at(0)};
      while (lines.back().end == lines.back().next) lines.push_back(whole.line_at(lines.back().next));
      ASSERT_GE(lines.size(), 2u);
      const TextLayout cut(runs, limited(int(lines.size())), 25);
      EXPECT_EQ(cut.line_count(), int(lines.size()));
      for (const TextLayout::Line& line : lines) {
        const TextLayout::Line shown = cut.line_at(line.start);
        EXPECT_TRUE(shown.start == line.start && shown.end == line.end)
            << line.start << ": " << shown.start << " " << shown.end << " for " << line.end;
      }
    }
  });
}

// A point within a fraction of the font engine's unit above a block's top
// hits what one layout of the text hits there, which rounds it onto the
// block's first line.
TEST(TextLayout, APointJustAboveABlocksTopHitsAsInOneLayout) {
  const std::string text = "first\nsecond\nthird";
  const TextLayout blocks({run(text)}, TextStyle{}, INFINITY, 0), one({run(text)}, TextStyle{}, INFINITY, SIZE_MAX);
  for (const std::size_t paragraph : {std::size_t{6}, std::size_t{13}}) {
    const double top = one.caret(paragraph).y;
    ASSERT_EQ(blocks.caret(paragraph).y, top);
    for (const double above : {0.0, 0.1, 0.4})
      for (const double x : {-5.0, 1.0, 20.0}) {
        const Point p{x, top - above / 1024};  // the font engine counts 1024 units a pixel
        EXPECT_EQ(blocks.hit_test(p), one.hit_test(p)) << paragraph << " at " << x << ", " << above << " units above";
      }
  }
}

// A text laid out in blocks of paragraphs answers exactly as one layout of
// it, for the styles whose placement depends on the other lines (right to
// left, wrapped, justified, limited).
TEST(TextLayout, BlocksOfParagraphsAnswerAsOneLayout) {
  const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83";  // "مرحبا بك"
  TextRun bold = run("bold\nacross ");
  bold.bold = true;
  TextRun big = run("big");
  big.font_size = 22;
  // Tabs in paragraphs that start in another font than the text.
  TextRun big_tabs = run("x\ty\nc\td");
  big_tabs.font_size = 22;
  TextRun big_space = run(" ");
  big_space.font_size = 31;
  const std::vector<std::vector<TextRun>> texts = {
      {run("alpha beta\ngamma\n\ndelta epsilon zeta eta\r\ntheta iota\n")},
      {run("\nwide line of words here\nx\n" + arabic + " mixed\n")},
      {run("one "), bold, run("two\n"), big, run(" three\n\nlast")},
      {run("tab\tstops\n"), big_tabs, run("\nlast\tone")},
      // Spaces in another font past the width, before a line break.
      {run("ab\nhello world "), big_space, run("\nx")},
      // Paragraphs whose spaces wrap before their breaks, which a caret
      // moving from one to the next crosses.
      {run("WW          \nWW          \nWW          \nWW")},
  };
  const struct {
    const char* name;
    TextStyle style;
    double width;
  } styles[] = {
      {"plain", {}, INFINITY},
      {"wrapped", style_with([](TextStyle& s) { s.wrapping = TextWrapping::wrap; }), 70},
      {"wrapped narrow", style_with([](TextStyle& s) { s.wrapping = TextWrapping::wrap; }), 30},
      {"right to left", style_with([](TextStyle& s) { s.direction = FlowDirection::right_to_left; }), INFINITY},
      {"right to left wrapped", style_with([](TextStyle& s) {
         s.direction = FlowDirection::right_to_left;
         s.wrapping = TextWrapping::wrap;
       }), 70},
      {"justified", style_with([](TextStyle& s) {
         s.wrapping = TextWrapping::wrap;
         s.alignment = TextAlignment::justify;
       }), 90},
      {"two lines a paragraph", style_with([](TextStyle& s) {
         s.wrapping = TextWrapping::wrap;
         s.max_lines = 2;
       }), 50},
      {"ellipsis", style_with([](TextStyle& s) { s.trimming = TextTrimming::character_ellipsis; }), 60},
      {"line height and spacing", style_with([](TextStyle& s) {
         s.line_height = 30;
         s.character_spacing = 200;
       }), INFINITY},
  };
  for (const auto& runs : texts)
    for (const auto& c : styles)
      for (std::size_t block_bytes : {0, 3, 12})  // a block per paragraph, or a few together
        expect_answers_of(TextLayout(runs, c.style, c.width, SIZE_MAX), TextLayout(runs, c.style, c.width, block_bytes),
                          std::string(c.name) + " on " + ::testing::PrintToString(TextLayout(runs, {}, 0).text()) +
                              " in blocks of " + std::to_string(block_bytes));
}

// A layout that takes over the unchanged blocks of the one it replaces
// answers as one laid out afresh, whatever the edit: typing at the end or
// in the middle, a paragraph taken out, a run's look changed, the style
// changed; in a text that repeats a paragraph, in one look or two.
TEST(TextLayout, BlocksTakenFromTheLayoutBeforeAnEditAnswerAsAFreshOne) {
  auto runs_of = [](std::vector<std::pair<std::string, bool>> parts) {
    std::vector<TextRun> runs;
    for (auto& [text, bold] : parts) {
      runs.push_back(run(text));
      if (bold) runs.back().bold = true;
    }
    return runs;
  };
  const auto before = runs_of({{"first line\nsecond\n", false}, {"bold one\n", true}, {"\nlast line", false}});
  const auto repeated = runs_of({{"same\nsame\n", false}, {"same\n", true}, {"same\nsame", false}});
  // Blocks laid out with the break after their spaces.
  const auto spaced = runs_of({{"first line   \nsecond \n", false}, {"bold one  \n", true}, {"\nlast line", false}});
  const TextStyle wrapped = style_with([](TextStyle& s) { s.wrapping = TextWrapping::wrap; });
  const struct {
    const char* edit;
    std::vector<TextRun> after;
    TextStyle style;
    const std::vector<TextRun>* before;
    TextStyle before_style = {};
  } cases[] = {
      {"typed at the end", runs_of({{"first line\nsecond\n", false}, {"bold one\n", true}, {"\nlast lines", false}}), {}, &before},
      {"typed in the middle", runs_of({{"first line\nseconds\n", false}, {"bold one\n", true}, {"\nlast line", false}}), {}, &before},
      {"paragraph taken out", runs_of({{"first line\n", false}, {"bold one\n", true}, {"\nlast line", false}}), {}, &before},
      {"look changed", runs_of({{"first line\nsecond\n", false}, {"bold one\n", false}, {"\nlast line", false}}), {}, &before},
      {"style changed", before, wrapped, &before},
      {"typed after a repeated paragraph", runs_of({{"same\nsame\n", false}, {"same\n", true}, {"same\nsames", false}}), {}, &repeated},
      {"repeated paragraph's look moved", runs_of({{"same\n", true}, {"same\nsame\nsame\nsame", false}}), {}, &repeated},
      {"typed after spaces", runs_of({{"first line   \nsecond \n", false}, {"bold one  \n", true}, {"\nlast lines", false}}), wrapped, &spaced, wrapped},
      {"a space typed before a break", runs_of({{"first line    \nsecond \n", false}, {"bold one  \n", true}, {"\nlast line", false}}), wrapped, &spaced, wrapped},
      {"the text cut after a paragraph with spaces", runs_of({{"first line   \nsecond ", false}}), wrapped, &spaced, wrapped},
      {"spaces taken from a paragraph's end", runs_of({{"first line\nsecond \n", false}, {"bold one  \n", true}, {"\nlast line", false}}), wrapped, &spaced, wrapped},
  };
  for (const auto& c : cases) {
    TextLayout earlier(*c.before, c.before_style, 70, 0);
    const TextLayout taking(std::make_shared<const std::vector<TextRun>>(c.after), c.style, 70, 0, &earlier);
    expect_answers_of(TextLayout(c.after, c.style, 70, SIZE_MAX), taking, c.edit);
  }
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

// A long styled text is held once: the element's layout reads the element's
// own runs, and a run added later reaches the next layout without changing
// the one built before it.
TEST(TextLayout, AnElementSharesItsRunsWithItsLayout) {
  Ref<Element> label = Element::make(Kind::text_block);
  label->set_runs({run("ab")});
  EXPECT_EQ(label->text_layout(INFINITY).run_at(0), &label->runs()[0]);
  label->append_run(run("cd"));
  EXPECT_EQ(label->text_layout(INFINITY).text(), "abcd");
  EXPECT_EQ(label->text_layout(INFINITY).run_at(3), &label->runs()[1]);
}

// A plain text's layout is kept while the text, the placeholder shown in
// its place and their colour stay, and follows each of them.
TEST(TextLayout, AnInputsPlainLayoutFollowsItsTextAndPlaceholder) {
  Ref<Element> box = Element::make(Kind::text_box);
  box->set(Prop::placeholder_text, std::string("hint"));
  const TextLayout* first = &box->text_layout(INFINITY);
  EXPECT_EQ(first->text(), "hint");
  ASSERT_TRUE(first->run_at(0) && first->run_at(0)->foreground) << "the placeholder in the secondary colour";
  EXPECT_EQ(&box->text_layout(INFINITY), first) << "kept while nothing changed";
  const struct {
    Prop prop;
    const char* value;
    const char* shown;
    bool coloured;
  } steps[] = {
      {Prop::text, "typed", "typed", false},
      {Prop::text, "typed", "typed", false},
      {Prop::placeholder_text, "other hint", "typed", false},
      {Prop::text, "", "other hint", true},
      {Prop::text, "typed", "typed", false},
  };
  for (const auto& step : steps) {
    box->set(step.prop, std::string(step.value));
    const TextLayout& layout = box->text_layout(INFINITY);
    EXPECT_EQ(layout.text(), step.shown) << step.value;
    ASSERT_TRUE(layout.run_at(0)) << step.value;
    EXPECT_EQ(layout.run_at(0)->foreground.has_value(), step.coloured) << step.value;
  }
}

// An image of `draw` on a fresh context: premultiplied ARGB, one word a pixel.
struct Painted {
  int width;
  std::vector<std::uint32_t> pixels;
  cairo_status_t status;
  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  int inked() const {
    int n = 0;
    for (std::uint32_t p : pixels) n += p != 0;
    return n;
  }
};

Painted paint_on(int width, int height, const std::function<void(cairo_t*)>& draw, double device_scale = 1) {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
  cairo_surface_set_device_scale(surface.get(), device_scale, device_scale);
  cairo_t* cr = cairo_create(surface.get());
  draw(cr);
  Painted out{width, {}, cairo_status(cr)};
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    out.pixels.insert(out.pixels.end(), row, row + width);
  }
  return out;
}

// The font engine cannot size an em of 65536 device pixels or more. Asked
// to, it used to leave the font at that size in error for good: every
// later text in it failed, on every context.
TEST(TextLayout, TextTooLargeForTheFontEngineIsLeftOutAndSpoilsNoLaterText) {
  struct Case {
    const char* name;
    double font_size;
    std::array<double, 4> matrix;
    double device_scale;
  };
  const Case cases[] = {
      {"scaled", 13.25, {1e4, 0, 0, 1e4}, 1},
      {"skewed", 13.5, {1e4, 0, 1e4, 1e4}, 1},
      {"by the device", 13.75, {1, 0, 0, 1}, 1e4},
  };
  for (const Case& c : cases) {
    TextStyle style;
    style.font_size = c.font_size;
    TextLayout huge({run("Hello")}, style, INFINITY);
    const Painted out = paint_on(
        32, 32,
        [&](cairo_t* cr) {
          const cairo_matrix_t m{c.matrix[0], c.matrix[1], c.matrix[2], c.matrix[3], 0, 0};
          cairo_transform(cr, &m);
          huge.paint(cr, {0, -1e-3}, 100);
        },
        c.device_scale);
    EXPECT_EQ(out.status, CAIRO_STATUS_SUCCESS) << c.name;
    EXPECT_EQ(out.inked(), 0) << c.name;
    TextLayout plain({run("Hello")}, style, INFINITY);
    const Painted later = paint_on(64, 32, [&](cairo_t* cr) { plain.paint(cr, {0, 0}, 64); });
    EXPECT_EQ(later.status, CAIRO_STATUS_SUCCESS) << c.name;
    EXPECT_GT(later.inked(), 20) << c.name;
  }
}

// Past a few hundred pixels to the em, glyphs are filled as outlines rather
// than kept as bitmaps; both must look the same.
TEST(TextLayout, LargeTextIsFilledAsOutlinesThatMatchItsBitmaps) {
  TextStyle style;
  style.font_size = 300;
  TextRun coloured = run("Hg");
  coloured.foreground = kBlack;  // runs of their own colour stay bitmaps
  TextLayout outlines({run("Hg")}, style, INFINITY), bitmaps({coloured}, style, INFINITY);
  constexpr int kWidth = 400, kHeight = 360;
  const Painted a = paint_on(kWidth, kHeight, [&](cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);  // glyphs fill by winding all the same
    outlines.paint(cr, {0, 0}, kWidth);
  });
  const Painted b = paint_on(kWidth, kHeight, [&](cairo_t* cr) { bitmaps.paint(cr, {0, 0}, kWidth); });
  ASSERT_EQ(a.status, CAIRO_STATUS_SUCCESS);
  EXPECT_GT(a.inked(), kWidth * kHeight / 10);
  // Bitmaps stand on whole pixels, outlines exactly where the layout puts
  // them: edges differ by up to a pixel, the ink as a whole hardly at all.
  long long difference = 0, ink_a = 0, ink_b = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const int alpha_a = int(a.pixels[i] >> 24), alpha_b = int(b.pixels[i] >> 24);
    difference += std::abs(alpha_a - alpha_b), ink_a += alpha_a, ink_b += alpha_b;
  }
  EXPECT_LT(double(difference) / double(a.pixels.size()), 2.0) << "mean alpha difference";
  EXPECT_NEAR(double(ink_a) / double(ink_b), 1.0, 0.005);
}

}  // namespace
}  // namespace orv_ui
