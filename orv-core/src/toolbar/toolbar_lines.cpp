/*
 * Writes toolbar items as text, one line of tab-separated fields per item. Free text is cleaned by
 * line_field first, because append_line adds separators without escaping what it is given. Menus
 * and segmented items are followed by lines of their own, closed by an X line. Lists and geometry
 * that must fit one field use control characters as inner separators.
 */
#include "orv/core/toolbar/toolbar_lines.hpp"

#include "orv/core/menu/menu_lines.hpp"

namespace orv_core::toolbar {
namespace {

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
  return symbol ? menu::icon_glyph_code(symbol->code) : std::string();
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

// An empty list and a list with one empty suggestion both give an empty string.
std::string joined_suggestions(const std::vector<std::string>& suggestions) {
  std::string joined;
  for (std::size_t i = 0; i < suggestions.size(); ++i) {
    if (i > 0) joined.push_back(kUnitSeparator);
    // A separator inside one suggestion would split it in two.
    for (char c : line_field(suggestions[i])) joined.push_back(c == kUnitSeparator ? ' ' : c);
  }
  return joined;
}

// `first` marks the start of this line, not of `out`, so lines can be appended to earlier ones.
// The fields "g", "", "" and "Day" give g, three tabs, Day and a line break.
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

}  // namespace

// Each such character becomes one space, so the length stays the same and a CRLF turns into two
// spaces.
std::string line_field(std::string_view text) {
  std::string field(text);
  for (char& c : field)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return field;
}

// A null `files` is allowed and leaves the image and vector fields empty.
std::string toolbar_item_lines(const ToolbarItems& items, IconFiles* files) {
  std::string out;
  for (const ToolbarItem& item : items) {
    const auto* search = std::get_if<SearchFieldKind>(&item.kind);
    const auto* segmented = std::get_if<SegmentedKind>(&item.kind);
    const auto* toggle = std::get_if<ToggleKind>(&item.kind);
    // One column serves both kinds: a checked toggle writes 1, a segmented item with its third
    // option selected writes 2, and other kinds write 0.
    const std::int64_t value = toggle      ? (toggle->checked ? 1 : 0)
                               : segmented ? static_cast<std::int32_t>(segmented->selected)
                                           : 0;
    // Fields are placed by position, 15 per item, so one that does not apply is written empty
    // rather than left out. Without a tooltip, the label fills its column.
    append_line(out, std::string(1, kind_letter(item.kind)), line_field(item.id),
                std::to_string(item.action), item.enabled ? "1" : "0", std::to_string(value),
                glyph_of(item.icon), image_of(item.icon, files), line_field(item.label),
                line_field(item.tooltip.value_or(item.label)),
                search ? line_field(search->text) : "", search ? line_field(search->placeholder) : "",
                search ? joined_suggestions(search->suggestions) : "",
                vector_text_of(item.icon, files), placement_area(item.placement),
                display_word(item.display));
    if (const auto* menu_kind = std::get_if<MenuKind>(&item.kind)) {
      menu::write_menu_lines(menu_kind->entries, out);
      // Closes the nested lines, even when the menu has no entries.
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
