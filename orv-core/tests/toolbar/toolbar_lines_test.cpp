/*
 * Checks the text form of a toolbar: one line of fifteen tab-separated fields per item, followed
 * by nested lines for segments or menu entries. The tests take the text apart again with split and
 * read fields by position.
 */
#include "orv/core/toolbar/toolbar_lines.hpp"

#include <gtest/gtest.h>

namespace orv_core::toolbar {
namespace {

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The loop runs one step past the end to add the last piece, and empty pieces are kept. A text
  // that ends with the separator therefore yields a final empty piece, which the line counts below
  // include.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

ToolbarItem save_button() {
  ToolbarItem item;
  item.id = "save";
  item.label = "Save";
  item.action = 7;
  return item;
}

// The item has no tooltip, so its label fills that field too and Save appears twice.
TEST(ToolbarLines, ButtonLine) {
  EXPECT_EQ(toolbar_item_lines({save_button()}),
            "B\tsave\t7\t1\t0\t\t\tSave\tSave\t\t\t\t\tautomatic\t\n");
}

// A separator inside a value becomes a space, one per character, so \r\n leaves two. 0x1F joins
// the suggestions in field 11 and is therefore replaced within a suggestion as well.
TEST(ToolbarLines, OutsideTextCannotChangeTheStructure) {
  ToolbarItem item = save_button();
  item.id = "sa\tve";
  item.label = "Line\nX\tforged";
  item.tooltip = "tip\r\nmore";
  item.kind = SearchFieldKind{"a\tb", "c\nd", {"Pa\x1Fris", "Ro\nme"}};
  const std::string text = toolbar_item_lines({item});
  const auto lines = split(text, '\n');
  ASSERT_EQ(lines.size(), 2u) << "one line and the final empty piece";
  const auto fields = split(lines[0], '\t');
  ASSERT_EQ(fields.size(), 15u);
  EXPECT_EQ(fields[1], "sa ve");
  EXPECT_EQ(fields[7], "Line X forged");
  EXPECT_EQ(fields[8], "tip  more");
  EXPECT_EQ(fields[11], "Pa ris\x1FRo me");
}

TEST(ToolbarLines, NestedLinesEndWithTheTerminator) {
  ToolbarItem segmented = save_button();
  segmented.kind = SegmentedKind{{{"Day", menu::SymbolIcon{20}}, {"Ni\tght", NoIcon{}}}, 1};
  const auto lines = split(toolbar_item_lines({segmented}), '\n');
  // The five pieces are the item, two segments, the terminator and the empty end.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(split(lines[0], '\t')[4], "1");
  EXPECT_EQ(lines[1], "g\tE700\t\tDay");
  EXPECT_EQ(lines[2], "g\t\t\tNi ght");
  EXPECT_EQ(lines[3], "X\t");

  ToolbarItem menu_item = save_button();
  menu::MenuCommand command;
  command.title = "Open\tnow";
  command.action = 3;
  command.shortcut = menu::MenuShortcut{"o", true, true};
  menu_item.kind = MenuKind{{menu::MenuItem::command(command), menu::MenuItem::separator()}};
  // Cutting off the length of the plain button's text leaves the nested lines, because the menu's
  // own item line is equally long. The shortcut key o is written as 79, the code of capital O.
  EXPECT_EQ(toolbar_item_lines({menu_item}).substr(toolbar_item_lines({save_button()}).size()),
            "A\t3\t-1\t79\t3\t1\tOpen now\t\t-1\n-\t0\t-1\t0\t0\t1\t\nX\t\n");
}

TEST(ToolbarLines, GlyphsAndNamedIcons) {
  EXPECT_EQ(icon_glyph_code(20), "E700");
  for (std::uint8_t none : {34, 48, 49, 52, 53, 59, 200}) EXPECT_EQ(icon_glyph_code(none), "");

  struct Files : IconFiles {
    std::optional<std::string> image_file_name(std::string_view) override { return "pin.png"; }
    std::optional<std::string> vector_icon_text(std::string_view) override {
      return "M0 0\r\nL1\t1\n";
    }
  } files;
  ToolbarItem item = save_button();
  item.icon = menu::NamedIcon{"pin"};
  const auto fields = split(split(toolbar_item_lines({item}, &files), '\n')[0], '\t');
  ASSERT_EQ(fields.size(), 15u);
  EXPECT_EQ(fields[6], "pin.png");
  // Tabs become 0x1E and line breaks 0x1F, with the carriage return dropped, so the drawing stays
  // within one field. The literal is split before the last 1, which the hex escape would otherwise
  // swallow.
  EXPECT_EQ(fields[12], "M0 0\x1FL1\x1E" "1\x1F");
}

}  // namespace
}  // namespace orv_core::toolbar
