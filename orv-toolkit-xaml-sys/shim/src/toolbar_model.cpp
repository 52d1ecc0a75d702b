/*
 * Turns the backend's toolbar text into Item records, then decides an item's container and whether
 * its icon and label show. parse walks the lines once, and a menu button or segmented control
 * takes its nested lines before the walk goes on.
 */
#include "toolbar_model.hpp"

#include <charconv>

#include "text_splitting.hpp"

namespace orv_toolkit_xaml_sys::shim::toolbar_model {
namespace {

std::string field(const std::vector<std::string_view>& f, std::size_t number) {
  return number <= f.size() ? std::string(f[number - 1]) : std::string();
}

// from_chars leaves the 0 in place on failure or overflow and stops at the first character that is
// no digit, so "12x" reads as 12.
template <class T>
T number(std::string_view text) {
  T value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::vector<Item> parse(std::string_view text) {
  std::vector<std::string_view> lines = split_views(text, '\n');
  std::vector<Item> items;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    std::vector<std::string_view> f = split_views(lines[i], '\t');
    Item item;
    item.kind = field(f, 1);
    item.id = field(f, 2);
    item.command = number<uint64_t>(field(f, 3));
    // Only a literal "0" disables, so a line without this field gives an enabled item.
    item.enabled = field(f, 4) != "0";
    item.value = number<int32_t>(field(f, 5));
    item.glyph = field(f, 6);
    item.image = field(f, 7);
    item.label = field(f, 8);
    item.tooltip = field(f, 9);
    item.search_text = field(f, 10);
    item.placeholder = field(f, 11);
    item.suggestions = field(f, 12);
    item.vector_icon = field(f, 13);
    item.placement = field(f, 14);
    item.display = field(f, 15);
    // The inner loop shares i and stops on the "X" line, which the outer ++i then steps over;
    // without an "X" it takes the rest of the text.
    if (item.kind == "M" || item.kind == "G") {
      // The nested lines up to "X", which is consumed.
      for (++i; i < lines.size() && lines[i].substr(0, lines[i].find('\t')) != "X"; ++i) {
        if (item.kind == "M") {
          item.menu += lines[i];
          item.menu += '\n';
          continue;
        }
        std::vector<std::string_view> g = split_views(lines[i], '\t');
        if (g[0] == "g" && g.size() >= 4) item.segments.push_back({field(g, 2), field(g, 3), field(g, 4)});
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

Placement placement_of(std::string_view word) {
  if (word == "content") return {0, 0};
  if (word == "secondary") return {2, 0};
  if (word == "primary") return {1, 2};
  if (word == "automatic") return {1, 1};
  return {1, 0};
}

Display display_of(Item& item) {
  // Cleared before the icon test below, so a "title" item counts as having no icon and keeps its
  // label.
  if (item.display == "title") item.glyph.clear(), item.image.clear(), item.vector_icon.clear();
  Display d;
  d.icon = !item.glyph.empty() || !item.image.empty() || !item.vector_icon.empty();
  d.label_collapsed = d.icon && (item.placement == "content" || item.display == "icon");
  return d;
}

}  // namespace orv_toolkit_xaml_sys::shim::toolbar_model
