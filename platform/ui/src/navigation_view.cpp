#include "orv/ui/navigation_view.hpp"

#include <utility>

#include "builtin_texts.hpp"
#include "composed_parts.hpp"
#include "flow_direction.hpp"
#include "orv/ui/automation.hpp"
#include "orv/ui/grid_length.hpp"

namespace orv_ui {
namespace {

constexpr double kItemHeight = 40;
constexpr double kHeaderEntryHeight = 36;
constexpr double kIconSlot = 16;
constexpr double kHeaderFontSize = 28;
constexpr double kBackSize = 40;
constexpr Thickness kHeaderTextIndent{12, 0, 0, 0};
constexpr Thickness kItemPadding{16, 0, 12, 0};
constexpr std::int64_t kSemiBold = 600;

using composed::must;
using composed::text_block;

Ref<Element> made(Kind kind) { return Element::make(kind); }

void show(Element& e, bool visible) {
  e.set(Prop::visibility, enum_value(visible ? Visibility::visible : Visibility::collapsed));
}

Ref<Element> glyph_button(const char* glyph) {
  Ref<Element> button = composed::glyph_button(glyph, kBackSize, kBackSize - 4);
  button->set(Prop::margin, Thickness{4, 4, 4, 4});
  return button;
}

// Puts `child` into the decorator `host` in place of what it held.
std::expected<void, UiError> place(Element& host, Ref<Element> child) {
  if (Element* old = host.child()) host.remove_child(*old);
  if (!child) return {};
  return host.set_child(child);
}

// The row's label: the second child of its grid, collapsed in the compact pane.
Element* label_of(const Element& row) {
  Element* grid = row.child();
  return grid && grid->children().size() > 1 ? grid->children()[1].get() : nullptr;
}

}  // namespace

std::shared_ptr<NavigationView> NavigationView::create() {
  std::shared_ptr<NavigationView> view(new NavigationView());
  view->build();
  return view;
}

void NavigationView::build() {
  root_ = made(Kind::grid);
  pane_ = made(Kind::border);
  pane_->set(Prop::background, ThemeKey{"SystemControlBackgroundChromeMediumLowBrush"});
  pane_parts_ = made(Kind::grid);
  toggle_ = glyph_button("\u2261");
  // A taller pane header beside it leaves the toggle at the top.
  toggle_->set(Prop::vertical_alignment, enum_value(VerticalAlignment::top));
  pane_header_host_ = made(Kind::border);
  pane_content_host_ = made(Kind::border);
  menu_ = made(Kind::list_view);
  // A menu longer than the pane scrolls within the room the parts above leave it.
  menu_scroller_ = made(Kind::scroll_viewer);
  must(menu_scroller_->set_child(menu_));
  for (const Ref<Element>& part : {toggle_, pane_header_host_, pane_content_host_, menu_scroller_})
    must(pane_parts_->append_child(part));
  must(pane_->set_child(pane_parts_));

  content_host_ = made(Kind::grid);
  content_host_->set_row_definitions({GridLength::autosize(), GridLength::star()});
  header_row_ = made(Kind::stack_panel);
  header_row_->set(Prop::orientation, enum_value(Orientation::horizontal));
  back_ = glyph_button("\u2190");
  // Glyph-only buttons: their peers need a name of their own.
  set_builtin_name(*back_, BuiltinText::back);
  header_host_ = made(Kind::border);
  header_host_->set(Prop::vertical_alignment, enum_value(VerticalAlignment::center));
  must(header_row_->append_child(back_));
  must(header_row_->append_child(header_host_));
  must(content_host_->append_child(header_row_));
  must(root_->append_child(pane_));
  must(root_->append_child(content_host_));

  std::weak_ptr<NavigationView> weak = weak_from_this();
  toggle_->add_handler(Event::click, [weak](Element&, EventArgs&) {
    if (auto view = weak.lock()) view->set_pane_open(!view->pane_open_);
  });
  back_->add_handler(Event::click, [weak](Element&, EventArgs&) {
    if (auto view = weak.lock()) view->request_back();
  });
  menu_->add_handler(Event::selection_changed, [weak](Element&, EventArgs&) {
    auto view = weak.lock();
    if (view && view->on_selection_changed) view->on_selection_changed(view->selected_item());
  });
  set_back_visible(true);
  set_back_enabled(false);
  relayout();
}

std::expected<void, UiError> NavigationView::set_content(Ref<Element> content) {
  if (content_) content_host_->remove_child(*content_);
  content_ = std::move(content);
  if (!content_) return {};
  content_->set(Prop::grid_row, std::int64_t{1});
  return content_host_->append_child(content_);
}

void NavigationView::set_header_text(const std::string& text) {
  header_element_ = nullptr;
  header_text_ = text;
  Ref<Element> block = text_block(text);
  block->set(Prop::font_size, kHeaderFontSize);
  block->set(Prop::font_weight, kSemiBold);
  // Padding counts from the reading start, so the indent stays on the
  // pane's side right to left too.
  header_host_->set(Prop::padding, kHeaderTextIndent);
  must(header_host_->set_child(block));
}

std::expected<void, UiError> NavigationView::set_header_element(Ref<Element> header) {
  header_text_.clear();
  header_element_ = std::move(header);
  header_host_->set(Prop::padding, Thickness{});
  return place(*header_host_, header_element_);
}

std::expected<void, UiError> NavigationView::set_pane_header(Ref<Element> header) {
  return place(*pane_header_host_, std::move(header));
}
Element* NavigationView::pane_header() const { return pane_header_host_->child(); }

std::expected<void, UiError> NavigationView::set_pane_custom_content(Ref<Element> content) {
  return place(*pane_content_host_, std::move(content));
}
Element* NavigationView::pane_custom_content() const { return pane_content_host_->child(); }

void NavigationView::set_back_visible(bool visible) {
  back_visible_ = visible;
  show(*back_, visible);
}

void NavigationView::set_back_enabled(bool enabled) {
  back_enabled_ = enabled;
  back_->set(Prop::is_enabled, enabled);
}

void NavigationView::request_back() {
  if (back_visible_ && back_enabled_ && on_back_requested) on_back_requested();
}

void NavigationView::set_pane_display_mode(PaneDisplayMode mode) {
  // The expanded modes open the pane; the compact and minimal ones close it.
  mode_ = mode;
  pane_open_ = mode == PaneDisplayMode::left || mode == PaneDisplayMode::top;
  relayout();
}
void NavigationView::set_pane_toggle_visible(bool visible) {
  toggle_visible_ = visible;
  relayout();
}
void NavigationView::set_pane_open(bool open) {
  pane_open_ = open;
  relayout();
}
void NavigationView::set_open_pane_length(double length) {
  open_pane_length_ = length;
  relayout();
}

void NavigationView::set_flow_direction(FlowDirection direction) {
  root_->set(Prop::flow_direction, enum_value(direction));
  // No arrow is mirrored by the text's own direction: back points to where
  // reading starts.
  back_->child()->set(Prop::text, std::string(is_right_to_left(*root_) ? "\u2192" : "\u2190"));
  relayout();
}

void NavigationView::relayout() {
  set_builtin_name(*toggle_, pane_open_ ? BuiltinText::close_navigation : BuiltinText::open_navigation);
  const bool top = mode_ == PaneDisplayMode::top;
  // Closed, the left and compact panes are a strip of icons and the content
  // takes the width the labels leave; the minimal pane is not there at all
  // until opened.
  const bool strip = !pane_open_ && (mode_ == PaneDisplayMode::left || mode_ == PaneDisplayMode::left_compact);
  const bool labels = !strip;
  const bool pane_shown = mode_ != PaneDisplayMode::left_minimal || pane_open_;
  show(*toggle_, toggle_visible_ && !top);
  show(*pane_, pane_shown);
  // The strip cuts off what the pane holds beyond it, as a wider header.
  pane_->set(Prop::clip_to_bounds, strip);
  const Orientation flow = top ? Orientation::horizontal : Orientation::vertical;
  // Across the top the pane header leads, the menu takes the rest and the
  // custom content follows it; down the side, the pane header shares the
  // toggle's row, after it, and the custom content comes before the menu.
  const GridLength fit = GridLength::autosize(), rest = GridLength::star();
  pane_parts_->set_column_definitions(top ? std::vector{fit, fit, rest, fit} : std::vector{fit, rest});
  pane_parts_->set_row_definitions(top ? std::vector{fit} : std::vector{fit, fit, rest});
  // Tab takes the parts in the tree's order, so they stand in it as they
  // show: toggle, pane header, then the custom content and the menu, in
  // the order of their place.
  const Ref<Element>& last = top ? pane_content_host_ : menu_scroller_;
  if (pane_parts_->children().back() != last) {
    const Ref<Element> moved = last;
    pane_parts_->remove_child(*moved);
    must(pane_parts_->append_child(moved));
  }
  struct Cell {
    std::int64_t row, column, columns;
  };
  // Down the side: toggle, pane header, custom content, menu.
  const Cell side[] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 2}, {2, 0, 2}};
  const auto& parts = pane_parts_->children();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Cell cell = top ? Cell{0, std::int64_t(i), 1} : side[i];
    parts[i]->set(Prop::grid_row, cell.row);
    parts[i]->set(Prop::grid_column, cell.column);
    parts[i]->set(Prop::grid_column_span, cell.columns);
  }
  menu_scroller_->set(Prop::horizontal_scroll_mode, enum_value(top ? ScrollMode::enabled : ScrollMode::disabled));
  menu_scroller_->set(Prop::vertical_scroll_mode, enum_value(top ? ScrollMode::disabled : ScrollMode::enabled));
  menu_->set(Prop::orientation, enum_value(flow));
  if (top) {
    root_->set_column_definitions({GridLength::star()});
    root_->set_row_definitions({GridLength::autosize(), GridLength::star()});
  } else {
    // The pane's column comes first, so right to left it is on the right.
    const GridLength pane = GridLength::pixels(pane_shown ? (labels ? open_pane_length_ : kCompactPaneLength) : 0);
    root_->set_column_definitions({pane, GridLength::star()});
    root_->set_row_definitions({GridLength::star()});
  }
  content_host_->set(Prop::grid_row, std::int64_t{top ? 1 : 0});
  content_host_->set(Prop::grid_column, std::int64_t{top ? 0 : 1});
  for (const Entry& entry : entries_) {
    Element* label = entry.header ? nullptr : label_of(*entry.element);
    if (!label) continue;
    show(*label, labels);
    // Without the trailing padding a row fits the strip, so taps and the
    // focus ring keep to it.
    entry.element->set(Prop::padding, labels ? kItemPadding : Thickness{kItemPadding.left, 0, 0, 0});
    // A row is read by its label, which the strip hides: it keeps that name
    // while only its icon shows.
    entry.element->set(Prop::automation_name, labels ? std::string() : name_from_content(*label));
  }
}

void NavigationView::clear_menu() {
  menu_->set(Prop::selected_index, std::int64_t{-1});
  while (!menu_->children().empty()) must(menu_->remove_child_at(menu_->children().size() - 1));
  entries_.clear();
}

Element& NavigationView::add_header(const std::string& text) {
  Ref<Element> block = text_block(text);
  block->set(Prop::font_weight, kSemiBold);
  block->set(Prop::vertical_alignment, enum_value(VerticalAlignment::bottom));
  Ref<Element> row = made(Kind::list_view_item);
  row->set(Prop::is_enabled, false);
  row->set(Prop::min_height, kHeaderEntryHeight);
  row->set(Prop::padding, Thickness{16, 4, 12, 4});
  must(row->set_child(block));
  must(menu_->append_child(row));
  entries_.push_back({row, true});
  return *row;
}

std::expected<Element*, UiError> NavigationView::add_item(Ref<Element> content, Ref<Element> icon) {
  Ref<Element> grid = made(Kind::grid);
  grid->set_column_definitions({GridLength::pixels(kIconSlot + 12), GridLength::star()});
  Ref<Element> slot = made(Kind::border);
  slot->set(Prop::width, kIconSlot);
  slot->set(Prop::height, kIconSlot);
  slot->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::left));
  slot->set(Prop::vertical_alignment, enum_value(VerticalAlignment::center));
  if (icon)
    if (auto set = slot->set_child(icon); !set) return std::unexpected(set.error());
  must(grid->append_child(slot));
  content->set(Prop::grid_column, std::int64_t{1});
  content->set(Prop::vertical_alignment, enum_value(VerticalAlignment::center));
  if (auto added = grid->append_child(content); !added) return std::unexpected(added.error());
  Ref<Element> row = made(Kind::list_view_item);
  row->set(Prop::min_height, kItemHeight);
  row->set(Prop::padding, kItemPadding);
  must(row->set_child(grid));
  must(menu_->append_child(row));
  entries_.push_back({row, false});
  relayout();
  return row.get();
}

void NavigationView::set_header_entry_visible(std::size_t position, bool visible) {
  if (position < entries_.size() && entries_[position].header) show(*entries_[position].element, visible);
}

Element* NavigationView::selected_item() const {
  std::int64_t index = menu_->get_int(Prop::selected_index);
  if (index < 0 || std::size_t(index) >= entries_.size() || entries_[std::size_t(index)].header) return nullptr;
  return entries_[std::size_t(index)].element.get();
}

void NavigationView::set_selected_item(const Element* row) {
  std::int64_t index = -1;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].element.get() == row && !entries_[i].header) index = std::int64_t(i);
  menu_->set(Prop::selected_index, index);
}

}  // namespace orv_ui
