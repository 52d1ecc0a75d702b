#include "orv/pieces/structure/list_core.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "orv/core/list/visible_rows.hpp"
#include "orv/core/shell/list_wrappers.hpp"
#include "orv/core/shell/rebind_cells.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/poster.hpp"

namespace orv_pieces::structure::detail {

namespace shell = orv_core::shell;
using orv_core::tree::NodeOps;
using orv_reactive::Effect;
using orv_reactive::EffectOrder;
using orv_reactive::untrack;

namespace {

// Selection and scroll requests reach the native list after the rows update
// of the same turn.
void post_selection(NodeId node, std::vector<std::uint64_t> rows) {
  orv_reactive::post_to_main([node, rows = std::move(rows)]() mutable {
    shell::backend_call([&](NodeOps& t) { t.list_set_selection(node, std::move(rows)); });
  });
}

void post_scroll_to_row(NodeId node, ScrollRequest request) {
  orv_reactive::post_to_main([node, request] {
    shell::backend_call([&](NodeOps& t) {
      t.list_scroll_to_row(node, true, request.row, request.alignment, request.animated);
    });
  });
}

// Shows the keyed selection natively: its row, revealed when asked, or none
// when the key is absent or gone. The row is found when the post runs, after
// the turn: the selection effect runs before the rows effect, so rows that
// change in the same turn (a reorder with a new selection) are not yet
// refreshed when it posts.
void apply_selection(const std::shared_ptr<ListCells>& cells, const RowsView& rows,
                     const KeyedSelection& selection) {
  const std::optional<std::uint64_t> value = untrack([&] { return selection.selected(); });
  orv_reactive::post_to_main([cells, rows, value] {
    const NodeId node = cells->node;
    const std::optional<std::uint64_t> row = value ? rows.index_of(*value) : std::nullopt;
    if (!row) {
      shell::backend_call([&](NodeOps& t) { t.list_set_selection(node, {}); });
      return;
    }
    const bool reveal = std::exchange(cells->reveal_selection, false);
    const std::uint64_t index = *row;
    shell::backend_call([&](NodeOps& t) { t.list_set_selection(node, {index}); });
    if (reveal)
      shell::backend_call([&](NodeOps& t) { t.list_scroll_to_row(node, true, index, 0, 1); });
  });
}

// The row index an event names: Selected's, or SelectionChanged's first.
// Outer none: not such an event; inner none: it names no row.
std::optional<std::optional<std::uint64_t>> selected_row(const NativeEvent& event) {
  if (event.kind == event_kind::selected) {
    const auto* index = event.payload_as<std::int64_t>();
    if (!index) return std::nullopt;
    return *index >= 0 ? std::optional<std::uint64_t>(*index) : std::nullopt;
  }
  if (event.kind == event_kind::selection_changed) {
    const auto* indices = event.payload_as<std::vector<std::uint64_t>>();
    if (!indices) return std::nullopt;
    return indices->empty() ? std::nullopt : std::optional(indices->front());
  }
  return std::nullopt;
}

// The rows a native selection event says the list now shows selected.
std::optional<std::vector<std::uint64_t>> natively_selected(const NativeEvent& event) {
  if (event.kind == event_kind::selected) {
    const auto* index = event.payload_as<std::int64_t>();
    if (!index) return std::nullopt;
    if (*index < 0) return std::vector<std::uint64_t>{};
    return std::vector<std::uint64_t>{static_cast<std::uint64_t>(*index)};
  }
  if (event.kind == event_kind::selection_changed) {
    const auto* indices = event.payload_as<std::vector<std::uint64_t>>();
    if (!indices) return std::nullopt;
    return *indices;
  }
  return std::nullopt;
}

bool same_rows(std::vector<std::uint64_t> a, std::vector<std::uint64_t> b) {
  std::ranges::sort(a);
  std::ranges::sort(b);
  return a == b;
}

// The native list shows a tapped row selected before the application has
// answered. When the turn leaves the selected rows as they were given, so
// that the effect gives nothing new, the native list goes back to them.
void bind_selected_rows_handler(const std::shared_ptr<ListCells>& cells) {
  bind_node_handler(cells->node, [cells](const NativeEvent& e) {
    std::optional<std::vector<std::uint64_t>> shown = natively_selected(e);
    if (!shown) return;
    orv_reactive::post_to_main([cells, shown = std::move(*shown), givings = cells->rows_givings] {
      if (cells->rows_givings != givings || !cells->rows_given) return;
      if (same_rows(*cells->rows_given, shown)) return;
      shell::backend_call([&](NodeOps& t) { t.list_set_selection(cells->node, *cells->rows_given); });
    });
  });
}

void on_viewport(ListCells& cells, const RowsView& rows, const ListBehaviour& b,
                 const orv_core::list::VisibleRowsEvent& viewport) {
  const std::uint64_t count = rows.count();
  if (cells.restore && viewport.first < viewport.end && viewport.first < count)
    containers::record_row(*cells.restore, rows.key_at(viewport.first), viewport.first,
                           viewport.value.has_value(), viewport.value.value_or(0));
  if (b.visible_range) b.visible_range->set_if_changed({viewport.first, viewport.end});
  if (!viewport.value) return;
  const double to_end = *viewport.value;
  if (b.follow_end && to_end <= *b.follow_end) {
    cells.pinned = false;
    cells.end_distance = to_end;
  } else if (!cells.pinned) {
    cells.end_distance = to_end;
  }
  if (!b.end_reached) return;
  if (to_end > b.end_reached->distance) {
    cells.end_armed = true;
  } else if (count > 0 && std::exchange(cells.end_armed, false)) {
    b.end_reached->callback();
  }
}

}  // namespace

void bind_selection_handler(const std::shared_ptr<ListCells>& cells, const RowsView& rows,
                            const ListBehaviour& behaviour) {
  if (behaviour.selected_rows) bind_selected_rows_handler(cells);
  if (!behaviour.selection) return;
  bind_node_handler(cells->node, [cells, rows, selection = *behaviour.selection](const NativeEvent& e) {
    const auto row = selected_row(e);
    if (!row) return;
    const std::optional<std::uint64_t> value = *row ? selection.value_at(**row) : std::nullopt;
    const auto selected = [&] { return untrack([&] { return selection.selected(); }); };
    const std::optional<std::uint64_t> before = selected();
    cells->pending_selection = value;
    selection.write(value);
    // A writer that refused the choice outright, keeping its selection,
    // leaves the native list showing a row the application never took, and
    // the selection effect no change to follow: the list goes back now. One
    // that took another row is the effect's to show.
    const std::optional<std::uint64_t> after = selected();
    if (after == value || after != before) return;
    cells->pending_selection.reset();
    apply_selection(cells, rows, selection);
  });
}

bool bind_scrolling_handler(const std::shared_ptr<ListCells>& cells, const RowsView& rows,
                            const ListBehaviour& behaviour) {
  bool restoring = false;
  if (behaviour.scroll_state) {
    cells->restore = std::make_shared<containers::ListRestore>(
        containers::ListRestore{*behaviour.scroll_state, 0, containers::ListRestore::Live, 0});
    const auto position = untrack([&] { return behaviour.scroll_state->position.try_get(); });
    if (position && position->row) {
      cells->restore->phase = containers::ListRestore::Scheduled;
      containers::restore_list_scroll(cells->restore, orv_reactive::Scope::current(), rows.keys,
                                      cells->node, position->row->key, position->row->index);
      restoring = true;
    }
  }
  if (!behaviour.wants_scroll_events()) return restoring;
  bind_node_handler(cells->node, [cells, rows, behaviour](const NativeEvent& e) {
    if (e.kind == event_kind::list_viewport_reset) {
      if (cells->restore) cells->restore->phase = containers::ListRestore::Live;
      cells->pinned = false;
      cells->end_distance = std::numeric_limits<double>::infinity();
    } else if (e.kind == event_kind::list_viewport) {
      if (const auto* viewport = e.payload_as<orv_core::list::VisibleRowsEvent>())
        on_viewport(*cells, rows, behaviour, *viewport);
    }
  });
  return restoring;
}

namespace {

void create_rows_effect(const std::shared_ptr<ListCells>& cells, const RowsView& rows,
                        const ListBehaviour& b) {
  Effect::create(
      [cells, rows, selection = b.selection, follow_end = b.follow_end, sectioned = b.sectioned,
       has_empty = b.has_empty_state, first = true]() mutable {
        RowKeys next = rows.refresh();
        if (!sectioned) next.sections.reset();
        if (std::exchange(first, false)) {
          cells->shown = std::move(next);
          return;
        }
        untrack([&] {
          const auto expected = std::exchange(cells->expected_keys, std::nullopt);
          // An empty list with an empty-state row never counts as shown
          // already: the native list must bring the empty state in.
          const bool already_shown =
              expected && *expected == next.rows && (!next.rows.empty() || !has_empty);
          const std::size_t count = next.rows.size();
          RowKeys old = std::exchange(cells->shown, std::move(next));
          if (old.rows.size() != count) cells->end_armed = true;
          const bool follow = follow_end && (cells->pinned || !cells->end_distance ||
                                             *follow_end >= *cells->end_distance);
          if (already_shown) return;
          if (expected) {
            shell::backend_list_reload(cells->node);
          } else {
            const auto applied = shell::list_apply_rows(cells->node, old, cells->shown);
            if (follow) {
              cells->pinned = true;
              shell::backend_list_scroll_without_row(
                  cells->node, applied != orv_core::list::RowsApplied::Unchanged ? 1 : 0);
            }
          }
          if (selection) apply_selection(cells, rows, *selection);
        });
      },
      EffectOrder::late);
}

void create_scroll_effects(const std::shared_ptr<ListCells>& cells, const ListBehaviour& b) {
  const NodeId node = cells->node;
  if (b.scroll_to_end) {
    Effect::create(
        [cells, trigger = *b.scroll_to_end, follows = b.follow_end.has_value(),
         first = true]() mutable {
          trigger.track();
          if (std::exchange(first, false)) return;
          untrack([&] {
            if (follows) cells->pinned = true;
            shell::backend_list_scroll_without_row(cells->node, 1);
          });
        },
        EffectOrder::late);
  }
  if (b.scroll_requests) {
    Effect::create(
        [node, requests = *b.scroll_requests, first = true]() mutable {
          const std::optional<ScrollRequest> request = requests.request();
          if (std::exchange(first, false) || !request) return;
          untrack([&] {
            post_scroll_to_row(node, *request);
            requests.clear();
          });
        },
        EffectOrder::late);
  }
  if (b.editing) {
    Effect::create(
        [node, editing = b.editing, first = true]() mutable {
          const std::uint8_t mode = editing();
          if (std::exchange(first, false)) return;
          untrack([&] { shell::backend_list_set_editing(node, mode); });
        },
        EffectOrder::late);
  }
}

void create_selection_effects(const std::shared_ptr<ListCells>& cells, const RowsView& rows,
                              const ListBehaviour& b) {
  if (b.selection) {
    Effect::create(
        [cells, rows, selection = *b.selection,
         last = std::optional<std::optional<std::uint64_t>>(), first = true]() mutable {
          const std::optional<std::uint64_t> value = selection.selected();
          if (last && *last == value) {
            // The application wrote its selection back over a row the user
            // chose natively: the native list goes back to it, unscrolled.
            untrack([&] {
              const auto pending = std::exchange(cells->pending_selection, std::nullopt);
              if (!pending || *pending == value) return;
              cells->reveal_selection = false;
              apply_selection(cells, rows, selection);
            });
            return;
          }
          const bool first_run = std::exchange(first, false);
          untrack([&] {
            const auto pending = std::exchange(cells->pending_selection, std::nullopt);
            // A selection the user just made natively is not scrolled to.
            cells->reveal_selection = value && !first_run && !(pending && *pending == value);
            apply_selection(cells, rows, selection);
          });
          last = value;
        },
        EffectOrder::normal);
  }
  if (b.selected_rows) {
    Effect::create(
        [cells, selected_rows = b.selected_rows]() mutable {
          std::vector<std::uint64_t> rows_now = selected_rows();
          if (cells->rows_given && *cells->rows_given == rows_now) return;
          untrack([&] { post_selection(cells->node, rows_now); });
          cells->rows_given = std::move(rows_now);
          ++cells->rows_givings;
        },
        EffectOrder::normal);
  }
}

}  // namespace

void create_list_effects(const std::shared_ptr<ListCells>& cells, const RowsView& rows,
                         const ListBehaviour& behaviour) {
  create_rows_effect(cells, rows, behaviour);
  create_scroll_effects(cells, behaviour);
  create_selection_effects(cells, rows, behaviour);
}

}  // namespace orv_pieces::structure::detail
