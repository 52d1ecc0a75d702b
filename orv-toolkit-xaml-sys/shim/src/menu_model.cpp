/*
 * Turns menu text into trees in a single walk over its non-empty lines. `parse_items` and
 * `parse_bar` share `parse_lines`, the bar parser first cutting the text into top-level blocks and
 * choosing their access keys. `parse_popup` has its own loop, because it numbers items and records
 * what each number does. Fields are views into the caller's text while parsing runs; titles are
 * copied, so the trees outlive that text.
 */
#include "menu_model.hpp"

#include <cctype>
#include <limits>

#include <unicode/uchar.h>

#include "accelerators.hpp"
#include "orv/base/utf8.hpp"
#include "orv/ui/menu.hpp"
#include "text_splitting.hpp"

namespace orv_toolkit_xaml_sys::shim::menu_model {
namespace {

using Fields = std::vector<std::string_view>;

Fields split_fields(std::string_view line) { return split_views(line, '\t'); }

// The non-empty lines of `text`; a carriage return is not special.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines = split_views(text, '\n');
  std::erase_if(lines, [](std::string_view line) { return line.empty(); });
  return lines;
}

// Field numbers count from 1, so field 7 is `f[6]`; 0 is not a valid number. A field past the end
// reads as empty.
std::string_view field(const Fields& f, std::size_t number) {
  return number <= f.size() ? f[number - 1] : std::string_view{};
}

// Leading digits, after an optional sign; 0 when there are none. Saturates.
int64_t leading_signed(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    // Tested before multiplying, so the sum cannot overflow: after 922337203685477580 a 7 still
    // fits, while an 8 saturates.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
      value = std::numeric_limits<int64_t>::max();
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

int32_t leading_i32(std::string_view text) {
  int64_t v = leading_signed(text);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

// Takes no sign, so "-5" reads as 0 and "12x" as 12.
uint64_t leading_unsigned(std::string_view text) {
  uint64_t value = 0;
  for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    uint64_t digit = uint64_t(text[i] - '0');
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::numeric_limits<uint64_t>::max();
    value = value * 10 + digit;
  }
  return value;
}

// Hexadecimal after white space, a sign and "0x"; the low 16 bits.
uint16_t glyph_code(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  uint64_t value = 0;
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
    char c = text[i];
    // Setting bit 0x20 lowers the letter: 'B' becomes 'b', which gives 11. Excess leading digits
    // are shifted out or cut by the final cast, so "1E700" gives 0xE700.
    value = (value << 4) | uint64_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return uint16_t(negative ? 0 - value : value);
}

Node item_of(const Fields& f) {
  Node node;
  // Field 9 makes the entry a toggle: "0" is unchecked, "1" checked. An empty, absent or negative
  // value leaves a plain item.
  if (f.size() >= 9 && !f[8].empty()) {
    int64_t check = leading_signed(f[8]);
    if (check >= 0) {
      node.type = Node::Type::toggle;
      node.checked = check != 0;
    }
  }
  node.title = std::string(field(f, 7));
  if (!field(f, 8).empty()) node.glyph = glyph_code(field(f, 8));
  // Only an exact "0" disables; a missing field or any other text leaves the item enabled.
  node.enabled = !(f.size() >= 6 && f[5] == "0");
  node.key = leading_i32(field(f, 4));
  node.modifiers = leading_i32(field(f, 5));
  node.role = f.size() >= 3 ? leading_i32(f[2]) : -1;
  if (f[0] == "A") {
    node.has_command = true;
    node.command = leading_unsigned(field(f, 2));
  }
  return node;
}

// `stack` points at the child lists of the open submenus, with the top list at the bottom. Only
// the innermost list grows, so the vectors that own the outer ones do not reallocate and the
// pointers stay valid.
std::vector<Node> parse_lines(const std::vector<std::string_view>& lines, std::size_t begin, std::size_t end) {
  std::vector<Node> top;
  std::vector<std::vector<Node>*> stack{&top};
  std::size_t dropped = 0;  // open "S" lines past kMaxSubmenuDepth
  for (std::size_t i = begin; i < end; ++i) {
    Fields f = split_fields(lines[i]);
    std::vector<Node>& current = *stack.back();
    if (f[0] == "-") {
      current.emplace_back().type = Node::Type::separator;
    } else if (f[0] == "S" && stack.size() > kMaxSubmenuDepth) {
      // The stack also counts the top list, so this is reached with 64 submenus open, and the 65th
      // "S" is dropped.
      ++dropped;
    } else if (f[0] == "S") {
      Node& submenu = current.emplace_back();
      submenu.type = Node::Type::submenu;
      submenu.title = std::string(field(f, 7));
      stack.push_back(&current.back().children);
    } else if (f[0] == "E") {
      // Dropped submenus are the innermost, so their "E" lines come first. After 66 nested "S"
      // lines, two "E" lines only count down and the third closes a real submenu.
      if (dropped > 0) --dropped;
      else if (stack.size() > 1) stack.pop_back();
    } else {
      current.push_back(item_of(f));
    }
  }
  return top;
}

}  // namespace

std::vector<Node> parse_items(std::string_view text) {
  std::vector<std::string_view> lines = split_lines(text);
  return parse_lines(lines, 0, lines.size());
}

std::vector<BarMenu> parse_bar(std::string_view text) {
  std::vector<std::string_view> lines = split_lines(text);
  std::vector<BarMenu> bar;
  // Shared by the whole bar, so no two menus get the same key: "File" takes F, then "Format" takes
  // O.
  std::string used;
  for (std::size_t i = 0; i < lines.size();) {
    Fields f = split_fields(lines[i]);
    if (f[0] != "S") {
      bar.push_back(BarMenu{{}, {}, parse_lines(lines, i, i + 1)});
      ++i;
      continue;
    }
    BarMenu menu;
    menu.title = std::string(field(f, 7));
    menu.access_key = access_key_for_title(menu.title, used);
    // The lines up to the matching "E", which is consumed.
    std::size_t begin = ++i;
    int depth = 1;
    for (; i < lines.size(); ++i) {
      std::string_view kind = lines[i].substr(0, lines[i].find('\t'));
      depth += kind == "S" ? 1 : kind == "E" ? -1 : 0;
      if (depth == 0) break;
    }
    menu.items = parse_lines(lines, begin, i);
    if (i < lines.size()) ++i;
    bar.push_back(std::move(menu));
  }
  return bar;
}

std::string access_key_for_title(std::string_view title, std::string& used) {
  std::size_t pos = 0;
  while (pos < title.size()) {
    // `decode` moves `pos` past the character; the loop has no other step forward.
    char32_t cp = orv::utf8::decode(title, pos);
    if (!u_isalpha(UChar32(cp))) continue;
    char32_t upper = char32_t(u_toupper(UChar32(cp)));
    std::string key;
    orv::utf8::append(key, upper);
    // UTF-8 lead bytes never occur inside a character, so a byte search
    // finds whole characters only.
    if (used.find(key) != std::string::npos) continue;
    used += key;
    return key;
  }
  return {};
}

// The two ranges must match the lengths of `kLow` and `kHigh` below, seven and four characters,
// since this test guards their indexing.
bool is_punctuation_key(int32_t key) { return (key >= 186 && key <= 192) || (key >= 219 && key <= 222); }

std::uint32_t ui_modifiers(int32_t mask) {
  return (mask & kAccelControl ? orv_ui::kModControl : 0u) | (mask & kAccelShift ? orv_ui::kModShift : 0u) |
         (mask & kAccelAlt ? orv_ui::kModAlt : 0u);
}

std::string punctuation_accelerator_text(int32_t key, int32_t modifiers, std::string_view language) {
  static constexpr char kLow[] = ";=,-./`";   // 186 .. 192
  static constexpr char kHigh[] = "[\\]'";    // 219 .. 222
  if (!is_punctuation_key(key)) return {};
  std::string text = orv_ui::accelerator_modifiers_label(ui_modifiers(modifiers), language);
  // Key 188 picks `kLow[2]`, a comma; 221 picks `kHigh[2]`, a closing bracket.
  text += key <= 192 ? kLow[key - 186] : kHigh[key - 219];
  return text;
}

PopupMenu parse_popup(std::string_view text) {
  PopupMenu menu;
  std::vector<PopupItem> open;  // submenus not yet closed, innermost last
  std::size_t dropped = 0;       // open "S" lines past kMaxSubmenuDepth
  uint32_t next_id = 1;
  auto current = [&]() -> std::vector<PopupItem>& { return open.empty() ? menu.items : open.back().children; };
  // A submenu is held by value in `open` and joins its parent only here. It must be popped before
  // `current()` is called, or it would be added to its own slot instead of the parent's list. The
  // loop at the end closes whatever the text left open.
  auto close = [&] {
    PopupItem done = std::move(open.back());
    open.pop_back();
    current().push_back(std::move(done));
  };
  for (std::string_view line : split_lines(text)) {
    Fields f = split_fields(line);
    if (f[0] == "-") {
      current().emplace_back().type = PopupItem::Type::separator;
    } else if (f[0] == "S" && open.size() >= kMaxSubmenuDepth) {
      // `open` leaves out the top list, hence `>=` where `parse_lines` uses `>`.
      ++dropped;
    } else if (f[0] == "S") {
      PopupItem& submenu = open.emplace_back();
      submenu.type = PopupItem::Type::submenu;
      submenu.title = std::string(field(f, 7));
    } else if (f[0] == "E") {
      if (dropped > 0) --dropped;
      else if (!open.empty()) close();
    } else {
      int32_t role = f.size() >= 3 ? leading_i32(f[2]) : -1;
      // An "A" line wins over the exit role. An item with neither is skipped before it takes an
      // id.
      PopupCommand command;
      if (f[0] == "A") command.command = leading_unsigned(field(f, 2));
      else if (role == kRoleExit) command.exit = true;
      else continue;
      PopupItem item;
      // One sequence runs through all levels in reading order: for A, S, A, E, A the items get 1,
      // 2 and 3. The id is also the key into `commands`.
      item.id = next_id++;
      item.title = std::string(field(f, 7));
      item.enabled = !(f.size() >= 6 && f[5] == "0");
      // Needs an exact "1", whereas `item_of` accepts any positive number.
      item.checked = f.size() >= 9 && f[8] == "1";
      menu.commands[item.id] = command;
      current().push_back(std::move(item));
    }
  }
  while (!open.empty()) close();
  return menu;
}

}  // namespace orv_toolkit_xaml_sys::shim::menu_model
