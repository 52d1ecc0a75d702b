#include "nav_view.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "orv/base/saturating_cast.hpp"
#include "doc_tabs.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "image_views.hpp"
#include "island.hpp"
#include "item_icons.hpp"
#include "orv/ui/navigation_view.hpp"
#include "records.hpp"
#include "side_table.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::NavigationView;
using orv_ui::PaneDisplayMode;

constexpr double kOpenPaneLength = 240;
constexpr double kLeadingIconSize = 16;
constexpr double kTrailingIconSize = 14;
constexpr double kTrailingIconGap = 8;
constexpr double kMinimalHeaderIndent = 40;
constexpr uint32_t kOpaqueColorFloor = 0xFFFFFF;

int32_t programmatic_selection_depth = 0;

SideTable<std::shared_ptr<NavigationView>> navigation_views;
std::vector<orv_ui::Weak<Element>> standard_pane_views;

NavigationView* view_of(ElementHandle* handle) {
  Element* e = element_of(handle);
  std::shared_ptr<NavigationView>* view = e ? navigation_views.find(e) : nullptr;
  return view ? view->get() : nullptr;
}

// A colour line counts only with some alpha.
std::optional<uint32_t> color_of(const std::vector<std::string>& lines, std::size_t i) {
  if (i >= lines.size()) return std::nullopt;
  uint64_t value = 0;
  const std::string& line = lines[i];
  auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc{} || end != line.data() + line.size() || value > UINT32_MAX || value <= kOpaqueColorFloor)
    return std::nullopt;
  return uint32_t(value);
}

std::string line_of(const std::vector<std::string>& lines, std::size_t i) {
  return i < lines.size() ? lines[i] : std::string();
}

// An icon from a vector description (0x1F standing for line feeds), else
// from an application image shown in one colour, else none.
Ref<Element> menu_icon(const std::string& description, const std::string& image, std::optional<uint32_t> color,
                       double size) {
  if (!description.empty()) {
    std::string text = description;
    std::replace(text.begin(), text.end(), '\x1F', '\n');
    if (ElementHandle* handle = path_icon_from_description(text.c_str(), color.value_or(0), color ? 1 : 0, size)) {
      Ref<Element> icon = handle->element;
      destroy_element(handle);
      return icon;
    }
  }
  if (image.empty()) return nullptr;
  Ref<Element> icon = create_element(Kind::bitmap_icon);
  icon->set(Prop::uri_source, "ms-appx:///images/" + image);
  if (orv_ui::BitmapRef bitmap = load_application_image(image)) icon->set(Prop::source, bitmap);
  icon->set(Prop::show_as_monochrome, true);
  if (color) icon->set(Prop::foreground, brush_from_argb(*color));
  icon->set(Prop::width, size);
  icon->set(Prop::height, size);
  return icon;
}

Ref<Element> centred_text(const std::string& text) {
  Ref<Element> block = create_element(Kind::text_block);
  block->set(Prop::text, text);
  block->set(Prop::vertical_alignment, orv_ui::enum_value(orv_ui::VerticalAlignment::center));
  return block;
}

// The title, followed by the trailing icon when there is one.
Ref<Element> item_content(const std::string& title, Ref<Element> trailing) {
  if (!trailing) return centred_text(title);
  Ref<Element> grid = create_element(Kind::grid);
  grid->set_column_definitions({orv_ui::GridLength::autosize(), orv_ui::GridLength::star()});
  Ref<Element> text = centred_text(title);
  trailing->set(Prop::grid_column, int64_t{1});
  trailing->set(Prop::vertical_alignment, orv_ui::enum_value(orv_ui::VerticalAlignment::center));
  trailing->set(Prop::margin, orv_ui::Thickness{kTrailingIconGap, 0, 0, 0});
  for (const Ref<Element>& part : {text, trailing})
    if (auto added = grid->append_child(part); !added) fail(added.error());
  return grid;
}

bool is_minimal_style(const NavigationView& view) {
  return view.pane_display_mode() == PaneDisplayMode::left_minimal && !view.pane_toggle_visible();
}

// A text-block header clears the back button's place while it is collapsed.
void apply_header_margin(NavigationView& view) {
  Element* header = view.header_element();
  if (!header || header->kind() != Kind::text_block) return;
  double left = view.back_visible() ? 0 : kMinimalHeaderIndent;
  header->set(Prop::margin, orv_ui::Thickness{left, 0, 0, 0});
}

// Section headers have no place in the top or compact pane.
void apply_header_visibility(NavigationView& view) {
  PaneDisplayMode mode = view.pane_display_mode();
  bool shown = mode != PaneDisplayMode::top && mode != PaneDisplayMode::left_compact;
  for (std::size_t i = 0; i < view.entries().size(); ++i) view.set_header_entry_visible(i, shown);
}

// The position among all entries of the index-th item (headers skipped).
const Element* item_at(const NavigationView& view, int32_t index) {
  if (index < 0) return nullptr;
  int32_t seen = 0;
  for (const NavigationView::Entry& entry : view.entries())
    if (!entry.header && seen++ == index) return entry.element.get();
  return nullptr;
}

int32_t index_of_item(const NavigationView& view, const Element* row) {
  int32_t index = 0;
  for (const NavigationView::Entry& entry : view.entries()) {
    if (entry.header) continue;
    if (entry.element.get() == row) return index;
    ++index;
  }
  return -1;
}

ElementHandle* menu_nav_new(uint64_t ctx, OrvXamlIntCallback on_select, OrvXamlSizeCallback on_resize,
                            OrvXamlCallback on_back, ElementHandle** out_content, int32_t minimal,
                            int32_t right_to_left) {
  std::shared_ptr<NavigationView> view = NavigationView::create();
  Element& root = view->root();
  view->set_flow_direction(right_to_left ? orv_ui::FlowDirection::right_to_left
                                         : orv_ui::FlowDirection::left_to_right);
  view->set_back_visible(false);
  view->set_back_enabled(false);
  if (minimal) {
    view->set_pane_display_mode(PaneDisplayMode::left_minimal);
    view->set_pane_toggle_visible(false);
    view->set_pane_open(false);
  } else {
    view->set_pane_display_mode(PaneDisplayMode::left);
    view->set_open_pane_length(kOpenPaneLength);
  }
  Ref<Element> canvas = nav_content_canvas(ctx, on_resize);
  if (auto set = view->set_content(canvas); !set) fail(set.error());
  std::weak_ptr<NavigationView> weak = view;
  view->on_selection_changed = [weak, ctx, on_select](Element* selected) {
    auto v = weak.lock();
    if (!v || ProgrammaticSelection::active() || !selected || !on_select) return;
    if (int32_t index = index_of_item(*v, selected); index >= 0) on_select(ctx, index);
  };
  view->on_back_requested = [ctx, on_back] {
    if (on_back) on_back(ctx);
  };
  navigation_views[&root] = view;
  if (!minimal) standard_pane_views.emplace_back(orv_ui::Weak<Element>(&root));
  if (out_content) *out_content = new_handle(canvas);
  return new_handle(Ref<Element>(&root));
}

}  // namespace

ProgrammaticSelection::ProgrammaticSelection() { ++programmatic_selection_depth; }
ProgrammaticSelection::~ProgrammaticSelection() { --programmatic_selection_depth; }
bool ProgrammaticSelection::active() { return programmatic_selection_depth > 0; }

Ref<Element> nav_content_canvas(uint64_t ctx, OrvXamlSizeCallback on_resize) {
  Ref<Element> canvas = create_element(Kind::canvas);
  canvas->set(Prop::flow_direction, orv_ui::enum_value(orv_ui::FlowDirection::left_to_right));
  canvas->set(Prop::horizontal_alignment, orv_ui::enum_value(orv_ui::HorizontalAlignment::stretch));
  canvas->set(Prop::vertical_alignment, orv_ui::enum_value(orv_ui::VerticalAlignment::stretch));
  canvas->add_handler(Event::size_changed, [ctx, on_resize](Element& self, EventArgs& args) {
    if (args.original_source != &self || !on_resize) return;
    orv_ui::Size s = self.actual_size();
    on_resize(ctx, 0, orv::number::saturating_cast<int32_t>(s.width), orv::number::saturating_cast<int32_t>(s.height));
  });
  return canvas;
}

ElementHandle* nav_new(uint64_t ctx, OrvXamlIntCallback on_select, OrvXamlSizeCallback on_resize,
                       OrvXamlCallback on_back, ElementHandle** out_content, int32_t minimal,
                       int32_t right_to_left, int32_t tabs, int32_t add_button, const char* add_label,
                       OrvXamlTabCallback on_tab) {
  if (tabs)
    return doc_tabs_new(ctx, on_select, on_resize, out_content, right_to_left, add_button, add_label, on_tab);
  return menu_nav_new(ctx, on_select, on_resize, on_back, out_content, minimal, right_to_left);
}

void nav_content(ElementHandle* nav, ElementHandle* element) {
  NavigationView* view = view_of(nav);
  if (!view) return;
  if (auto set = view->set_pane_custom_content(element ? element->element : nullptr); !set) fail(set.error());
  (void)view->set_pane_header(nullptr);
}

void nav_set_page(ElementHandle* nav, ElementHandle* element) {
  NavigationView* view = view_of(nav);
  if (!view) return;
  if (auto set = view->set_pane_header(element ? element->element : nullptr); !set) fail(set.error());
}

void nav_set_back(ElementHandle* nav, int32_t visible) {
  NavigationView* view = view_of(nav);
  if (!view) return;
  view->set_back_visible(visible != 0);
  view->set_back_enabled(visible != 0);
  apply_header_margin(*view);
}

void nav_set_header(ElementHandle* nav, const char* title) {
  NavigationView* view = view_of(nav);
  if (!view) return;
  std::string text = title ? title : "";
  if (!is_minimal_style(*view)) {
    view->set_header_text(text);
    return;
  }
  Element* header = view->header_element();
  if (!header || header->kind() != Kind::text_block) {
    Ref<Element> block = create_element(Kind::text_block);
    if (auto set = view->set_header_element(block); !set) fail(set.error());
    header = block.get();
  }
  header->set(Prop::text, text);
  apply_header_margin(*view);
}

void nav_set_items(ElementHandle* nav, const char* titles, const char* leading_images, const char* leading_icons,
                   const char* leading_colors, const char* trailing_images, const char* trailing_icons,
                   const char* trailing_colors, const char* headers) {
  NavigationView* view = view_of(nav);
  if (!view) return;
  ProgrammaticSelection quiet;
  view->clear_menu();
  const std::vector<std::string> title_lines = split_lines(titles), lead_images = split_lines(leading_images),
                                 lead_icons = split_lines(leading_icons), lead_colors = split_lines(leading_colors),
                                 trail_images = split_lines(trailing_images),
                                 trail_icons = split_lines(trailing_icons),
                                 trail_colors = split_lines(trailing_colors), header_lines = split_lines(headers);
  for (std::size_t i = 0; i < title_lines.size(); ++i) {
    if (std::string header = line_of(header_lines, i); !header.empty()) view->add_header(header);
    Ref<Element> trailing = menu_icon(line_of(trail_icons, i), line_of(trail_images, i),
                                      color_of(trail_colors, i), kTrailingIconSize);
    Ref<Element> leading = menu_icon(line_of(lead_icons, i), line_of(lead_images, i), color_of(lead_colors, i),
                                     kLeadingIconSize);
    if (auto added = view->add_item(item_content(title_lines[i], std::move(trailing)), std::move(leading)); !added)
      fail(added.error());
  }
  apply_header_visibility(*view);
}

void nav_set_pane(ElementHandle* nav, int32_t mode) {
  NavigationView* view = view_of(nav);
  if (!view) return;
  switch (mode) {
    case 1:
      view->set_pane_display_mode(PaneDisplayMode::left_minimal);
      view->set_pane_toggle_visible(false);
      view->set_pane_open(false);
      break;
    case 2:
      view->set_pane_display_mode(PaneDisplayMode::top);
      view->set_pane_toggle_visible(false);
      break;
    case 3:
      view->set_pane_display_mode(PaneDisplayMode::left_compact);
      view->set_pane_toggle_visible(false);
      break;
    default:
      view->set_pane_display_mode(PaneDisplayMode::left);
      view->set_open_pane_length(kOpenPaneLength);
      break;
  }
  apply_header_visibility(*view);
}

void nav_set_selected(ElementHandle* nav, int32_t index) {
  ProgrammaticSelection quiet;
  if (doc_tabs_select(nav, index)) return;
  NavigationView* view = view_of(nav);
  if (!view) return;
  const Element* row = item_at(*view, index);
  if (row != view->selected_item()) view->set_selected_item(row);
}

std::vector<Element*> sidebar_views() {
  // A view outside every window is no sidebar any more, even when placed again.
  std::erase_if(standard_pane_views, [](const orv_ui::Weak<Element>& view) {
    Ref<Element> e = view.lock();
    return !e || !e->window();
  });
  std::vector<Element*> alive;
  for (const orv_ui::Weak<Element>& view : standard_pane_views)
    if (Ref<Element> e = view.lock(); e && navigation_views.find(e.get())) alive.push_back(e.get());
  return alive;
}

NavigationView* navigation_view_of(ElementHandle* nav) { return view_of(nav); }

bool nav_set_flow_direction(ElementHandle* nav, int32_t right_to_left) {
  if (doc_tabs_set_flow_direction(nav, right_to_left)) return true;
  NavigationView* view = view_of(nav);
  if (!view) return false;
  view->set_flow_direction(right_to_left ? orv_ui::FlowDirection::right_to_left
                                         : orv_ui::FlowDirection::left_to_right);
  return true;
}

bool toggle_first_sidebar() {
  const std::vector<Element*> views = sidebar_views();
  if (views.empty()) return false;
  NavigationView& view = **navigation_views.find(views.front());
  if (view.pane_display_mode() == orv_ui::PaneDisplayMode::left) {
    view.set_pane_display_mode(orv_ui::PaneDisplayMode::left_minimal);
    view.set_pane_open(false);
  } else {
    view.set_pane_display_mode(orv_ui::PaneDisplayMode::left);
    view.set_open_pane_length(kOpenPaneLength);
  }
  // Coming from the top or compact pane, the section headers show again.
  apply_header_visibility(view);
  return true;
}

}  // namespace orv_toolkit_xaml_sys::shim
