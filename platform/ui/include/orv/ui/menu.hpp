#pragma once
// Menus built from elements: flyouts of rows (items, toggles, separators,
// submenus, each with an optional glyph and accelerator text), a menu bar
// of top-level menus opened by click or Alt plus the menu's access key,
// keyboard accelerators that invoke an item while its menu is closed, and
// context flyouts opened by a right tap, Shift+F10 or the menu key.
//
// A flyout is a light-dismiss popup; choosing an item closes it and every
// menu it was opened from, then runs the item's action. Escape closes the
// innermost open menu.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/ui/element.hpp"
#include "orv/ui/input.hpp"

namespace orv_ui {

class Window;

inline constexpr std::uint32_t kKeyF10 = 0x79, kKeyApps = 0x5D;

struct Accelerator {
  std::uint32_t key = 0;        // virtual-key code
  std::uint32_t modifiers = 0;  // kModShift | kModControl | kModAlt, compared exactly
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

struct MenuEntry {
  enum class Type { item, toggle, separator, submenu };
  Type type = Type::item;
  std::string text;
  bool enabled = true;
  bool checked = false;           // toggles
  std::string glyph;              // the icon's glyph (UTF-8), or empty
  std::string accelerator_text;   // shown beside the text; empty: from the first accelerator
  std::vector<Accelerator> accelerators;
  std::vector<MenuEntry> items;   // submenus
  // Runs after the menus closed, with the row that was chosen.
  std::function<void(Element& row)> on_invoke;
};

// The text an accelerator shows in `language` (a BCP 47 tag; empty:
// English): "Ctrl+Shift+N", "Alt+F4"; "Strg+Umschalt+N" in de. A flyout's
// rows show it in the language they inherit where they open.
std::string accelerator_label(const Accelerator& accelerator, std::string_view language = {});
// Its modifiers' part: "Ctrl+Shift+", "Strg+Umschalt+" in de.
std::string accelerator_modifiers_label(std::uint32_t modifiers, std::string_view language = {});

Ref<Element> make_menu_flyout(std::vector<MenuEntry> entries);
// Opens `flyout` at `at` in `host`'s coordinates; `host` must be a panel
// in a window (the window's root). Focus moves to its first enabled row.
// Menus stay inside the window: moved sideways to fit, and above where
// they open (the point, the anchor, a submenu's row) when there is no room
// below but there is above. `opener`, the element the menu was opened for,
// counts the menu as part of whatever holds the opener (see `within_menu`).
bool show_menu_flyout(Element& flyout, Element& host, Point at, const Element* opener = nullptr);
// Opens below `anchor`, in the root of its tree, reading in `anchor`'s
// direction: leading edges aligned, so right to left its right edge meets
// the anchor's. A submenu opens beside its row on the trailing side.
bool show_menu_flyout_below(Element& flyout, Element& anchor);
void close_menu_flyout(Element& flyout);
bool is_menu_flyout_open(const Element& flyout);
// Whether `popup` is a menu's flyout (made by make_menu_flyout).
bool is_menu_flyout(const Element& popup);
// Whether `e` lies in `popup` or, for a menu, in a submenu open from it, or
// in an open menu opened for an element that does: a press or the focus
// there leaves `popup` open.
bool within_menu(const Element* e, const Element& popup);
// A popup that is no menu, opened for `opener` (a flyout at its anchor):
// while open it counts, as a menu would, as part of whatever holds the
// opener, so a press or the focus in it leaves that open.
void set_popup_opener(Element& popup, const Element* opener);

// What a flyout shows, row by row, for callers that inspect it.
struct MenuRow {
  Element* element = nullptr;  // the row (null for separators)
  const MenuEntry* entry = nullptr;
  std::string accelerator_text;
  Element* submenu = nullptr;  // the flyout a submenu row opens
};
std::vector<MenuRow> menu_rows(const Element& flyout);
// Chooses the row at `index` as a click would; false when it cannot be
// chosen (disabled, a separator, out of range).
bool choose_menu_row(Element& flyout, std::size_t index);

struct MenuBarEntry {
  std::string title;
  std::string access_key;  // one character, or empty
  std::vector<MenuEntry> items;
};
Ref<Element> make_menu_bar(std::vector<MenuBarEntry> menus);
// The top-level menus of a bar: their buttons and flyouts, in order.
std::vector<Element*> menu_bar_buttons(const Element& bar);
Element* menu_bar_flyout(const Element& bar, std::size_t index);
std::string menu_bar_access_key(const Element& bar, std::size_t index);
// Opens the menu whose access key is `key` (compared without case).
bool open_menu_by_access_key(Element& bar, std::string_view key);

// The accelerators of every menu bar and context flyout in `window`: runs
// the enabled item whose accelerator matches; answers whether one ran.
bool run_menu_accelerator(Window& window, const Accelerator& pressed);

// The flyout a right tap, Shift+F10 or the menu key opens on `target`;
// null removes it.
void set_context_flyout(Element& target, Ref<Element> flyout);
Element* context_flyout(const Element& target);

}  // namespace orv_ui
