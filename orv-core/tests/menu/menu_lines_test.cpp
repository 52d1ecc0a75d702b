/*
 * Checks the flat text a menu tree is written as: one line per item with tab-separated fields, and
 * nesting shown by an S line that opens a submenu and an E line that closes it. It also checks the
 * key codes that go into the accelerator field.
 */
#include "orv/core/menu/menu_lines.hpp"

#include <gtest/gtest.h>

namespace orv_core::menu {
namespace {

std::string lines_of(const MenuItems& items) {
  std::string out;
  write_menu_lines(items, out);
  return out;
}

MenuCommand role_item(MenuRole role) {
  MenuCommand command;
  command.role = role;
  return command;
}

TEST(MenuLines, RoleItemsTakeTheStandardTitleAndAccelerator) {
  EXPECT_EQ(lines_of({MenuItem::command(role_item(MenuRole::Paste))}),
            "R\t0\t2\t86\t1\t1\tPaste\t\t-1\n");
  // An action id turns the R line into an A line: the id fills the second field and the role field
  // becomes -1. Title and accelerator still come from the role.
  MenuCommand with_action = role_item(MenuRole::Paste);
  with_action.action = 7;
  EXPECT_EQ(lines_of({MenuItem::command(with_action)}), "A\t7\t-1\t86\t1\t1\tPaste\t\t-1\n");
  EXPECT_EQ(lines_of({MenuItem::command(role_item(MenuRole::CheckForUpdates))}),
            "R\t0\t14\t0\t0\t1\tCheck for Updates\u2026\t\t-1\n");
}

TEST(MenuLines, ItemFieldsInOrder) {
  MenuCommand command;
  command.title = "Pin\tthis\nnow\r";
  command.action = 9;
  command.enabled = false;
  command.checked = false;
  command.icon = SymbolIcon{0};
  command.shortcut = MenuShortcut{"k", false, true, false, true};
  // Tab and newline would break the format, so each becomes a space in the title; the carriage
  // return stays.
  EXPECT_EQ(lines_of({MenuItem::command(command)}), "A\t9\t-1\t75\t3\t0\tPin this now\r\tE710\t0\n");
  // The case of the key makes no difference, K and k both give 75. A NamedIcon leaves the icon
  // field empty, and the last field follows checked: 0, 1, or -1 when it was not set.
  command.shortcut->key = "K";
  command.checked = true;
  command.icon = NamedIcon{"pin"};
  EXPECT_EQ(lines_of({MenuItem::command(command)}), "A\t9\t-1\t75\t3\t0\tPin this now\r\t\t1\n");
}

TEST(MenuLines, SubmenusSeparatorsAndNesting) {
  const MenuItems items{MenuItem::submenu("Fi\tle", {MenuItem::separator(),
                                                     MenuItem::submenu("Empty", {})})};
  // An empty submenu still gets its E line, so S and E pair up at every depth.
  EXPECT_EQ(lines_of(items),
            "S\t0\t-1\t0\t0\t1\tFi le\n"
            "-\t0\t-1\t0\t0\t1\t\n"
            "S\t0\t-1\t0\t0\t1\tEmpty\n"
            "E\t0\t-1\t0\t0\t1\t\n"
            "E\t0\t-1\t0\t0\t1\t\n");
}

TEST(MenuLines, ShortcutKeyCodes) {
  struct Case {
    std::string_view key;
    std::uint32_t code;
  };
  // Code 0 means no known key. Named keys must match in case, and F keys run from 1 to 12 as 111
  // plus the number, so F12 is 123. The number is parsed, so "F+3" counts as F3, while trailing
  // text or a number too large gives 0.
  constexpr Case kCases[] = {
      {"a", 65},  {"Z", 90},      {"7", 55},     {",", 188},       {"=", 187},  {"!", 0},
      {"Up", 38}, {"up", 0},      {"Esc", 27},   {"esc", 0},       {"Backspace", 8},
      {"F1", 112}, {"F12", 123},  {"F+3", 114},  {"F0", 0},        {"F13", 0},  {"F-1", 0},
      {"F99999999999", 0},        {"F3x", 0},    {"PageUp", 0},    {"", 0},
  };
  for (auto [key, code] : kCases) EXPECT_EQ(shortcut_key_code(key), code) << key;
}

TEST(MenuLines, EmptyKeyKeepsItsModifiers) {
  MenuCommand command;
  command.title = "x";
  command.action = 1;
  command.shortcut = MenuShortcut{"", true, false, true, false};
  EXPECT_EQ(lines_of({MenuItem::command(command)}), "A\t1\t-1\t0\t5\t1\tx\t\t-1\n");
}

}  // namespace
}  // namespace orv_core::menu
