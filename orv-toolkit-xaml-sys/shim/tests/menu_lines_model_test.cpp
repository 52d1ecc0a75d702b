// Menu and toolbar lines damaged by seeded mutation, and cut at every
// length, read as the shim reads them for every menu and toolbar. Whatever
// the text, the trees stay within the depth limit, every entry line that
// is not "S" or "E" comes out as exactly one entry, and a tray menu numbers
// its items 1, 2, ... with one command each. On a failure the test names
// the seed (MODEL_FIRST_SEED=<seed> MODEL_SEEDS=1 runs it alone).

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "menu_model.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/mutations.hpp"
#include "text_splitting.hpp"
#include "toolbar_model.hpp"

namespace orv_toolkit_xaml_sys::shim::menu_model::lines_model {
namespace {

const std::string kMenuLines =
    "S\t0\t-1\t0\t0\t1\tFile\n"
    "A\t7\t-1\t78\t1\t1\tNew\tE710\t-1\n"
    "A\t8\t-1\t0\t0\t0\tOpen recent\t\t1\n"
    "-\t0\t-1\t0\t0\t1\t\n"
    "S\t0\t-1\t0\t0\t1\tMore\n"
    "A\t18446744073709551615\t-1\t188\t3\t1\tDeep\t0xE8BB\t0\n"
    "E\t0\t-1\t0\t0\t1\t\n"
    "R\t0\t8\t0\t0\t1\tExit\t\t-1\n"
    "E\t0\t-1\t0\t0\t1\t\n"
    "S\t0\t-1\t0\t0\t1\t\xC3\x89" "dition\n"
    "R\t0\t1\t67\t1\t1\tCopy\t\t-1\n"
    "E\t0\t-1\t0\t0\t1\t\n";

const std::string kToolbarLines =
    "B\tsave\t3\t1\t0\tE74E\t\tSave\tSave the file\t\t\t\t\tprimary\ticon\n"
    "M\tmore\t0\t1\t0\t\t\tMore\n"
    "A\t9\t-1\t0\t0\t1\tShare\n"
    "X\n"
    "G\tview\t4\t1\t1\n"
    "g\tE8A9\t\tList\n"
    "g\t\tgrid.png\tGrid\n"
    "X\n"
    "T\tsearch\t5\t1\t0\t\t\t\t\tfind\tSearch\tone\x1Ftwo\n";

const std::vector<std::string> kTokens = {
    "\t", "\n", "S\t0\t-1\t0\t0\t1\tSub\n", "E\n", "-\n", "A\t", "R\t0\t8\t", "0x", "S\n",
    "M\tm\n", "G\tg\n", "g\t", "X\n", "\t-", "\t+",
};

std::string_view kind_of(std::string_view line) { return line.substr(0, line.find('\t')); }

// The lines that name an entry rather than open or close a submenu.
std::size_t entry_lines(std::string_view text) {
  std::size_t n = 0;
  for (std::string_view line : split_views(text, '\n'))
    if (!line.empty() && kind_of(line) != "S" && kind_of(line) != "E") ++n;
  return n;
}

template <class Item>
std::size_t depth_of(const std::vector<Item>& items) {
  std::size_t deepest = 0;
  for (const Item& item : items)
    if (!item.children.empty()) deepest = std::max(deepest, 1 + depth_of(item.children));
  return deepest;
}

std::size_t entries_in(const std::vector<Node>& items) {
  std::size_t n = 0;
  for (const Node& node : items) n += node.type == Node::Type::submenu ? entries_in(node.children) : 1;
  return n;
}

void number_items(const std::vector<PopupItem>& items, std::vector<std::uint32_t>& ids) {
  for (const PopupItem& item : items) {
    if (item.type == PopupItem::Type::item) ids.push_back(item.id);
    number_items(item.children, ids);
  }
}

void check_menu_text(std::string_view text) {
  const std::vector<Node> items = parse_items(text);
  EXPECT_LE(depth_of(items), kMaxSubmenuDepth);
  EXPECT_EQ(entries_in(items), entry_lines(text));

  std::size_t bar_entries = 0;
  for (const BarMenu& menu : parse_bar(text)) {
    EXPECT_LE(depth_of(menu.items), kMaxSubmenuDepth);
    EXPECT_LE(menu.access_key.size(), 4u);
    bar_entries += entries_in(menu.items);
  }
  EXPECT_EQ(bar_entries, entry_lines(text));

  const PopupMenu popup = parse_popup(text);
  EXPECT_LE(depth_of(popup.items), kMaxSubmenuDepth);
  std::vector<std::uint32_t> ids;
  number_items(popup.items, ids);
  ASSERT_EQ(ids.size(), popup.commands.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ids[i], i + 1);
    EXPECT_TRUE(popup.commands.contains(ids[i]));
  }
}

void check_toolbar_text(std::string_view text) {
  const std::vector<toolbar_model::Item> items = toolbar_model::parse(text);
  std::size_t lines = 0;
  for (std::string_view line : split_views(text, '\n')) lines += line.empty() ? 0 : 1;
  EXPECT_LE(items.size(), lines);
  // A menu button's lines are menu text of their own.
  for (const toolbar_model::Item& item : items)
    if (!item.menu.empty()) check_menu_text(item.menu);
}

TEST(MenuLinesModel, MutatedLinesKeepEveryEntryWithinTheDepthLimit) {
  orv::testing::for_each_model_seed(1, 100, [](std::uint64_t seed) {
    // Runs of a few thousand lines reach past the depth limit many times over.
    orv::testing::Mutator mutate(seed, kTokens, 1 << 13);
    std::string menu = kMenuLines, toolbar = kToolbarLines;
    for (int step = 0; step < 8 && !::testing::Test::HasFailure(); ++step) {
      menu = mutate(mutate.below(3) == 0 ? kMenuLines : menu);
      toolbar = mutate(mutate.below(3) == 0 ? kToolbarLines : toolbar);
      SCOPED_TRACE(::testing::Message() << "step " << step);
      check_menu_text(menu);
      check_toolbar_text(toolbar);
    }
  });
}

TEST(MenuLinesModel, LinesCutAtEveryLengthKeepEveryEntry) {
  for (std::size_t n = 0; n <= kMenuLines.size() && !HasFailure(); ++n) {
    SCOPED_TRACE(::testing::Message() << "menu cut at " << n);
    check_menu_text(std::string_view(kMenuLines).substr(0, n));
  }
  for (std::size_t n = 0; n <= kToolbarLines.size() && !HasFailure(); ++n) {
    SCOPED_TRACE(::testing::Message() << "toolbar cut at " << n);
    check_toolbar_text(std::string_view(kToolbarLines).substr(0, n));
  }
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::menu_model::lines_model
