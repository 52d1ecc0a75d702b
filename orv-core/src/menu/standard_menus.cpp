/*
 * Builds a menu bar from an application's own menus and the standard ones. assemble_menu_bar
 * splits the input into tagged and plain menus, then resolves each standard position of the style
 * by tag, by translated title, or by a built-in default, in that order. Resolving takes the chosen
 * menu out of its list, so what remains can be appended without showing a menu twice. The default
 * Help menu reads handler ids from the menu registry, so those must be set before the bar is
 * assembled.
 */
#include "orv/core/menu/standard_menus.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <span>

#include "orv/base/utf8.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/localization/lookup.hpp"

namespace orv_core::menu {
namespace {

constexpr std::array kLeadingMenus{StandardMenu::File, StandardMenu::Edit, StandardMenu::View};

// The arrays are static because the returned span only points at them. Style 0 ends with Window
// and Help, style 2 with Untitled and Help, and other styles with Help alone.
std::span<const StandardMenu> trailing_menus(MenuBarStyle style) {
  static constexpr std::array style0{StandardMenu::Window, StandardMenu::Help};
  static constexpr std::array style2{StandardMenu::Untitled, StandardMenu::Help};
  static constexpr std::array others{StandardMenu::Help};
  if (style == 0) return style0;
  if (style == 2) return style2;
  return others;
}

// A kind without a key cannot be matched by title, so resolve_standard_menu finds it by tag or not
// at all.
std::optional<std::string_view> title_key(StandardMenu kind) {
  switch (kind) {
    case StandardMenu::File: return "orv_file";
    case StandardMenu::Edit: return "orv_edit";
    case StandardMenu::View: return "orv_view";
    case StandardMenu::Window: return "orv_window";
    case StandardMenu::Help: return "orv_help";
    default: return std::nullopt;
  }
}

MenuItem role_command(MenuRole role, std::uint64_t action = 0) {
  MenuCommand command;
  command.role = role;
  command.action = action;
  return MenuItem::command(std::move(command));
}

void take_into(std::optional<MenuItem> menu, MenuItems& out) {
  if (menu) out.push_back(std::move(*menu));
}

}  // namespace

// Gives the form in which titles are compared, not shown. Markers go before trimming, so "& File"
// first becomes " File" and then "file". Spaces inside the title are kept.
std::string normalize_menu_title(std::string_view title) {
  std::string without_markers;
  without_markers.reserve(title.size());
  for (char c : title)
    if (c != '&') without_markers.push_back(c);
  const std::string_view trimmed = orv::utf8::trim_white_space(without_markers);
  // The full mapping, language-neutral: a word's closing capital sigma
  // becomes the final sigma, as it is spelt in lower case.
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(trimmed.data(), static_cast<std::int32_t>(trimmed.size())));
  text.toLower(icu::Locale::getRoot());
  std::string lowered;
  text.toUTF8String(lowered);
  return lowered;
}

bool menu_titles_match(std::string_view a, std::string_view b) {
  return normalize_menu_title(a) == normalize_menu_title(b);
}

std::optional<MenuItem> default_standard_menu(MenuBarStyle style, StandardMenu kind) {
  MenuItems entries;
  switch (kind) {
    case StandardMenu::Edit:
      for (MenuRole role : {MenuRole::Undo, MenuRole::Redo}) entries.push_back(role_command(role));
      entries.push_back(MenuItem::separator());
      for (MenuRole role :
           {MenuRole::Cut, MenuRole::Copy, MenuRole::Paste, MenuRole::Delete, MenuRole::SelectAll})
        entries.push_back(role_command(role));
      break;
    case StandardMenu::View:
      entries.push_back(role_command(MenuRole::FullScreen));
      break;
    case StandardMenu::Help:
      // Style 0 still gets a Help menu, but with no entries. In other styles About is added even
      // when its handler id is 0, while the update entry needs a non-zero id.
      if (style != 0) {
        entries.push_back(role_command(MenuRole::About, about_handler()));
        if (const std::uint64_t check = update_check_handler(); check != 0)
          entries.push_back(role_command(MenuRole::CheckForUpdates, check));
      }
      break;
    // File, Window and the remaining kinds have no default, so they appear in the bar only when
    // the application supplies them.
    default:
      return std::nullopt;
  }
  // Edit, View and Help are the kinds that reach this line, and all three have a title key. A kind
  // added to the switch above needs a key in title_key too, or this dereference has no value.
  return MenuItem::submenu(orv_localization::translate(*title_key(kind)), std::move(entries));
}

// Takes the first match and erases it from its list. A second menu with the same tag or title
// stays behind, and assemble_menu_bar places it with the leftovers.
std::optional<MenuItem> resolve_standard_menu(StandardMenu kind, std::vector<TaggedMenu>& tagged,
                                              MenuItems& plain, MenuBarStyle style) {
  auto tagged_match = std::ranges::find(tagged, kind, &TaggedMenu::kind);
  if (tagged_match != tagged.end()) {
    MenuItem menu = std::move(tagged_match->item);
    tagged.erase(tagged_match);
    return menu;
  }
  if (std::optional<std::string_view> key = title_key(kind)) {
    const std::string title = orv_localization::translate(*key);
    auto plain_match = std::ranges::find_if(plain, [&](const MenuItem& item) {
      const MenuSubmenu* submenu = item.as_submenu();
      return submenu != nullptr && menu_titles_match(submenu->title, title);
    });
    if (plain_match != plain.end()) {
      MenuItem menu = std::move(*plain_match);
      plain.erase(plain_match);
      return menu;
    }
  }
  return default_standard_menu(style, kind);
}

MenuItems assemble_menu_bar(MenuBarStyle style, MenuItems items) {
  std::vector<TaggedMenu> tagged;
  MenuItems plain;
  for (MenuItem& item : items) {
    const MenuSubmenu* submenu = item.as_submenu();
    // Plain entries and submenus tagged None share one list. The tag is read through a pointer
    // into the item, which works because a braced list is evaluated left to right, before the item
    // is moved.
    if (submenu != nullptr && submenu->standard != StandardMenu::None)
      tagged.push_back({submenu->standard, std::move(item)});
    else
      plain.push_back(std::move(item));
  }

  MenuItems bar;
  for (StandardMenu kind : kLeadingMenus)
    take_into(resolve_standard_menu(kind, tagged, plain, style), bar);
  // Trailing menus are resolved before the plain ones are appended, since a plain menu may match
  // by title. With style 1, a plain Tools, a plain menu titled like the translated Help and a
  // tagged File give File, Edit, View, Tools, Help.
  MenuItems trailing;
  for (StandardMenu kind : trailing_menus(style))
    take_into(resolve_standard_menu(kind, tagged, plain, style), trailing);

  for (MenuItem& item : plain) bar.push_back(std::move(item));
  for (MenuItem& item : trailing) bar.push_back(std::move(item));
  // Left here are repeated tags and kinds the style has no position for, such as a tagged Window
  // menu in style 1, which lands after Help.
  for (TaggedMenu& menu : tagged) bar.push_back(std::move(menu.item));
  return bar;
}

}  // namespace orv_core::menu
