/*
 * Stacks a tab strip above a content canvas in a grid, and remembers the strip in a side table
 * under that grid. The exported functions that take a handle find their strip through this table,
 * and do nothing or return false without one. User actions leave through the callbacks given at
 * creation; the wanted tabs come in as whole lists, which are matched to the existing tabs by key.
 */
#include "doc_tabs.hpp"

#include <memory>
#include <string>
#include <vector>

#include "control_names.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "nav_view.hpp"
#include "orv/ui/tab_view.hpp"
#include "records.hpp"
#include "side_table.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::TabView;

constexpr char kAddButtonName[] = "AddButton";

// Keyed by the grid element, and the owner of each strip once doc_tabs_new has returned.
SideTable<std::shared_ptr<TabView>> tab_strips;

std::string key_of(const TabView::Tab& tab) { return tab.tag.value_or(std::string()); }

// Depth first, with the root itself included; the first match wins.
Element* find_named(Element& root, std::string_view name) {
  if (root.get_string(Prop::name) == name) return &root;
  for (const Ref<Element>& child : root.children())
    if (Element* found = find_named(*child, name)) return found;
  return nullptr;
}

void label_add_button(Element& strip, const std::string& label) {
  Element* add = find_named(strip, kAddButtonName);
  if (!add) return;
  set_automation_name(add, label);
  ElementHandle handle{Ref<Element>(add), 0};
  set_tooltip(&handle, label.c_str());
}

// The grid's direction is the strip's: the content canvas below keeps its own.
void set_strip_direction(Element& grid, int32_t right_to_left) {
  grid.set(Prop::flow_direction, orv_ui::enum_value(right_to_left ? orv_ui::FlowDirection::right_to_left
                                                                  : orv_ui::FlowDirection::left_to_right));
}

}  // namespace

TabView* tab_strip_of(ElementHandle* handle) {
  Element* e = element_of(handle);
  std::shared_ptr<TabView>* strip = e && e->kind() == Kind::grid ? tab_strips.find(e) : nullptr;
  return strip ? strip->get() : nullptr;
}

bool doc_tabs_set_flow_direction(ElementHandle* nav, int32_t right_to_left) {
  if (!tab_strip_of(nav)) return false;
  set_strip_direction(*element_of(nav), right_to_left);
  return true;
}

// `on_tab` gets an action code: 0 for add, 1 for close with the tab's key, 2 for a finished drag
// with the tab's new index and key.
ElementHandle* doc_tabs_new(uint64_t ctx, OrvXamlIntCallback on_select, OrvXamlSizeCallback on_resize,
                            ElementHandle** out_content, int32_t right_to_left, int32_t add_button,
                            const char* add_label, OrvXamlTabCallback on_tab) {
  Ref<Element> grid = create_element(Kind::grid);
  set_strip_direction(*grid, right_to_left);
  grid->set_row_definitions({orv_ui::GridLength::autosize(), orv_ui::GridLength::star()});
  Ref<Element> canvas = nav_content_canvas(ctx, on_resize);
  std::shared_ptr<TabView> strip = TabView::create();
  strip->set_add_button_visible(add_button != 0);
  // Shared by the handlers below: selection changes between the start and the end of a drag are
  // not reported.
  auto dragging = std::make_shared<bool>(false);
  if (add_button) {
    strip->on_add_clicked = [ctx, on_tab] {
      if (on_tab) on_tab(ctx, 0, 0, "");
    };
    std::string label = add_label ? add_label : "";
    // Loaded events of elements inside the strip may arrive here too; only the strip's own
    // triggers the labelling.
    strip->root().add_handler(orv_ui::Event::loaded, [label](Element& self, orv_ui::EventArgs& args) {
      if (args.original_source == &self) label_add_button(self, label);
    });
  }
  strip->on_drag_starting = [dragging](const TabView::Tab&) { *dragging = true; };
  strip->on_selection_changed = [dragging, ctx, on_select](int64_t index) {
    if (ProgrammaticSelection::active() || *dragging || index < 0 || !on_select) return;
    on_select(ctx, int32_t(index));
  };
  // The strip stores this handler, so a shared pointer in it would keep the strip alive for ever.
  std::weak_ptr<TabView> weak = strip;
  strip->on_drag_completed = [weak, dragging, ctx, on_tab](const TabView::Tab* tab) {
    *dragging = false;
    auto view = weak.lock();
    if (!view || !tab || !on_tab) return;
    if (auto at = view->index_of(*tab->element)) on_tab(ctx, 2, int32_t(*at), key_of(*tab).c_str());
  };
  // Only reports the request: the tab stays until a sync leaves out its key.
  strip->on_close_requested = [ctx, on_tab](const TabView::Tab& tab) {
    if (on_tab) on_tab(ctx, 1, 0, key_of(tab).c_str());
  };
  canvas->set(Prop::grid_row, int64_t{1});
  if (auto added = grid->append_child(Ref<Element>(&strip->root())); !added) fail(added.error());
  if (auto added = grid->append_child(canvas); !added) fail(added.error());
  tab_strips[grid.get()] = std::move(strip);
  if (out_content) *out_content = new_handle(canvas);
  return new_handle(std::move(grid));
}

void doc_tabs_show(ElementHandle* nav, int32_t show) {
  TabView* strip = tab_strip_of(nav);
  if (!strip) return;
  strip->root().set(Prop::visibility,
                    orv_ui::enum_value(show ? orv_ui::Visibility::visible : orv_ui::Visibility::collapsed));
  // The row gets a fixed height here, replacing the automatic one from creation; hidden, it takes
  // no space.
  element_of(nav)->set_row_definitions(
      {orv_ui::GridLength::pixels(show ? TabView::kStripHeight : 0), orv_ui::GridLength::star()});
}

void doc_tabs_sync(ElementHandle* nav, const char* titles, const char* keys) {
  TabView* strip = tab_strip_of(nav);
  if (!strip) return;
  // Keeps the selection handler silent while tabs are removed, inserted and moved below.
  ProgrammaticSelection quiet;
  // Entries separated by 0x1F; empty ones stay, so titles and keys pair up.
  const std::vector<std::string> title_list = split_entries(titles, '\x1F'), key_list = split_entries(keys, '\x1F');
  // Surplus entries of the longer list are ignored: three titles and two keys give two tabs.
  const std::size_t n = std::min(title_list.size(), key_list.size());
  const auto wanted = [&](const std::string& key) {
    for (std::size_t i = 0; i < n; ++i)
      if (key_list[i] == key) return true;
    return false;
  };
  // Runs backwards, so a removal doesn't shift the tabs still to be checked.
  for (std::size_t i = strip->tabs().size(); i-- > 0;)
    if (!wanted(key_of(strip->tabs()[i]))) strip->remove_tab(i);
  // After step g, tabs 0 to g have the wanted keys in order. With tabs A, C and keys C, A, D: C
  // moves from 1 to 0, A is then in place, and D is inserted at 2. The search starts at g, so a
  // repeated key doesn't take a tab already placed.
  for (std::size_t g = 0; g < n; ++g) {
    std::size_t found = g;
    while (found < strip->tabs().size() && key_of(strip->tabs()[found]) != key_list[g]) ++found;
    if (found == strip->tabs().size()) strip->insert_tab(g, key_list[g], std::string());
    else if (found != g) strip->move_tab(found, g);
    if (strip->tabs()[g].header != title_list[g]) {
      strip->set_header(g, title_list[g]);
      set_automation_name(strip->tabs()[g].element.get(), title_list[g]);
    }
  }
}

// True means only that there is a strip, not that the index fits a tab.
bool doc_tabs_select(ElementHandle* nav, int32_t index) {
  TabView* strip = tab_strip_of(nav);
  if (!strip) return false;
  strip->set_selected_index(index);
  return true;
}

}  // namespace orv_toolkit_xaml_sys::shim
