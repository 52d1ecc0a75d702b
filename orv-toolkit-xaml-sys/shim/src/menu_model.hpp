#pragma once
// The menu model text the backend writes for every menu (the window's menu
// bar, context menus, a toolbar button's menu, a tray icon's menu), read
// into plain trees before any element is made: one line per entry, tab
// separated fields, "S"/"E" around a submenu and "-" for a separator.
// Nothing is validated: unknown kinds are items, bad numbers read as 0,
// missing fields take their defaults, an unmatched "E" is ignored and an
// unclosed "S" keeps the rest. Submenus nest at most kMaxSubmenuDepth
// deep: a deeper "S" (and its "E") is dropped and its entries join the
// deepest submenu, so no entry is lost and the trees, freed and walked
// recursively, stay shallow.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_toolkit_xaml_sys::shim::menu_model {

// The backend's role numbers the shim acts on.
inline constexpr int32_t kRoleExit = 8;
inline constexpr int32_t kRoleClose = 11;

inline constexpr std::size_t kMaxSubmenuDepth = 64;

struct Node {
  enum class Type { item, toggle, separator, submenu };
  Type type = Type::item;
  std::string title;
  bool has_command = false;  // an "A" line: clicking reports `command`
  uint64_t command = 0;
  int32_t role = -1;
  int32_t key = 0;            // virtual-key code of the accelerator, 0 for none
  int32_t modifiers = 0;      // Ctrl 1, Shift 2, Alt 4
  bool enabled = true;
  uint16_t glyph = 0;         // icon-font code, 0 for none
  bool checked = false;       // toggles only
  std::vector<Node> children; // submenus only

  friend bool operator==(const Node&, const Node&) = default;
};

std::vector<Node> parse_items(std::string_view text);

struct BarMenu {
  std::string title;
  std::string access_key;  // one upper-case letter, or empty
  std::vector<Node> items;
  friend bool operator==(const BarMenu&, const BarMenu&) = default;
};

// The top-level menus of a menu bar: each "S" ... "E" becomes one menu with
// an access key; any other top-level line becomes an untitled menu of that
// one entry.
std::vector<BarMenu> parse_bar(std::string_view text);

// The first letter of `title`, upper-cased, that `used` does not hold yet;
// it is added to `used`. Empty when there is none.
std::string access_key_for_title(std::string_view title, std::string& used);

// The toolkit's modifier bits of an accelerator mask (1 Control, 2 Shift, 4 Alt).
std::uint32_t ui_modifiers(int32_t mask);

// The text shown beside an item for the punctuation keys the toolkit's own
// accelerators cannot carry ("Ctrl+Shift+,"; "Strg+Umschalt+," in de), with
// the modifiers named as the toolkit names them; none for any other key.
bool is_punctuation_key(int32_t key);
std::string punctuation_accelerator_text(int32_t key, int32_t modifiers, std::string_view language = {});

// A tray icon's menu: items with ids counted from 1, separators and
// submenus taking none. Only "A" items and the exit role are kept.
struct PopupCommand {
  bool exit = false;
  uint64_t command = 0;
  friend bool operator==(const PopupCommand&, const PopupCommand&) = default;
};
struct PopupItem {
  enum class Type { item, separator, submenu };
  Type type = Type::item;
  uint32_t id = 0;
  std::string title;
  bool enabled = true;
  bool checked = false;
  std::vector<PopupItem> children;
  friend bool operator==(const PopupItem&, const PopupItem&) = default;
};
struct PopupMenu {
  std::vector<PopupItem> items;
  std::map<uint32_t, PopupCommand> commands;
};
PopupMenu parse_popup(std::string_view text);

}  // namespace orv_toolkit_xaml_sys::shim::menu_model
