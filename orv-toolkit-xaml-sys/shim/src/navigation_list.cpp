#include "navigation_list.hpp"

#include <string>
#include <vector>

#include "control_names.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "records.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr double kHeaderMinHeight = 32;
constexpr double kHeaderFontSize = 12;
constexpr int64_t kSemiBold = 600;

// Per list, whether each item is a section header.
SideTable<std::vector<bool>> header_items;

Element* list_element_of(ElementHandle* handle) { return element_of_kind(handle, Kind::list_view); }

int64_t position_of(const std::vector<bool>& headers, int32_t index) {
  if (index < 0) return -1;
  int32_t seen = 0;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (headers[i]) continue;
    if (seen++ == index) return int64_t(i);
  }
  return -1;
}

int32_t index_of(const std::vector<bool>& headers, int64_t position) {
  if (position < 0 || std::size_t(position) >= headers.size() || headers[std::size_t(position)]) return -1;
  int32_t count = 0;
  for (int64_t i = 0; i < position; ++i) count += headers[std::size_t(i)] ? 0 : 1;
  return count;
}

Ref<Element> item(const std::string& text, bool header) {
  Ref<Element> block = create_element(Kind::text_block);
  block->set(Prop::text, text);
  Ref<Element> row = create_element(Kind::list_view_item);
  row->set(Prop::padding, orv_ui::Thickness{12, 6, 12, 6});
  if (header) {
    block->set(Prop::font_size, kHeaderFontSize);
    block->set(Prop::font_weight, kSemiBold);
    block->set(Prop::vertical_alignment, orv_ui::enum_value(orv_ui::VerticalAlignment::bottom));
    row->set(Prop::is_enabled, false);
    row->set(Prop::min_height, kHeaderMinHeight);
  }
  if (auto set = row->set_child(block); !set) fail(set.error());
  return row;
}

}  // namespace

ElementHandle* navlist_new(uint64_t ctx, OrvXamlIntCallback on_select) {
  Ref<Element> list = create_element(Kind::list_view);
  header_items[list.get()];
  list->add_handler(orv_ui::Event::selection_changed, [ctx, on_select](Element& e, orv_ui::EventArgs&) {
    std::vector<bool>* headers = header_items.find(&e);
    if (on_select) on_select(ctx, headers ? index_of(*headers, e.get_int(Prop::selected_index)) : -1);
  });
  return new_handle(std::move(list));
}

void navlist_set_items(ElementHandle* handle, const char* titles, const char* headers) {
  Element* list = list_element_of(handle);
  if (!list) return;
  list->set(Prop::selected_index, int64_t{-1});
  while (!list->children().empty()) (void)list->remove_child_at(list->children().size() - 1);
  std::vector<std::string> title_lines = split_lines(titles), header_lines = split_lines(headers);
  std::vector<bool> kinds;
  for (std::size_t i = 0; i < title_lines.size(); ++i) {
    if (i < header_lines.size() && !header_lines[i].empty()) {
      if (auto added = list->append_child(item(header_lines[i], true)); !added) fail(added.error());
      kinds.push_back(true);
    }
    if (auto added = list->append_child(item(title_lines[i], false)); !added) fail(added.error());
    kinds.push_back(false);
  }
  header_items[list] = std::move(kinds);
}

void navlist_set_selected(ElementHandle* handle, int32_t index) {
  Element* list = list_element_of(handle);
  std::vector<bool>* headers = list ? header_items.find(list) : nullptr;
  if (!headers) return;
  list->set(Prop::selected_index, position_of(*headers, index));
}

}  // namespace orv_toolkit_xaml_sys::shim
