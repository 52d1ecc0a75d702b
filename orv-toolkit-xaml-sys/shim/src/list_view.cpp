/*
 * Supplies an items repeater with reusable cells and carries calls between those cells and the
 * backend. The repeater calls bind for a cell and recycle to free it; a freed cell stays in the
 * list's cells for a later row of the same kind. The backend reads the current bindings with
 * list_cells_visible and sends sizes back through list_cell_set_height, quoting the generation it
 * was given. Taps and keys go out through the list's callbacks, and a selection is painted once
 * the backend sends it with list_set_selected. The list_ functions find their list in winui_lists
 * by handle; for an unknown handle they do nothing or report zero.
 */
#include "list_view.hpp"

#include "control_names.hpp"
#include "list_actions.hpp"
#include "list_pinned_header.hpp"
#include "list_records.hpp"
#include "list_reordering.hpp"
#include "list_scrolling.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "elements.hpp"
#include "host.hpp"
#include "island.hpp"
#include "orv/ui/items_repeater.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/window.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::ItemsRepeater;

constexpr double kHeightTolerance = 0.25;

// The pointer is borrowed from the list's cells. A handle that belongs to none of them gives null.
WinuiListCell* cell_of(WinuiList& list, ElementHandle* handle) {
  for (const auto& cell : list.cells)
    if (cell->handle.get() == handle) return cell.get();
  return nullptr;
}

// Only for cells that are not of the header kind: a header cell has no item_container. The
// applying_selection flag is up just while the background is being set.
void show_selected(WinuiList& list, WinuiListCell& cell, bool selected) {
  list.applying_selection = true;
  if (selected) cell.item_container->set(Prop::background, orv_ui::ThemeKey{"SubtleFillColorSecondaryBrush"});
  else cell.item_container->set(Prop::background, orv_ui::solid(orv_ui::Color::argb(0)));
  list.applying_selection = false;
}

// Whether the event came from a control inside the row's content, which
// then keeps the input to itself.
bool from_nested_control(const EventArgs& args, const WinuiListCell& cell) {
  // Walks outwards from where the event began. Plain content leads through the swipe root, which
  // is exempt because every row's content sits inside it, to the container and gives false. A
  // control met before the container gives true.
  for (const Element* e = args.original_source; e && e->parent(); e = e->parent()) {
    if (e == cell.item_container.get()) return false;
    if (e->has(orv_ui::kControl) && e != cell.swipe.get()) return true;
  }
  return false;
}

// Handlers are added once per cell, not per binding, so they read c->row when the event arrives:
// the same cell may show row 3 now and row 40 later. Each one stops if bound() returns no list.
void add_cell_input(const std::shared_ptr<WinuiList>& list, const std::shared_ptr<WinuiListCell>& cell) {
  const BoundCell bound{list, cell};
  Element& container = *cell->item_container;
  container.add_handler(
      Event::tapped,
      [bound](Element&, EventArgs& args) {
        auto [l, c] = bound();
        if (!l || from_nested_control(args, *c)) return;
        // The cursor follows a tap even in a list that isn't selectable, so keyboard navigation
        // carries on from the tapped row.
        l->cursor_row = c->row;
        if (orv_ui::Window* window = c->item_container->window())
          (void)window->focus(*c->item_container, orv_ui::FocusState::pointer);
        // Reports the tap without changing selected_rows or the row's look; both wait for
        // list_set_selected. The handle is null once the list has been disposed.
        if (l->selectable && l->handle && l->on_select) l->on_select(l->handle, c->row, held_modifier_code());
      },
      true);
  container.add_handler(
      Event::double_tapped,
      [bound](Element&, EventArgs& args) {
        auto [l, c] = bound();
        if (!l || !l->activatable || from_nested_control(args, *c)) return;
        if (l->handle && l->on_select) l->on_select(l->handle, c->row, kSelectActivate);
      },
      true);
  container.add_handler(Event::got_focus, [bound](Element&, EventArgs&) {
    if (auto [l, c] = bound(); l) l->cursor_row = c->row;
  });
  // The backend rebuilds the row's actions before its menu shows them: a
  // press does, and so does a context request from the keyboard.
  auto prepare = [](WinuiList& l, WinuiListCell& c) {
    // This callback may lead to the cell being recycled, so both callers test c->row after it: a
    // row of -1 opens no menu.
    if (l.handle && l.on_prepare_cell) l.on_prepare_cell(l.handle, c.handle.get(), c.row);
  };
  container.add_handler(
      Event::pointer_pressed,
      [bound, prepare](Element&, EventArgs& args) {
        auto [l, c] = bound();
        if (!l) return;
        prepare(*l, *c);
        const orv_ui::PointerData& pointer = args.pointer();
        if ((pointer.buttons & 2) && c->row >= 0 && show_cell_menu(l->handle, c, &pointer.position))
          args.handled = true;
      },
      true);
  container.add_handler(Event::key_down, [bound, prepare](Element&, EventArgs& args) {
    const orv_ui::KeyData& key = args.key();
    const uint32_t chord = key.modifiers & (orv_ui::kModShift | orv_ui::kModControl | orv_ui::kModAlt);
    // Shift must be the only one of the three modifiers held with F10: Ctrl+Shift+F10 is passed
    // over. The Apps key counts with any modifiers.
    if (key.key != orv_ui::kKeyApps && !(key.key == orv_ui::kKeyF10 && chord == orv_ui::kModShift)) return;
    auto [l, c] = bound();
    if (!l) return;
    prepare(*l, *c);
    if (c->row >= 0 && show_cell_menu(l->handle, c, nullptr)) args.handled = true;
  });
  if (list->draggable) add_row_dragging(list, cell);
}

// A header cell is a border around the content; a row cell is a border around a swipe control
// around the content. The kind is fixed for the cell's life, which is why bind reuses only cells
// of the kind it needs. The caller must set the row.
std::shared_ptr<WinuiListCell> make_cell(const std::shared_ptr<WinuiList>& list, bool header_kind) {
  auto cell = std::make_shared<WinuiListCell>();
  cell->header_kind = header_kind;
  cell->content = create_element(Kind::canvas);
  cell->content->set(Prop::background, orv_ui::solid(orv_ui::Color::argb(0)));
  cell->handle.reset(new ElementHandle{cell->content, 0});
  if (header_kind) {
    cell->header_border = create_element(Kind::border);
    if (auto set = cell->header_border->set_child(cell->content); !set) fail(set.error());
    cell->header_border->set(Prop::height, list->header_height);
  } else {
    cell->item_container = create_element(Kind::border);
    cell->swipe_control = orv_ui::SwipeControl::create(cell->content);
    cell->swipe = Ref<Element>(&cell->swipe_control->root());
    if (auto set = cell->item_container->set_child(cell->swipe); !set) fail(set.error());
    cell->item_container->set(Prop::height, list->row_height);
    cell->item_container->set(Prop::is_tab_stop, list->selectable || list->activatable);
    show_selected(*list, *cell, false);
    add_cell_input(list, cell);
  }
  list->cells.push_back(cell);
  return cell;
}

// Takes the first free cell of the right kind and makes a new one only if there is none. The new
// generation shuts out late sizes: a cell recycled at generation 7 goes to 8 and is bound again at
// 9, so a height sent for 7 is ignored.
Ref<Element> bind(const std::weak_ptr<WinuiList>& weak, std::size_t index) {
  auto list = weak.lock();
  if (!list) return nullptr;
  const int32_t row = int32_t(index);
  const bool header_kind = list->header_kind(row);
  std::shared_ptr<WinuiListCell> cell;
  for (const auto& c : list->cells)
    if (c->row < 0 && c->header_kind == header_kind) {
      cell = c;
      break;
    }
  if (!cell) cell = make_cell(list, header_kind);
  cell->row = row;
  ++cell->generation;
  cell->measured = false;
  // The content fills the cell until the backend measures this binding: the
  // size of the last would hang over the rows below a header, which nothing
  // clips, and take their taps.
  cell->content->clear(Prop::width);
  cell->content->clear(Prop::height);
  // A row realised before comes back at the height it was last shown at,
  // not the default: that would move every row below it until the backend
  // measures it again, and a reveal aimed below it would chase the rows.
  const std::optional<double> shown = list->repeater->realised_height(index);
  if (header_kind) {
    // The fallback header_height follows the last header measured, so a header never shown before
    // starts near its likely height.
    cell->header_border->set(Prop::height, shown.value_or(list->header_height));
  } else {
    // A reused cell still has the background of its last use, so the selection is painted afresh
    // for this row.
    show_selected(*list, *cell, list->selected_rows.contains(row));
    cell->item_container->set(Prop::height, shown.value_or(list->row_height));
  }
  list->relayout();
  return Ref<Element>(&cell->root());
}

// A row of -1 marks the cell as free for bind. Raising the generation here as well turns away
// sizes meant for the old binding while the cell lies unused.
void recycle(const std::weak_ptr<WinuiList>& weak, Element& root) {
  auto list = weak.lock();
  if (!list) return;
  for (const auto& cell : list->cells)
    if (&cell->root() == &root) {
      cell->row = -1;
      ++cell->generation;
      if (!cell->header_kind) drop_cell_actions(*cell);
      break;
    }
  list->relayout();
}

// Replaces the whole set. A null array or a count of zero or less empties it, and duplicates
// collapse. Row numbers are not checked against the list's length.
void set_rows(std::set<int32_t>& set, const int32_t* rows, int32_t count) {
  set.clear();
  for (int32_t i = 0; rows && i < count; ++i) set.insert(rows[i]);
}

}  // namespace

// Holds the lasting reference to each list, keyed by the handle of its scroll viewer. The
// repeater's callbacks hold weak ones.
std::map<ElementHandle*, std::shared_ptr<WinuiList>> winui_lists;

// The pointer holds no reference of its own, so it is good only while the list stays registered.
// Use shared_list_of where the list may be disposed of meanwhile.
WinuiList* list_of(ElementHandle* handle) { return shared_list_of(handle).get(); }

std::shared_ptr<WinuiList> shared_list_of(ElementHandle* handle) {
  auto found = winui_lists.find(handle);
  return found == winui_lists.end() ? nullptr : found->second;
}

// Gives 0 without a loop. Ctrl and Shift held together yield both bits; other modifiers are left
// out.
int32_t held_modifier_code() {
  uint32_t held = host().loop ? host().loop->driver().held_modifiers() : 0;
  return ((held & orv_ui::kModControl) ? kSelectCtrl : 0) | ((held & orv_ui::kModShift) ? kSelectShift : 0);
}

ElementHandle* list_new(double row_height, int32_t selectable, int32_t activatable, int32_t draggable,
                        OrvXamlElementCallback on_relayout, OrvWinuiListSelectCallback on_select,
                        OrvWinuiListPrepareCallback on_prepare_cell, OrvWinuiListActionCallback on_action,
                        OrvWinuiListMoveTargetCallback on_move_target, OrvWinuiListMoveCallback on_move,
                        OrvXamlElementCallback on_user_scroll) {
  auto list = std::make_shared<WinuiList>();
  list->repeater = ItemsRepeater::create();
  list->repeater->set_cache_length(1.0);
  list->repeater->set_estimated_height(row_height);
  list->row_height = row_height;
  list->selectable = selectable != 0;
  list->activatable = activatable != 0;
  list->draggable = draggable != 0;
  list->on_relayout = on_relayout;
  list->on_select = on_select;
  list->on_prepare_cell = on_prepare_cell;
  list->on_action = on_action;
  list->on_move_target = on_move_target;
  list->on_move = on_move;
  list->on_user_scroll = on_user_scroll;
  // The list owns the repeater and the repeater keeps these callbacks, so a shared pointer in them
  // would form a cycle and the list would never be freed.
  std::weak_ptr<WinuiList> weak = list;
  list->repeater->set_factory({[weak](std::size_t index) { return bind(weak, index); },
                               [weak](Element& root) { recycle(weak, root); }});
  Element& viewer = list->repeater->scroll_viewer();
  viewer.set(Prop::is_tab_stop, true);
  install_list_scrolling(list);
  for (Event e : {Event::size_changed, Event::loaded})
    viewer.add_handler(e, [weak](Element& self, EventArgs& args) {
      auto l = weak.lock();
      // Passes over events that began on another element; only the viewer's own size and loading
      // matter here.
      if (!l || args.original_source != &self) return;
      update_pinned_header(*l);
      l->relayout();
    });
  ElementHandle* handle = new_handle(Ref<Element>(&viewer));
  list->handle = handle;
  winui_lists[handle] = std::move(list);
  return handle;
}

void list_dispose(ElementHandle* handle) {
  auto found = winui_lists.find(handle);
  if (found == winui_lists.end()) return;
  // Keeps the list alive until this function returns, past the erase below. The handle is cleared
  // first, so cell handlers still to run find it null and no longer call the backend.
  std::shared_ptr<WinuiList> list = found->second;
  list->handle = nullptr;
  list->repeater->set_factory({});
  list->repeater->on_view_changed = nullptr;
  (void)list->repeater->scroll_viewer().remove_child_at(0);
  winui_lists.erase(found);
}

void list_frame(ElementHandle* handle, double width, double height) {
  WinuiList* list = list_of(handle);
  if (!list) return;
  list->repeater->scroll_viewer().set(Prop::width, width);
  list->repeater->scroll_viewer().set(Prop::height, height);
}

// Set the length before the selection: list_set_selected drops rows at or past row_count, so with
// 5 rows a selected row 7 would be lost. The header, inert and selected sets are not trimmed here.
void list_set_length(ElementHandle* handle, int32_t count) {
  WinuiList* list = list_of(handle);
  if (!list) return;
  list->row_count = std::max(count, 0);
  list->dragged_cell.reset();
  list->repeater->set_item_count(std::size_t(list->row_count));
  // Shrinking from 10 rows to 5 moves a cursor on row 8 to row 4. An empty list keeps the cursor
  // at 0, so it is never negative.
  list->cursor_row = std::clamp(list->cursor_row, 0, std::max(list->row_count - 1, 0));
}

void list_headers(ElementHandle* handle, const int32_t* rows, int32_t count) {
  WinuiList* list = list_of(handle);
  if (!list) return;
  set_rows(list->header_rows, rows, count);
  make_pinned_header(*list);
}

void list_set_inert(ElementHandle* handle, const int32_t* rows, int32_t count) {
  if (WinuiList* list = list_of(handle)) set_rows(list->inert_rows, rows, count);
}

void list_set_selected(ElementHandle* handle, const int32_t* rows, int32_t count) {
  WinuiList* list = list_of(handle);
  if (!list) return;
  list->selected_rows.clear();
  for (int32_t i = 0; rows && i < count; ++i)
    if (rows[i] >= 0 && rows[i] < list->row_count) list->selected_rows.insert(rows[i]);
  // Repaints free cells too, as unselected. Header cells are skipped because show_selected needs
  // an item_container.
  for (const auto& cell : list->cells)
    if (!cell->header_kind) show_selected(*list, *cell, cell->row >= 0 && list->selected_rows.contains(cell->row));
}

void list_cell_set_height(ElementHandle* handle, ElementHandle* cell_handle, uint64_t generation, double width,
                          double height) {
  WinuiList* list = list_of(handle);
  WinuiListCell* cell = list ? cell_of(*list, cell_handle) : nullptr;
  // The backend measures a binding it saw earlier; if the cell has been recycled or bound again
  // since, the generation differs and the size belongs to another row.
  if (!cell || cell->generation != generation) return;
  // A size that is not a size changes nothing.
  if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) return;
  cell->measured = true;
  cell->content->set(Prop::width, width);
  cell->content->set(Prop::height, height);
  if (cell->header_kind && list->header_rows.contains(cell->row)) list->header_height = height;
  Element& root = cell->root();
  if (std::abs(root.get_double(Prop::height) - height) <= kHeightTolerance) return;
  // The root takes its new height before the repeater is refreshed, so that the refresh can place
  // the rows below by it.
  root.set(Prop::height, height);
  list->repeater->refresh();
  list->relayout();
}

// Returns the number of bound cells, even beyond capacity: with 12 bound and room for 8, it fills
// 8 records and returns 12. A null out just counts. Records come in the order of the cells, not of
// the rows, and include bound cells outside the viewport.
int32_t list_cells_visible(ElementHandle* handle, OrvWinuiVisibleCell* out, int32_t capacity) {
  WinuiList* list = list_of(handle);
  if (!list) return 0;
  const ItemsRepeater& repeater = *list->repeater;
  int32_t count = 0;
  for (const auto& cell : list->cells) {
    if (cell->row < 0) continue;
    if (out && count < capacity) {
      Element& root = cell->root();
      // Measured from the viewport's top edge: a row at 500 with the list scrolled to 480 gives
      // 20, and a row above the edge gives a negative value.
      double top = repeater.top_of(std::size_t(cell->row)) - repeater.offset();
      double height = root.get_double(Prop::height);
      OrvWinuiVisibleCell& record = out[count];
      record.cell = cell->handle.get();
      record.row = cell->row;
      record.generation = cell->generation;
      // Before layout has given the root a width, the width set on it stands in.
      record.width = root.actual_size().width > 0 ? root.actual_size().width : root.get_double(Prop::width);
      // A row that merely touches an edge doesn't count: a top of -40 with a height of 40 gives 0,
      // which is not visible.
      record.visible = top + height > 0 && repeater.viewport_height() > top ? 1 : 0;
    }
    ++count;
  }
  return count;
}

// Each out pointer may be null. An unknown list writes zeros rather than leaving the old values.
void list_metrics(ElementHandle* handle, double* out_extent, double* out_offset, double* out_viewport) {
  WinuiList* list = list_of(handle);
  const ItemsRepeater* repeater = list ? list->repeater.get() : nullptr;
  if (out_extent) *out_extent = repeater ? repeater->extent_height() : 0;
  if (out_offset) *out_offset = repeater ? repeater->offset() : 0;
  if (out_viewport) *out_viewport = repeater ? repeater->viewport_height() : 0;
}

// Runs none of the steps of list_dispose, so a list still held elsewhere keeps its handle and
// callbacks.
void forget_lists() { winui_lists.clear(); }

}  // namespace orv_toolkit_xaml_sys::shim
