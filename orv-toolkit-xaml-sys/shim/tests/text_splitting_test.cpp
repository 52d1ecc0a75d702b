// The four splitters side by side: the same inputs, each with its own rule
// for empty pieces.

#include "text_splitting.hpp"

#include <gmock/gmock.h>

#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using Pieces = std::vector<std::string>;

// Runs four splitters over one table, so that a row shows how the same text is cut under four
// rules, and then checks two helpers for UI text. Tabs and string lines keep empty pieces, so "a"
// and a tab give "a" and an empty piece, while units drop them. Empty or null text gives nothing
// from split_lines(), whereas split_string_lines() turns empty text into one empty piece.
TEST(TextSplitting, EachSplitterKeepsOrDropsEmptyPiecesByItsRule) {
  struct Case {
    const char* text;
    Pieces string_lines, tabs, units, lines;
  } cases[] = {
      {"", {""}, {""}, {}, {}},
      {"a\tb", {"a\tb"}, {"a", "b"}, {"a\tb"}, {"a\tb"}},
      {"a\t", {"a\t"}, {"a", ""}, {"a\t"}, {"a\t"}},
      {"a\n\nb\n", {"a", "", "b", ""}, {"a\n\nb\n"}, {"a\n\nb\n"}, {"a", "", "b", ""}},
      {"\x1F\x1F", {"\x1F\x1F"}, {"\x1F\x1F"}, {}, {"\x1F\x1F"}},
      {"x\x1F\x1Fy\x1F", {"x\x1F\x1Fy\x1F"}, {"x\x1F\x1Fy\x1F"}, {"x", "y"}, {"x\x1F\x1Fy\x1F"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_string_lines(c.text), c.string_lines) << c.text;
    EXPECT_EQ(split_tabs(c.text), c.tabs) << c.text;
    EXPECT_EQ(split_units(c.text), c.units) << c.text;
    EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
  }
  EXPECT_TRUE(split_units(nullptr).empty());
  EXPECT_TRUE(split_lines(nullptr).empty());
}

TEST(TextSplitting, AmpersandsAreDoubledInUtf16) {
  struct Case {
    const char* text;
    std::u16string want;
  } cases[] = {
      {nullptr, u""},
      {"Save & Close", u"Save && Close"},
      {"&&", u"&&&&"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80&", u"caf\u00E9 \U0001F600&&"},
      {"bad \xFF end", u"bad \uFFFD end"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_ampersands(c.text), c.want) << (c.text ? c.text : "null");
  // Characters are replaced one at a time, so CR LF becomes two line feeds and leaves an empty
  // line between c and d.
  EXPECT_EQ(normalize_line_breaks("a\rb\vc\r\nd"), "a\nb\nc\n\nd");
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
