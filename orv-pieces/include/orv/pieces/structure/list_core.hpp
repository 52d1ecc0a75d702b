#pragma once
// The half of a List that never sees an item: it works on row keys and row
// indices only, so every item type shares one copy. It keeps the native
// list in step with the keys (incrementally, or not at all when a local
// delete or move already showed the change), follows the end, reports
// end-reached, carries the keyed selection both ways and runs the scroll
// effects. The typed half (list.hpp) reads the items and makes the cells.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "orv/core/list/apply_rows.hpp"
#include "orv/pieces/containers/scroll_state.hpp"
#include "orv/pieces/structure/list_options.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::structure::detail {

using orv_core::list::RowKeys;

// What the untyped half reads of the rows.
struct RowsView {
  std::function<std::uint64_t()> count;
  std::function<std::uint64_t(std::uint64_t row)> key_at;  // 0 past the end
  std::function<std::optional<std::uint64_t>(std::uint64_t key)> index_of;
  std::function<std::vector<std::uint64_t>()> keys;
  // Calls the items function (tracked when an effect runs it), stores the
  // items with their keys and answers the keys.
  std::function<RowKeys()> refresh;
};

// The cells a list's handlers, effects and row edits share.
struct ListCells {
  NodeId node;
  RowKeys shown;  // the keys the native list shows
  // Set by a local delete or move: the keys the native list already shows.
  std::optional<std::vector<std::uint64_t>> expected_keys;
  bool end_armed = true;
  bool pinned = false;
  std::optional<double> end_distance;
  // A selection the native list reported: none, or the value it wrote back.
  std::optional<std::optional<std::uint64_t>> pending_selection;
  bool reveal_selection = false;
  // The rows the selected-rows effect last gave the native list, and how
  // many times it has given any.
  std::optional<std::vector<std::uint64_t>> rows_given;
  std::uint64_t rows_givings = 0;
  std::shared_ptr<containers::ListRestore> restore;
};

// A single selection kept as a row key, both ways.
struct KeyedSelection {
  std::function<std::optional<std::uint64_t>()> selected;
  std::function<void(std::optional<std::uint64_t>)> write;
  // The selection value of row `row`; none past the end.
  std::function<std::optional<std::uint64_t>(std::uint64_t row)> value_at;
};

struct ListBehaviour {
  bool sectioned = false;
  bool has_empty_state = false;
  std::optional<double> follow_end;
  std::optional<orv_reactive::Trigger> scroll_to_end;
  std::optional<ScrollRequests> scroll_requests;
  std::function<std::uint8_t()> editing;  // only when the editing byte is computed
  std::optional<KeyedSelection> selection;
  std::function<std::vector<std::uint64_t>()> selected_rows;
  std::optional<orv_reactive::Signal<VisibleRange>> visible_range;
  std::optional<EndReached> end_reached;
  std::optional<containers::ScrollState> scroll_state;

  bool wants_scroll_events() const {
    return scroll_state || visible_range || end_reached || follow_end;
  }
};

// Registers the native-selection handlers of the keyed selection and of
// the selected rows.
void bind_selection_handler(const std::shared_ptr<ListCells>& cells, const RowsView& rows,
                            const ListBehaviour& behaviour);
// Attaches the scroll state and registers the viewport handler. Answers
// whether a saved position waits to be restored.
bool bind_scrolling_handler(const std::shared_ptr<ListCells>& cells, const RowsView& rows,
                            const ListBehaviour& behaviour);
// The rows, scroll-to-end, scroll-request, editing, keyed-selection and
// selected-rows effects, in that order, under the current scope.
void create_list_effects(const std::shared_ptr<ListCells>& cells, const RowsView& rows,
                         const ListBehaviour& behaviour);

}  // namespace orv_pieces::structure::detail
