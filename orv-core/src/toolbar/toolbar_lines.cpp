#include "orv/core/toolbar/toolbar_lines.hpp"

#include <array>

namespace orv_core::toolbar {
namespace {

// Positions 34, 48, 49, 52 and 53 have no glyph.
constexpr std::array<std::string_view, 59> kGlyphs{
    "E710", "E738", "E74D", "E70F", "E7C3", "E8E5", "E74E", "E749", "E72C", "E721", "E72D", "E713",
    "E946", "E734", "E8A4", "E72B", "E72A", "E70E", "E70D", "E80F", "E700", "E71C", "E8CB", "E712",
    "E768", "E769", "E71A", "E722", "E943", "E706", "E708", "E793", "E8A3", "E71F", "",     "E7A7",
    "E7A6", "E8C8", "E8C6", "E77F", "E715", "E8B7", "E8A5", "E73E", "E711", "E7BA", "E739", "E91F",
    "",     "",     "E93B", "E8FD", "",     "",     "E81D", "E7C4", "E8F1", "E81C", "E8A7"};

constexpr char kUnitSeparator = '\x1F';
constexpr char kRecordSeparator = '\x1E';

const char* display_word(ToolbarDisplay display) {
  switch (display) {
    case ToolbarDisplay::Icon: return "icon";
    case ToolbarDisplay::Title: return "title";
    case ToolbarDisplay::Default: break;
  }
  return "";
}

std::string glyph_of(const ToolbarIcon& icon) {
  const auto* symbol = std::get_if<menu::SymbolIcon>(&icon);
  return symbol ? icon_glyph_code(symbol->code) : std::string();
}

std::string image_of(const ToolbarIcon& icon, IconFiles* files) {
  const auto* named = std::get_if<menu::NamedIcon>(&icon);
  if (named == nullptr || files == nullptr) return {};
  return line_field(files->image_file_name(named->name).value_or(""));
}

// The geometry travels inside one field: its own line breaks and tabs are
// encoded, and a carriage return (of a CRLF file) is dropped.
std::string vector_text_of(const ToolbarIcon& icon, IconFiles* files) {
  const auto* named = std::get_if<menu::NamedIcon>(&icon);
  if (named == nullptr || files == nullptr) return {};
  std::string text;
  for (char c : files->vector_icon_text(named->name).value_or("")) {
    if (c == '\r') continue;
    text.push_back(c == '\n' ? kUnitSeparator : c == '\t' ? kRecordSeparator : c);
  }
  return text;
}

std::string joined_suggestions(const std::vector<std::string>& suggestions) {
  std::string joined;
  for (std::size_t i = 0; i < suggestions.size(); ++i) {
    if (i > 0) joined.push_back(kUnitSeparator);
    // A separator inside one suggestion would split it in two.
    for (char c : line_field(suggestions[i])) joined.push_back(c == kUnitSeparator ? ' ' : c);
  }
  return joined;
}

template <class... Fields>
void append_line(std::string& out, const Fields&... fields) {
  bool first = true;
  auto add = [&](std::string_view field) {
    if (!first) out.push_back('\t');
    first = false;
    out += field;
  };
  (add(fields), ...);
  out.push_back('\n');
}

std::uint32_t virtual_key(const std::optional<menu::MenuShortcut>& shortcut) {
  if (!shortcut || shortcut->key.size() != 1) return 0;
  const char c = shortcut->key[0];
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint32_t>(c);
  return 0;
}

std::uint32_t modifier_mask(const std::optional<menu::MenuShortcut>& shortcut) {
  if (!shortcut) return 0;
  return ((shortcut->primary || shortcut->control) ? 1u : 0u) | (shortcut->shift ? 2u : 0u) |
         (shortcut->option ? 4u : 0u);
}

// The roles the shim knows; the others travel as none.
int role_code(menu::MenuRole role) {
  const auto code = static_cast<int>(role);
  return code <= 13 ? code : -1;
}

std::string menu_glyph(const std::optional<menu::MenuIcon>& icon) {
  if (!icon) return {};
  const auto* symbol = std::get_if<menu::SymbolIcon>(&*icon);
  return symbol ? icon_glyph_code(symbol->code) : std::string();
}

}  // namespace

std::string icon_glyph_code(std::uint8_t icon) {
  return icon < kGlyphs.size() ? std::string(kGlyphs[icon]) : std::string();
}

std::string line_field(std::string_view text) {
  std::string field(text);
  for (char& c : field)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return field;
}

void append_menu_lines(const menu::MenuItems& entries, std::string& out) {
  for (const menu::MenuItem& entry : entries) {
    if (const menu::MenuCommand* command = entry.as_command()) {
      const bool has_command = command->action != 0;
      const std::string checked =
          command->checked ? (*command->checked ? "1" : "0") : std::string();
      append_line(out, has_command ? "A" : "R", std::to_string(command->action),
                  std::to_string(role_code(command->role)),
                  std::to_string(virtual_key(command->shortcut)),
                  std::to_string(modifier_mask(command->shortcut)), command->enabled ? "1" : "0",
                  line_field(command->title), menu_glyph(command->icon), checked);
    } else if (const menu::MenuSubmenu* submenu = entry.as_submenu()) {
      append_line(out, "S", "0", "-1", "0", "0", "1", line_field(submenu->title), "", "");
      append_menu_lines(submenu->children, out);
      append_line(out, "E", "0", "-1", "0", "0", "1", "", "", "");
    } else {
      append_line(out, "-", "0", "-1", "0", "0", "1", "", "", "");
    }
  }
}

std::string toolbar_item_lines(const ToolbarItems& items, IconFiles* files) {
  std::string out;
  for (const ToolbarItem& item : items) {
    const auto* search = std::get_if<SearchFieldKind>(&item.kind);
    const auto* segmented = std::get_if<SegmentedKind>(&item.kind);
    const auto* toggle = std::get_if<ToggleKind>(&item.kind);
    const std::int64_t value = toggle      ? (toggle->checked ? 1 : 0)
                               : segmented ? static_cast<std::int32_t>(segmented->selected)
                                           : 0;
    append_line(out, std::string(1, kind_letter(item.kind)), line_field(item.id),
                std::to_string(item.action), item.enabled ? "1" : "0", std::to_string(value),
                glyph_of(item.icon), image_of(item.icon, files), line_field(item.label),
                line_field(item.tooltip.value_or(item.label)),
                search ? line_field(search->text) : "", search ? line_field(search->placeholder) : "",
                search ? joined_suggestions(search->suggestions) : "",
                vector_text_of(item.icon, files), placement_area(item.placement),
                display_word(item.display));
    if (const auto* menu_kind = std::get_if<MenuKind>(&item.kind)) {
      append_menu_lines(menu_kind->entries, out);
      out += "X\t\n";
    } else if (segmented != nullptr) {
      for (const SegmentOption& option : segmented->options)
        append_line(out, "g", glyph_of(option.icon), image_of(option.icon, files),
                    line_field(option.label));
      out += "X\t\n";
    }
  }
  return out;
}

}  // namespace orv_core::toolbar
