/*
 * Shows a row of tabs, a horizontal list view with an add button after it, and keeps a record of
 * each tab in tabs_. The list's children and tabs_ hold the same tabs in the same order, so one
 * index serves both, and inserting, removing and moving change the two together. Each of these
 * also notes the selected element beforehand and restores the selection by it afterwards. Clicks
 * on close and add are only passed to the owner's callbacks. A drag runs from begin_drag() to
 * complete_drag(), which share dragging_ and dragged_.
 */
#include "orv/ui/tab_view.hpp"

#include <utility>
#include <variant>

#include "builtin_texts.hpp"
#include "composed_parts.hpp"
#include "orv/ui/drag_drop.hpp"

namespace orv_ui {
namespace {

constexpr double kTabMinWidth = 120;
constexpr double kTabHeight = 40;
constexpr double kButtonSize = 32;

using composed::must;
using composed::text_block;

Ref<Element> flat_button(const char* glyph, BuiltinText name) {
  Ref<Element> button = composed::glyph_button(glyph, kButtonSize, kButtonSize);
  set_builtin_name(*button, name);
  button->set(Prop::vertical_alignment, enum_value(VerticalAlignment::center));
  return button;
}

}  // namespace

// build() and add_drag_handlers() use weak_from_this(), so a shared_ptr must own the view before
// either runs.
std::shared_ptr<TabView> TabView::create() {
  std::shared_ptr<TabView> view(new TabView());
  view->build();
  return view;
}

void TabView::build() {
  root_ = Element::make(Kind::stack_panel);
  root_->set(Prop::orientation, enum_value(Orientation::horizontal));
  root_->set(Prop::height, kStripHeight);
  root_->set(Prop::background, ThemeKey{"SystemControlBackgroundChromeMediumLowBrush"});
  strip_ = Element::make(Kind::list_view);
  strip_->set(Prop::orientation, enum_value(Orientation::horizontal));
  strip_->set(Prop::vertical_alignment, enum_value(VerticalAlignment::bottom));
  add_ = flat_button("+", BuiltinText::add_tab);
  add_->set(Prop::name, std::string("AddButton"));
  must(root_->append_child(strip_));
  // The add button stands beside the list, not in it, so it never takes up a tab index.
  must(root_->append_child(add_));
  std::weak_ptr<TabView> weak = weak_from_this();
  add_->add_handler(Event::click, [weak](Element&, EventArgs&) {
    if (auto view = weak.lock()) view->request_add();
  });
  strip_->add_handler(Event::selection_changed, [weak](Element& strip, EventArgs&) {
    auto view = weak.lock();
    if (view && view->on_selection_changed) view->on_selection_changed(strip.get_int(Prop::selected_index));
  });
}

// Finds a tab by the address of its element. Handlers keep the element and ask here when they
// fire, since an index captured earlier goes stale once tabs are inserted, removed or moved.
std::optional<std::size_t> TabView::index_of(const Element& tab) const {
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i].element.get() == &tab) return i;
  return std::nullopt;
}

// An index past the end appends: with three tabs, 9 becomes 3. The new tab is not selected; with
// no selection before, there is none after.
Element& TabView::insert_tab(std::size_t index, std::optional<std::string> tag, const std::string& header) {
  index = std::min(index, tabs_.size());
  // Kept as an element, not a number: when tab 1 is selected and a tab goes in at 0, the selection
  // has to become 2.
  const Element* selected = selected_index() >= 0 ? tabs_[std::size_t(selected_index())].element.get() : nullptr;
  Ref<Element> row = Element::make(Kind::list_view_item);
  row->set(Prop::min_width, kTabMinWidth);
  row->set(Prop::height, kTabHeight);
  row->set(Prop::padding, Thickness{12, 0, 4, 0});
  row->set(Prop::corner_radius, CornerRadius{8, 8, 0, 0});
  Ref<Element> content = Element::make(Kind::grid);
  content->set_column_definitions({GridLength::star(), GridLength::autosize()});
  Ref<Element> title = text_block(header);
  Ref<Element> close = flat_button("\u00D7", BuiltinText::close_tab);
  close->set(Prop::grid_column, std::int64_t{1});
  close->set(Prop::margin, Thickness{8, 0, 0, 0});
  // The title has to be the grid's first child, because set_header() writes the new text to child
  // 0.
  must(content->append_child(title));
  must(content->append_child(close));
  must(row->set_child(content));
  std::weak_ptr<TabView> weak = weak_from_this();
  // A plain pointer, since the handler sits on a button inside this row and a Ref to the row would
  // form a cycle.
  const Element* key = row.get();
  close->add_handler(Event::click, [weak, key](Element&, EventArgs& args) {
    args.handled = true;
    auto view = weak.lock();
    if (!view) return;
    if (auto at = view->index_of(*key)) view->request_close(*at);
  });
  add_drag_handlers(*row);
  must(strip_->insert_child(index, row));
  tabs_.insert(tabs_.begin() + std::ptrdiff_t(index), Tab{row, std::move(tag), header});
  restore_selection(selected);
  return *row;
}

void TabView::remove_tab(std::size_t index) {
  if (index >= tabs_.size()) return;
  std::int64_t at = selected_index();
  // Stays null when the removed tab is the selected one, so the selection clears and does not pass
  // to a neighbour. Otherwise it follows its tab: removing 0 while 2 is selected leaves 1
  // selected.
  const Element* selected = at >= 0 && std::size_t(at) != index ? tabs_[std::size_t(at)].element.get() : nullptr;
  must(strip_->remove_child_at(index));
  tabs_.erase(tabs_.begin() + std::ptrdiff_t(index));
  restore_selection(selected);
}

// `to` is the tab's final position, counted after it has been taken out: moving 0 to 2 in A, B, C
// gives B, C, A. Both indexes must name existing tabs, or nothing happens.
void TabView::move_tab(std::size_t from, std::size_t to) {
  if (from >= tabs_.size() || to >= tabs_.size() || from == to) return;
  std::int64_t at = selected_index();
  const Element* selected = at >= 0 ? tabs_[std::size_t(at)].element.get() : nullptr;
  // This copy holds a reference to the row, keeping it alive between its removal from the strip
  // and its return.
  Tab tab = tabs_[from];
  must(strip_->remove_child_at(from));
  tabs_.erase(tabs_.begin() + std::ptrdiff_t(from));
  must(strip_->insert_child(to, tab.element));
  tabs_.insert(tabs_.begin() + std::ptrdiff_t(to), std::move(tab));
  restore_selection(selected);
}

// The header is held twice, in the tab's record and in the title element, and both are updated
// here.
void TabView::set_header(std::size_t index, const std::string& header) {
  if (index >= tabs_.size()) return;
  tabs_[index].header = header;
  if (Element* grid = tabs_[index].element->child(); grid && !grid->children().empty())
    grid->children()[0]->set(Prop::text, header);
}

// Gives -1 for any list index that has no record in tabs_, so callers may index tabs_ with every
// result that is not negative.
std::int64_t TabView::selected_index() const {
  std::int64_t index = strip_->get_int(Prop::selected_index);
  return index >= 0 && std::size_t(index) < tabs_.size() ? index : -1;
}

void TabView::set_selected_index(std::int64_t index) {
  strip_->set(Prop::selected_index, index >= 0 && std::size_t(index) < tabs_.size() ? index : std::int64_t{-1});
}

// The list's selection is a position: after the tabs moved it follows the
// tab that was selected, or clears when that tab left.
void TabView::restore_selection(const Element* selected) {
  std::optional<std::size_t> at = selected ? index_of(*selected) : std::nullopt;
  set_selected_index(at ? std::int64_t(*at) : -1);
}

void TabView::set_add_button_visible(bool visible) {
  add_->set(Prop::visibility, enum_value(visible ? Visibility::visible : Visibility::collapsed));
}

void TabView::begin_drag(std::size_t index) {
  if (index >= tabs_.size()) return;
  // Holding the element lets complete_drag() look the tab up again even if it was removed or moved
  // during the drag.
  dragged_ = tabs_[index].element;
  dragging_ = true;
  // The selection stays where it was: the strip's owner hears of no choice
  // while the drag lasts, so a tab selected now would show another's page.
  if (on_drag_starting) on_drag_starting(tabs_[index]);
}

void TabView::complete_drag(std::size_t to) {
  // Clearing the flag first makes a drag complete once: after a drop on a tab, the drop_completed
  // that follows finds it false and does nothing, as does a call made from a callback below.
  if (!std::exchange(dragging_, false)) return;
  const Ref<Element> dragged = std::exchange(dragged_, Ref<Element>());  // alive until told
  std::optional<std::size_t> from = dragged ? index_of(*dragged) : std::nullopt;
  // A tab that was found means tabs_ is not empty, so size() - 1 cannot wrap below zero.
  if (from) move_tab(*from, std::min(to, tabs_.size() - 1));
  // The move tells of the selection it carried along, and the owner may
  // close the tab on hearing it: the tab is looked for again.
  const std::optional<std::size_t> at = from ? index_of(*dragged) : std::nullopt;
  const Tab* tab = at ? &tabs_[*at] : nullptr;
  // The pointer is null when the tab is gone. Otherwise it points into tabs_, so it holds only
  // until the tabs next change.
  if (on_drag_completed) on_drag_completed(tab);
}

// A pointer drag of a tab: it starts on the tab, and a drop on another tab
// moves it there; a drop anywhere else still ends the drag, in place.
void TabView::add_drag_handlers(Element& row) {
  row.set(Prop::can_drag, true);
  row.set(Prop::allow_drop, true);
  std::weak_ptr<TabView> weak = weak_from_this();
  const Element* key = &row;
  auto drag_of = [](EventArgs& args) -> DragEvent& { return *std::get<DragEventRef>(args.payload); };
  row.add_handler(Event::drag_starting, [weak, key, drag_of](Element&, EventArgs& args) {
    auto view = weak.lock();
    std::optional<std::size_t> at = view ? view->index_of(*key) : std::nullopt;
    DragEvent& drag = drag_of(args);
    if (!at) {
      drag.cancel = true;
      return;
    }
    drag.data->requested_operation = kOperationMove;
    view->begin_drag(*at);
  });
  row.add_handler(Event::drag_over, [weak, drag_of](Element&, EventArgs& args) {
    auto view = weak.lock();
    // Only a drag begun in this view is accepted; anything else dragged over the tab is left
    // unhandled.
    if (!view || !view->dragging_) return;
    drag_of(args).accepted_operation = kOperationMove;
    args.handled = true;
  });
  row.add_handler(Event::drop, [weak, key](Element&, EventArgs& args) {
    auto view = weak.lock();
    if (!view || !view->dragging_) return;
    // The dragged tab takes the index of the one it lands on: in A, B, C, dropping A on C gives B,
    // C, A. Dropped on itself it moves nothing, but the drag still completes.
    if (auto at = view->index_of(*key)) view->complete_drag(*at);
    args.handled = true;
  });
  row.add_handler(Event::drop_completed, [weak](Element&, EventArgs&) {
    auto view = weak.lock();
    if (!view || !view->dragging_) return;
    std::optional<std::size_t> at = view->dragged_ ? view->index_of(*view->dragged_) : std::nullopt;
    // Completing at the tab's present index leaves it in place. If the tab is gone, the 0 has no
    // effect, because complete_drag() then moves nothing.
    view->complete_drag(at.value_or(0));
  });
}

// Only asks the owner: the tab stays until remove_tab() is called.
void TabView::request_close(std::size_t index) {
  if (index < tabs_.size() && on_close_requested) on_close_requested(tabs_[index]);
}

void TabView::request_add() {
  if (on_add_clicked) on_add_clicked();
}

}  // namespace orv_ui
