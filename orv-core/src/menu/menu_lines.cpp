/*
 * Flattens a menu into tab-separated text, one line per entry, appended to the caller's string.
 * write_menu_lines walks the items in order and calls itself for submenus, whose children stand
 * between an "S" and an "E" line. Each command goes through write_command, which fills gaps from a
 * constant table of role defaults and turns shortcuts into key codes and modifier bits. Tabs and
 * newlines separate fields and lines, so titles taken from items are cleared of both first.
 */
#include "orv/core/menu/menu_lines.hpp"

#include <array>
#include <optional>

#include "orv/base/number.hpp"
#include "orv/spec/icons.hpp"

namespace orv_core::menu {
namespace {

struct RoleDefaults {
  std::string_view title;
  std::uint32_t key;        // virtual-key code, 0 none
  std::uint32_t modifiers;  // Control 1
};

// Indexed by MenuRole; the last one has no accelerator.
constexpr std::array<RoleDefaults, 15> kRoles{{
    {"Cut", 'X', 1},
    {"Copy", 'C', 1},
    {"Paste", 'V', 1},
    {"Select All", 'A', 1},
    {"Undo", 'Z', 1},
    {"Redo", 'Y', 1},
    {"Delete", 0, 0},
    {"About", 0, 0},
    {"Exit", 0, 0},
    {"Settings", 0, 0},
    {"Minimize", 0, 0},
    {"Close", 'W', 1},
    {"Full Screen", 0, 0},
    {"New Window", 'N', 1},
    {"Check for Updates\u2026", 0, 0},
}};

// A role value outside the table gives null, and write_command then treats the item as a plain
// command.
const RoleDefaults* role_defaults(MenuRole role) {
  const auto index = static_cast<std::size_t>(role);
  return index < kRoles.size() ? &kRoles[index] : nullptr;
}

struct NamedKey {
  std::string_view name;
  std::uint32_t code;
};
// Names must match exactly, including case. Several are aliases for one code, such as "Esc" and
// "Escape".
constexpr NamedKey kNamedKeys[] = {
    {"Up", 38},     {"Del", 46},     {"Esc", 27},     {"Tab", 9},         {"End", 35},
    {"Back", 8},    {"Left", 37},    {"Down", 40},    {"Home", 36},       {"Enter", 13},
    {"Space", 32},  {"Right", 39},   {"Return", 13},  {"Delete", 46},     {"Escape", 27},
    {"Backspace", 8},
};

std::uint32_t single_character_code(char c) {
  // Letters share the code of their upper-case form, so "c" and "C" both give 67. Shift has to
  // come from the modifiers.
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint32_t>(c);
  switch (c) {
    case ',': return 188;
    case '-': return 189;
    case '.': return 190;
    case '/': return 191;
    case '=': return 187;
    default: return 0;
  }
}

// "F1".."F12", an optional "+" after the F; anything else is not a
// function key.
std::uint32_t function_key_code(std::string_view key) {
  if (key.size() < 2 || key[0] != 'F') return 0;
  const std::optional<std::int32_t> n = orv::number::parse_int<std::int32_t>(key.substr(1), true);
  // "F5" gives 111 + 5 = 116; "F0" and "F13" give 0.
  return n && *n >= 1 && *n <= 12 ? static_cast<std::uint32_t>(111 + *n) : 0;
}

// Control and primary share bit 1, so setting both changes nothing. Control with shift gives 1 + 2
// = 3.
std::uint32_t modifier_mask(const MenuShortcut& shortcut) {
  return ((shortcut.control || shortcut.primary) ? 1u : 0u) | (shortcut.shift ? 2u : 0u) |
         (shortcut.option ? 4u : 0u);
}

// Empty fields keep their tab, so the position of a field tells its meaning.
void append_fields(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) out.push_back('\t');
    first = false;
    out += field;
  }
  out.push_back('\n');
}

// No icon, or one that is not a symbol, gives an empty field.
std::string glyph_code(const std::optional<MenuIcon>& icon) {
  const auto* symbol = icon ? std::get_if<SymbolIcon>(&*icon) : nullptr;
  return symbol ? icon_glyph_code(symbol->code) : std::string();
}

void write_command(const MenuCommand& command, std::string& out) {
  const RoleDefaults* role = role_defaults(command.role);
  const std::string title =
      role != nullptr && command.title.empty() ? std::string(role->title)
                                               : menu_title_text(command.title);
  std::uint32_t key = role != nullptr ? role->key : 0;
  std::uint32_t modifiers = role != nullptr ? role->modifiers : 0;
  // A shortcut replaces the role's key and modifiers together: "Copy" with a shortcut of F5 and no
  // modifiers yields 116 and 0, without the role's Control.
  if (command.shortcut) {
    key = shortcut_key_code(command.shortcut->key);
    modifiers = modifier_mask(*command.shortcut);
  }
  // Three states: -1 for an item that carries no check state, 0 for unchecked, 1 for checked.
  const char* check = !command.checked ? "-1" : *command.checked ? "1" : "0";
  const std::string glyph = glyph_code(command.icon);
  const std::string key_text = std::to_string(key);
  const std::string modifier_text = std::to_string(modifiers);
  const char* enabled = command.enabled ? "1" : "0";
  // A role counts as the action only when the command has none of its own. With an action the line
  // is an "A" line, though the role may still have supplied the title and keys.
  if (role != nullptr && command.action == 0) {
    const std::string role_text = std::to_string(static_cast<unsigned>(command.role));
    append_fields(out, {"R", "0", role_text, key_text, modifier_text, enabled, title, glyph, check});
  } else {
    const std::string action = std::to_string(command.action);
    append_fields(out, {"A", action, "-1", key_text, modifier_text, enabled, title, glyph, check});
  }
}

}  // namespace

std::string icon_glyph_code(std::uint8_t icon) {
  return icon < orv_spec::kIconCount ? std::string(orv_spec::icon_glyph_code(static_cast<orv_spec::Icon>(icon)))
                                     : std::string();
}

std::string menu_title_text(std::string_view title) {
  std::string text(title);
  // Each separator becomes one space, so the text keeps its length.
  for (char& c : text)
    if (c == '\t' || c == '\n') c = ' ';
  return text;
}

// Single characters are settled first, then named keys, then function keys. A result of 0 means no
// key.
std::uint32_t shortcut_key_code(std::string_view key) {
  if (key.size() == 1) return single_character_code(key[0]);
  for (const NamedKey& named : kNamedKeys)
    if (named.name == key) return named.code;
  return function_key_code(key);
}

void write_menu_lines(const MenuItems& items, std::string& out) {
  for (const MenuItem& item : items) {
    if (const MenuCommand* command = item.as_command()) {
      write_command(*command, out);
    } else if (const MenuSubmenu* submenu = item.as_submenu()) {
      // Structure lines stop after the title, with seven fields against the nine of a command.
      append_fields(out, {"S", "0", "-1", "0", "0", "1", menu_title_text(submenu->title)});
      write_menu_lines(submenu->children, out);
      append_fields(out, {"E", "0", "-1", "0", "0", "1", ""});
    } else {
      append_fields(out, {"-", "0", "-1", "0", "0", "1", ""});
    }
  }
}

}  // namespace orv_core::menu
