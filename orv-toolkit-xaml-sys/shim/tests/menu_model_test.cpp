// The menu model text as plain trees: the line and field rules, the menu
// bar's top-level menus and access keys, and tray menus with their ids.

#include <gmock/gmock.h>

#include "menu_model.hpp"

namespace orv_toolkit_xaml_sys::shim::menu_model {
namespace {

// Fields not named here keep the defaults of Node, so the expected trees compare equal only if the
// parser leaves those fields at their defaults too.
Node item(std::string title, uint64_t command) {
  return Node{.title = std::move(title), .has_command = true, .command = command};
}

struct ItemCase {
  const char* what;
  const char* text;
  std::vector<Node> expected;
};

// Fields are split by tabs in the order kind, command, role, key, modifiers, enabled, title,
// glyph, check. Each expected node starts from the plain "Open" item and changes only what its
// line changes. An empty check or -1 leaves a plain item, whereas "x" counts as a check of 0 and
// makes a toggle.
TEST(MenuModel, ItemTable) {
  Node open = item("Open", 7);
  Node checked = open;
  checked.type = Node::Type::toggle;
  checked.checked = true;
  Node unchecked = open;
  unchecked.type = Node::Type::toggle;
  Node disabled = open;
  disabled.enabled = false;
  disabled.key = 78;
  disabled.modifiers = 1;
  Node glyph = open;
  glyph.glyph = 0xE710;
  Node role{.title = "Exit", .role = 8};
  // A line that ends after its kind still makes an entry: it stays enabled, has an empty title and
  // carries no command.
  Node bare{};
  bare.role = -1;
  Node sub{.type = Node::Type::submenu, .title = "More", .children = {item("Deep", 3)}};
  Node unclosed{.type = Node::Type::submenu, .title = "Open end", .children = {item("Rest", 4)}};
  const ItemCase cases[] = {
      {"a plain item", "A\t7\t-1\t0\t0\t1\tOpen\t\t-1", {open}},
      {"check 1 makes a checked toggle", "A\t7\t-1\t0\t0\t1\tOpen\t\t1", {checked}},
      {"check 0 makes an unchecked toggle", "A\t7\t-1\t0\t0\t1\tOpen\t\t0", {unchecked}},
      {"a check without digits reads 0", "A\t7\t-1\t0\t0\t1\tOpen\t\tx", {unchecked}},
      {"field 6 \"0\" disables", "A\t7\t-1\t78\t1\t0\tOpen\t\t", {disabled}},
      {"glyph E710", "A\t7\t-1\t0\t0\t1\tOpen\tE710\t", {glyph}},
      {"glyph 0x prefix and blanks", "A\t7\t-1\t0\t0\t1\tOpen\t  0xE710zz\t", {glyph}},
      {"a glyph of letters gives none", "A\t7\t-1\t0\t0\t1\tOpen\tzz\t", {open}},
      {"a role item has no command", "R\t0\t8\t0\t0\t1\tExit", {role}},
      {"an unknown kind alone is an item", "Q", {bare}},
      {"empty lines and a CR-free split", "\n\nA\t7\t-1\t0\t0\t1\tOpen\t\t-1\n", {open}},
      {"separator", "-\t0\t-1\t0\t0\t1", {Node{.type = Node::Type::separator}}},
      {"submenu", "S\t0\t-1\t0\t0\t1\tMore\nA\t3\t-1\t0\t0\t1\tDeep\nE", {sub}},
      {"an outer E is ignored", "E\nA\t7\t-1\t0\t0\t1\tOpen\t\t-1", {open}},
      {"an unclosed S keeps the rest", "S\t0\t-1\t0\t0\t1\tOpen end\nA\t4\t-1\t0\t0\t1\tRest", {unclosed}},
      {"only line feeds", "\n\n\n", {}},
  };
  // Whole trees are compared, so a stray change in a field that a case does not mention fails it
  // as well.
  for (const ItemCase& c : cases) EXPECT_EQ(parse_items(c.text), c.expected) << c.what;
}

// The largest id, 2^64 - 1, must come through unchanged, which a signed or floating-point reading
// would not manage. A longer run of digits stops at that same value instead of wrapping round.
TEST(MenuModel, CommandIdsAreSixtyFourBits) {
  auto nodes = parse_items("A\t18446744073709551615\t-1\t0\t0\t1\tMax");
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].command, 18446744073709551615u);
  EXPECT_EQ(parse_items("A\t99999999999999999999999")[0].command, 18446744073709551615u);
}

// Only the outermost submenus become bar menus; "Recent" and "Deeper" stay nested below "File".
// "Format" gets O because "File" has already taken F. The entry outside any submenu is not dropped
// but goes into a last menu without a title.
TEST(MenuModel, BarMenusAndAccessKeys) {
  const char* text =
      "S\t0\t-1\t0\t0\t1\tFile\n"
      "S\t0\t-1\t0\t0\t1\tRecent\n"
      "S\t0\t-1\t0\t0\t1\tDeeper\n"
      "A\t1\t-1\t0\t0\t1\tOne\n"
      "E\nE\nE\n"
      "S\t0\t-1\t0\t0\t1\tFormat\nE\n"
      "S\t0\t-1\t0\t0\t1\t2024\nE\n"
      "A\t9\t-1\t0\t0\t1\tLoose\n";
  std::vector<BarMenu> bar = parse_bar(text);
  ASSERT_EQ(bar.size(), 4u);
  EXPECT_EQ(bar[0].title, "File");
  EXPECT_EQ(bar[0].access_key, "F");
  ASSERT_EQ(bar[0].items.size(), 1u);
  EXPECT_EQ(bar[0].items[0].title, "Recent");
  ASSERT_EQ(bar[0].items[0].children.size(), 1u);
  EXPECT_EQ(bar[0].items[0].children[0].children, std::vector<Node>{item("One", 1)});
  EXPECT_EQ(bar[1].access_key, "O");
  EXPECT_EQ(bar[2].access_key, "");  // digits only
  EXPECT_EQ(bar[3].title, "");
  EXPECT_EQ(bar[3].items, std::vector<Node>{item("Loose", 9)});
  // Blank lines alone must not bring that untitled menu into being.
  EXPECT_TRUE(parse_bar("\n\n").empty());
}

// The string of used letters carries over from call to call, so the order of these lines matters.
// "Ffo" finds F taken in either case and moves on to O. Letters are compared and stored in upper
// case, beyond ASCII too, and a title without letters adds nothing.
TEST(MenuModel, AccessKeysTakeTheFirstFreeLetter) {
  std::string used;
  EXPECT_EQ(access_key_for_title("file", used), "F");
  EXPECT_EQ(access_key_for_title("Ffo", used), "O");
  EXPECT_EQ(access_key_for_title("édition", used), "É");
  EXPECT_EQ(access_key_for_title("1 2", used), "");
  EXPECT_EQ(used, "FOÉ");
}

// The modifiers are bits: 1 is Ctrl, 2 is Shift and 4 is Alt, so 3 gives "Ctrl+Shift+". A key that
// is not punctuation, such as 78, answers an empty text whatever its modifiers.
TEST(MenuModel, PunctuationTexts) {
  EXPECT_EQ(punctuation_accelerator_text(188, 3), "Ctrl+Shift+,");
  EXPECT_EQ(punctuation_accelerator_text(188, 0), ",");
  EXPECT_EQ(punctuation_accelerator_text(192, 4), "Alt+`");
  EXPECT_EQ(punctuation_accelerator_text(220, 1), "Ctrl+\\");
  EXPECT_EQ(punctuation_accelerator_text(78, 1), "");
  EXPECT_EQ(punctuation_accelerator_text(188, 3, "de"), "Strg+Umschalt+,") << "named as the toolkit's own";
  EXPECT_FALSE(is_punctuation_key(193));
  EXPECT_TRUE(is_punctuation_key(222));
}

// Ids run from 1 in reading order, through submenus as well. Separators, submenus and left-out
// roles use up no number, so "A" is 1, "Grey" is 2 and "Quit" is 3. A disabled item keeps its id
// and command.
TEST(MenuModel, TrayMenuIdsSkipNothing) {
  PopupMenu menu = parse_popup(
      "A\t9\t-1\t0\t0\t1\tA\n"
      "R\t0\t4\t0\t0\t1\tUndo\n"  // a role other than exit is absent
      "-\n"
      "S\t0\t-1\t0\t0\t1\tMore\n"
      "A\t5\t-1\t0\t0\t0\tGrey\t\t1\n"
      "R\t0\t8\t0\t0\t1\tQuit\n");  // unclosed: closed at the end
  ASSERT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[0].id, 1u);
  EXPECT_EQ(menu.items[1].type, PopupItem::Type::separator);
  ASSERT_EQ(menu.items[2].children.size(), 2u);
  EXPECT_FALSE(menu.items[2].children[0].enabled);
  EXPECT_TRUE(menu.items[2].children[0].checked);
  EXPECT_EQ(menu.items[2].children[1].id, 3u);
  // The first member of a command tells the exit role from an ordinary item; for an ordinary item
  // the second is its 64-bit command, while the menu itself carries the small id.
  EXPECT_EQ(menu.commands, (std::map<uint32_t, PopupCommand>{{1, {false, 9}}, {2, {false, 5}}, {3, {true, 0}}}));
}

// Submenus 1000 deep around "Leaf", then "After" back at the top.
std::string deep_menu_text() {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "S\t0\t-1\t0\t0\t1\tSub\n";
  text += "A\t1\t-1\t0\t0\t1\tLeaf\n";
  for (int i = 0; i < 1000; ++i) text += "E\n";
  return text + "A\t2\t-1\t0\t0\t1\tAfter\n";
}

// The submenus from `items` down, following the first entry of each.
template <class Item>
std::size_t submenu_depth(const std::vector<Item>& items, std::string& leaf) {
  // Works for Node and PopupItem alike, as it needs only children and a title. The walk stops at
  // the first level whose front entry has no children, and an empty list leaves the leaf text
  // untouched.
  std::size_t depth = 0;
  const std::vector<Item>* level = &items;
  while (!level->empty() && !level->front().children.empty()) {
    level = &level->front().children;
    ++depth;
  }
  if (!level->empty()) leaf = level->front().title;
  return depth;
}

// The 1000 levels go past the limit on purpose. Submenus beyond it are not opened, yet "Leaf" must
// survive in the deepest one allowed, and "After" must land back at the top rather than inside.
TEST(MenuModel, DeepSubmenusStopAtTheDepthLimitAndKeepEveryEntry) {
  const std::string text = deep_menu_text();
  std::string leaf;

  std::vector<Node> items = parse_items(text);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(submenu_depth(items, leaf), kMaxSubmenuDepth);
  EXPECT_EQ(leaf, "Leaf");
  EXPECT_EQ(items[1], item("After", 2));

  std::vector<BarMenu> bar = parse_bar(text);
  ASSERT_EQ(bar.size(), 2u);
  // The bar menu itself is not counted: the limit applies to the submenus below its items.
  EXPECT_EQ(submenu_depth(bar[0].items, leaf), kMaxSubmenuDepth);
  EXPECT_EQ(leaf, "Leaf");
  EXPECT_EQ(bar[1].items, std::vector<Node>{item("After", 2)});

  PopupMenu popup = parse_popup(text);
  ASSERT_EQ(popup.items.size(), 2u);
  EXPECT_EQ(submenu_depth(popup.items, leaf), kMaxSubmenuDepth);
  EXPECT_EQ(leaf, "Leaf");
  EXPECT_EQ(popup.items[1].title, "After");
  // One command each for "Leaf" and "After"; the submenus add none.
  EXPECT_EQ(popup.commands.size(), 2u);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::menu_model
