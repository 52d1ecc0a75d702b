/*
 * Lets a row be dragged onto another row of the same list. The start of a drag records the cell
 * and its generation in the list; drag_over and drop read that record and ask on_move_target where
 * the row may go, and drop then calls on_move. The handlers hold weak references, so they keep
 * neither list nor cell alive.
 */
#include "list_reordering.hpp"

#include <utility>
#include <variant>

#include "control_names.hpp"
#include "list_records.hpp"
#include "orv/ui/drag_drop.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::DragEvent;

// Only gives the drag some data: the handlers here find the row through the list's record, not
// this text.
constexpr char kRowDragText[] = "Orv list row";

DragEvent& drag_of(EventArgs& args) { return *std::get<orv_ui::DragEventRef>(args.payload); }

// The recorded dragged cell while it still holds the binding it was dragged with.
std::shared_ptr<WinuiListCell> live_dragged(const WinuiList& list) {
  std::shared_ptr<WinuiListCell> dragged = list.dragged_cell.lock();
  if (!dragged || dragged->generation != list.drag_generation || dragged->row < 0) return nullptr;
  return dragged;
}

}  // namespace

void add_row_dragging(const std::shared_ptr<WinuiList>& list, const std::shared_ptr<WinuiListCell>& cell) {
  // The list and this cell while the cell is bound and the list can answer.
  auto bound = [held = BoundCell{list, cell}]() -> BoundCell::Locked {
    auto [l, c] = held();
    if (!l || !l->handle || !l->on_move_target) return {};
    return {l, c};
  };
  Element& container = *cell->item_container;
  container.set(Prop::can_drag, true);
  container.set(Prop::allow_drop, true);
  container.add_handler(Event::drag_starting, [bound](Element&, EventArgs& args) {
    DragEvent& drag = drag_of(args);
    auto [l, c] = bound();
    // Asking for the row's own place tells whether it may move at all.
    if (!l || l->on_move_target(l->handle, c->row, c->row) < 0) {
      drag.cancel = true;
      return;
    }
    l->dragged_cell = c;
    l->drag_generation = c->generation;
    drag.data->set_text(kRowDragText);
    drag.data->requested_operation = orv_ui::kOperationMove;
  });
  container.add_handler(Event::drag_over, [bound](Element&, EventArgs& args) {
    auto [l, c] = bound();
    std::shared_ptr<WinuiListCell> dragged = l ? live_dragged(*l) : nullptr;
    // With no live record the event stays unhandled, so a drag that did not start in this list is
    // not accepted here.
    if (!dragged) return;
    const bool refused = l->on_move_target(l->handle, dragged->row, c->row) < 0;
    drag_of(args).accepted_operation = refused ? orv_ui::kOperationNone : orv_ui::kOperationMove;
    args.handled = true;
  });
  container.add_handler(Event::drop, [bound](Element&, EventArgs& args) {
    auto [l, c] = bound();
    if (!l) return;
    // Read before the record is cleared; clearing it ahead of the callbacks means they find no
    // drag in progress.
    std::shared_ptr<WinuiListCell> dragged = live_dragged(*l);
    l->dragged_cell.reset();
    if (dragged) {
      const int32_t from = dragged->row, to = l->on_move_target(l->handle, from, c->row);
      // Dropping a row where it already stands moves nothing.
      if (to >= 0 && to != from && l->on_move) l->on_move(l->handle, from, to);
    }
    args.handled = true;
  });
  container.add_handler(Event::drop_completed, [held = BoundCell{list, cell}](Element&, EventArgs&) {
    // Locks the references directly, as the cell may have been unbound during the drag. Another
    // cell's record is left alone.
    auto l = held.list.lock();
    if (l && l->dragged_cell.lock() == held.cell.lock()) l->dragged_cell.reset();
  });
}

}  // namespace orv_toolkit_xaml_sys::shim
