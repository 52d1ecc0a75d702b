/*
 * Turns a function that yields items into a native list node and keeps the two in step. `build`
 * creates the node from `props` and puts items, row keys and section keys in one shared ListRows,
 * which the event handlers, configuration callbacks and cells hold together. Moves and deletes
 * made in the native list change that shared state first, then go out as node events whose
 * handlers call the application. Changes in the application's items come back through effects that
 * compare row keys.
 */
#pragma once
// A long, virtualised, keyed list: one "orv.list" node whose native list
// reads the row count, row keys and cells through the configuration the
// piece registers, and which the piece keeps in step with the items by
// diffing row keys. Cells are built only for rows the native list realises
// and rebound, not rebuilt, when it reuses them (list_rows.hpp).
//
// T is the item type; K the key value the key function gives: a text, a
// 64-bit value or an optional text (row keys hash it, row_key.hpp).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/list_cell_driver.hpp"
#include "orv/core/shell/list_wrappers.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/pieces/structure/list_core.hpp"
#include "orv/pieces/structure/list_options.hpp"
#include "orv/pieces/structure/list_rows.hpp"

namespace orv_pieces::structure {

// Options are plain fields, set before `build` copies them into handlers and callbacks. T must be
// copyable: a cell takes a copy of its item, and a local move or delete copies the whole vector.
template <class T, class K>
struct List {
  using RowState = ListRowState<T, K>;
  using Items = std::function<std::vector<T>()>;
  // Items the application already keeps shared (in a signal of a shared
  // vector, say): the list reads them without a copy of its own.
  using Shared = std::function<SharedItems<T>()>;
  using KeyFn = std::function<K(const T&)>;
  using RowBuilder = std::function<AnyPiece(const RowState&)>;
  using ExtraRow = std::function<AnyPiece()>;

  struct SelectionBinding {
    std::function<std::optional<std::uint64_t>()> selected;  // read tracked
    std::function<void(std::optional<std::uint64_t>)> write;
    std::function<std::uint64_t(const K&)> row_key;  // a row's key value to its selection key
  };
  struct Delete {
    std::optional<sources::TextSource> label;
    std::function<void(std::uint64_t row)> on_delete;
    std::function<bool(std::uint64_t row)> guard;
    sources::Source<bool> deletable{true};
  };
  struct Reorder {
    std::function<void(std::uint64_t from, std::uint64_t to)> on_move;
    std::function<MoveVerdict(std::uint64_t from, std::uint64_t to)> guard;
    sources::Source<bool> reorderable{true};
  };
  struct Sections {
    std::function<std::uint64_t(const T&)> section;
    RowBuilder header;  // built from the state of the section's first row
  };

  List(Items items, KeyFn key, RowBuilder row)
      : List(share(std::move(items)), std::move(key), std::move(row)) {}
  List(Shared items, KeyFn key, RowBuilder row)
      : items(std::move(items)), key(std::move(key)), row_builder(std::move(row)) {}

  Shared items;
  KeyFn key;
  RowBuilder row_builder;
  RowHeight row_height;
  std::function<CellAppearance(const RowState&)> row_appearance;
  // Goes along with the appearance when there is one; without an appearance, a value other than 0
  // still has the cell's reuse noted (make_cell).
  std::uint8_t cell_flag = 0;
  std::function<void(const K&)> on_tap;
  std::function<void(const K&)> on_activate;
  std::function<void(const std::vector<K>&)> on_selection_change;
  std::uint8_t multi_select = 0;
  std::function<std::vector<std::uint64_t>()> selected_rows;  // read tracked
  std::optional<SelectionBinding> selection;
  std::optional<Delete> remove;
  std::optional<Reorder> reorder;
  SwipeProvider leading_swipe;
  SwipeProvider trailing_swipe;
  std::optional<Sections> sections;
  ExtraRow header;
  ExtraRow footer;
  ExtraRow empty_state;
  ListSpacer leading_spacer;
  ListSpacer trailing_spacer;
  sources::FlagSource editing{0};
  std::optional<double> follow_end;
  std::optional<orv_reactive::Trigger> scroll_to_end;
  std::optional<ScrollRequests> scroll_requests;
  std::optional<orv_reactive::Signal<VisibleRange>> visible_range;
  std::optional<EndReached> end_reached;
  std::optional<containers::ScrollState> scroll_state;
  std::uint8_t option_a = 0;
  std::uint8_t option_b = 2;

  ListProps props() const;
  // Takes the items function out of the list, so a second call panics. Run it under the reactive
  // scope that is to own the list, since cells and extra rows get child scopes of it.
  NodeId build(BuildCtx ctx) &&;

 private:
  static Shared share(Items items) {
    // An empty function stays empty, so the check in `build` still catches it; wrapped in the
    // lambda it would look set and fail at the first read.
    if (!items) return nullptr;
    return [items = std::move(items)] { return std::make_shared<const std::vector<T>>(items()); };
  }
};

// ---- implementation ----

namespace detail {

inline void send_list_event(NodeId node, std::uint8_t kind, orv_core::tree::AnyValue payload) {
  orv_core::shell::send_node_event(node.to_word(), NativeEvent{kind, std::move(payload)});
}

// Built under a scope of its own, a child of the list's.
inline orv_core::list::ViewBuilder extra_row_builder(std::function<AnyPiece()> builder,
                                                     orv_reactive::Scope list_scope) {
  // The null second member means this content is not rebound to another row, unlike a cell from
  // make_cell. If the list's scope has ended the builder is not called, as nothing would be left
  // to end its content.
  return [builder = std::move(builder), list_scope](NodeId cell) -> orv_core::list::BuiltContent {
    const auto scope = orv_reactive::Scope::new_child_of(list_scope);
    if (!list_scope.is_alive()) return {scope, nullptr};
    return with_scope_or_dispose(scope, [&]() -> orv_core::list::BuiltContent {
      builder().build(BuildCtx{cell});
      return {scope, nullptr};
    });
  };
}

}  // namespace detail

template <class T, class K>
ListProps List<T, K>::props() const {
  ListProps p;
  p.row_height = row_height;
  // Read untracked, as is `editing` below: these properties are a snapshot, and a tracked read
  // would subscribe whatever runs `build`.
  if (remove && remove->label) p.delete_label = remove->label->get_untracked();
  p.activatable = static_cast<bool>(on_activate);
  p.selectable = on_tap || on_activate || on_selection_change || selection;
  p.multi_select = multi_select;
  p.reorderable = reorder && reorder->on_move;
  // Sectioned lists are not marked deletable, even when `remove` is set.
  p.deletable = remove && !sections;
  p.has_swipe_actions = leading_swipe || trailing_swipe;
  p.editing = editing.get_untracked();
  p.sectioned = sections.has_value();
  p.option_a = option_a;
  p.option_b = option_b;
  return p;
}

template <class T, class K>
NodeId List<T, K>::build(BuildCtx ctx) && {
  namespace list = orv_core::list;
  using Rows = ListRows<T, K>;

  const NodeId node = build_native_node(ctx, "orv.list", orv_core::tree::AnyValue::of(props()));
  // The exchange below empties the member, which is what stops a second build here; an empty items
  // function stops here too.
  if (!items) orv::panic("List built once");
  // Shared because the callbacks outlive this call. It stays empty until the refresh near the end,
  // so `count` answers 0 up to then.
  auto rows = std::make_shared<Rows>();
  rows->items_fn = std::exchange(items, nullptr);
  rows->key_fn = key;
  if (sections) rows->section_fn = sections->section;
  auto cells = std::make_shared<detail::ListCells>();
  cells->node = node;
  // Captured now because cells are built later, when the native list asks for them, and another
  // scope may be current then.
  const orv_reactive::Scope scope = orv_reactive::Scope::current();

  detail::RowsView view{
      [rows] { return rows->count(); },
      [rows](std::uint64_t row) { return rows->key_at(row); },
      [rows](std::uint64_t key) -> std::optional<std::uint64_t> {
        // A linear scan that answers the first match: with keys 7, 9, 9 the key 9 gives row 1.
        // Rows without a key share key 0.
        for (std::uint64_t i = 0; i < rows->keys.size(); ++i)
          if (rows->keys[i] == key) return i;
        return std::nullopt;
      },
      [rows] { return rows->keys; },
      [rows] { return rows->refresh(); },
  };
  // The key value of row `row`; none past the end or for a row without key.
  auto key_value = [rows](std::uint64_t row) -> std::optional<K> {
    // Calls the key function again because `rows->keys` holds hashes, from which the key value
    // cannot be recovered. Rows count in the list's present order, local moves and deletes
    // included.
    if (row >= rows->count()) return std::nullopt;
    K key = rows->key_fn((*rows->items)[row]);
    if (!has_key(key)) return std::nullopt;
    return key;
  };

  // ---- handlers: activate, tap and selection, keyed selection, move,
  // delete, swipe, scrolling ----
  if (on_activate) {
    bind_node_handler(node, [key_value, on_activate = on_activate](const NativeEvent& e) {
      if (e.kind != event_kind::activated) return;
      if (const auto* row = e.payload_as<std::uint64_t>())
        if (auto k = key_value(*row)) on_activate(*k);
    });
  }
  if (on_tap || on_selection_change) {
    bind_node_handler(node, [key_value, on_tap = on_tap,
                             on_change = on_selection_change](const NativeEvent& e) {
      if (e.kind == event_kind::selected) {
        const auto* index = e.payload_as<std::int64_t>();
        if (!index) return;
        // A negative index stands for no selection: -1 calls on_selection_change with an empty
        // vector and leaves on_tap alone. A row without a key, or past the end, has the same
        // result.
        std::optional<K> k =
            *index >= 0 ? key_value(static_cast<std::uint64_t>(*index)) : std::nullopt;
        if (on_tap && k) on_tap(*k);
        if (on_change) on_change(k ? std::vector<K>{*k} : std::vector<K>{});
      } else if (e.kind == event_kind::selection_changed && on_change) {
        const auto* indices = e.payload_as<std::vector<std::uint64_t>>();
        if (!indices) return;
        std::vector<K> keys;
        // Rows without a key are dropped: rows 0, 1, 2 with a keyless row 1 give two keys. An
        // empty vector is still reported.
        for (std::uint64_t row : *indices)
          if (auto k = key_value(row)) keys.push_back(std::move(*k));
        on_change(keys);
      }
    });
  }
  detail::ListBehaviour behaviour;
  behaviour.sectioned = sections.has_value();
  behaviour.has_empty_state = static_cast<bool>(empty_state);
  behaviour.follow_end = follow_end;
  behaviour.scroll_to_end = scroll_to_end;
  behaviour.scroll_requests = scroll_requests;
  if (editing.is_computed()) behaviour.editing = [editing = editing] { return editing.get(); };
  if (selection) {
    behaviour.selection = detail::KeyedSelection{
        selection->selected, selection->write,
        [key_value, row_key = selection->row_key](std::uint64_t row) -> std::optional<std::uint64_t> {
          auto k = key_value(row);
          return k ? std::optional(row_key(*k)) : std::nullopt;
        }};
  }
  behaviour.selected_rows = selected_rows;
  behaviour.visible_range = visible_range;
  behaviour.end_reached = end_reached;
  behaviour.scroll_state = scroll_state;
  detail::bind_selection_handler(cells, view, behaviour);
  if (reorder && reorder->on_move) {
    bind_node_handler(node, [on_move = reorder->on_move](const NativeEvent& e) {
      if (e.kind != event_kind::row_moved) return;
      if (const auto* move = e.payload_as<orv_core::tree::RowMove>()) on_move(move->from, move->to);
    });
  }
  if (remove && remove->on_delete) {
    bind_node_handler(node, [on_delete = remove->on_delete](const NativeEvent& e) {
      if (e.kind != event_kind::row_deleted) return;
      if (const auto* row = e.payload_as<std::uint64_t>()) on_delete(*row);
    });
  }
  // The provider of a side, or none: none for a row past the end, which is
  // no row the application could offer actions for.
  auto provider = [rows, leading = leading_swipe, trailing = trailing_swipe](
                      bool on_trailing, std::uint64_t row) -> SwipeProvider {
    if (row >= rows->count()) return nullptr;
    return on_trailing ? trailing : leading;
  };
  if (leading_swipe || trailing_swipe) {
    bind_node_handler(node, [provider](const NativeEvent& e) {
      if (e.kind != event_kind::swipe_action) return;
      const auto* choice = e.payload_as<orv_core::tree::SwipeChoice>();
      if (!choice) return;
      const SwipeProvider offer = provider(choice->trailing != 0, choice->row);
      if (!offer) return;
      // The provider is asked again at the moment of choice, so the action index fits only if it
      // answers in the same order as when the looks were handed out. If the answer has shrunk, say
      // to 2 actions with index 2 chosen, nothing runs.
      const std::vector<RowSwipeAction> actions = offer(choice->row);
      if (choice->action < actions.size() && actions[choice->action].handler)
        actions[choice->action].handler();
    });
  }
  const bool restoring = detail::bind_scrolling_handler(cells, view, behaviour);

  // ---- the configuration the native list reads through ----
  list::ListConfig config;
  config.row_height_tag = row_height.mode == 0 ? 0 : 1;
  config.fixed_row_height = row_height.value;
  config.row_count = view.count;
  config.row_key = view.key_at;
  CellBuild<T, K> cell_build{rows, row_builder, row_appearance, cell_flag, scope};
  config.row_builder = [cell_build](std::uint64_t row, NodeId cell) {
    return make_cell(cell_build, row, cell);
  };
  if (reorder && reorder->on_move) {
    config.move = list::MovePair{
        [rows, guard = reorder->guard, reorderable = reorder->reorderable](
            std::uint64_t from, std::uint64_t to) -> std::int64_t {
          // -1 refuses the move; otherwise the answer is the row to move to. For a move from 2 to
          // 5, Redirect with target 3 answers 3 and Allow answers 5. The guard is not asked while
          // the list is not reorderable.
          if (!reorderable.get_untracked()) return -1;
          if (!guard) return static_cast<std::int64_t>(to);
          const MoveVerdict verdict = guard(from, to);
          if (verdict.kind == MoveVerdict::Deny) return -1;
          return static_cast<std::int64_t>(verdict.kind == MoveVerdict::Redirect ? verdict.target
                                                                                  : to);
        },
        [rows, cells](std::uint64_t from, std::uint64_t to) {
          const std::uint64_t count = rows->count();
          if (from >= count || to >= count) return;
          // `to` is an index after the removal: for a, b, c, d, moving 0 to 2 first leaves b, c, d
          // and then gives b, c, a, d. The lambda is generic because items and keys are vectors of
          // different types.
          auto shift = [&](auto& values) {
            auto value = std::move(values[from]);
            values.erase(values.begin() + from);
            values.insert(values.begin() + to, std::move(value));
          };
          rows->change_items(shift);
          shift(rows->keys);
          if (from < rows->sections.size() && to < rows->sections.size()) shift(rows->sections);
          // Recorded before the event goes out: its handler may change the application's items,
          // and the rows effect must by then know that the native list already shows this order.
          cells->expected_keys = rows->keys;
          detail::send_list_event(cells->node, event_kind::row_moved,
                                  orv_core::tree::AnyValue::of(orv_core::tree::RowMove{from, to}));
        }};
  }
  if (remove) {
    config.remove = list::DeletePair{
        [guard = remove->guard, deletable = remove->deletable](std::uint64_t row) {
          if (!deletable.get_untracked()) return false;
          return !guard || guard(row);
        },
        [rows, cells](std::uint64_t row) {
          if (row >= rows->count()) return;
          rows->change_items([row](std::vector<T>& items) { items.erase(items.begin() + row); });
          // Items, keys and sections must lose the same index to stay aligned: keys 4, 8, 6
          // without row 1 become 4, 6. An unsectioned list has no sections to erase.
          rows->keys.erase(rows->keys.begin() + row);
          if (row < rows->sections.size()) rows->sections.erase(rows->sections.begin() + row);
          cells->expected_keys = rows->keys;
          detail::send_list_event(cells->node, event_kind::row_deleted,
                                  orv_core::tree::AnyValue::of(std::uint64_t{row}));
        }};
  }
  if (leading_swipe || trailing_swipe) {
    config.swipe = list::SwipePair{
        [provider](std::uint64_t row, list::SwipeSide side) {
          std::vector<list::SwipeAction> looks;
          // Hands over the looks alone; the handlers stay on this side and are found again by
          // index when the swipe event arrives.
          if (const SwipeProvider offer = provider(side == list::SwipeSide::Trailing, row))
            for (const RowSwipeAction& action : offer(row)) looks.push_back(action.look);
          return looks;
        },
        [rows, node](std::uint64_t row, list::SwipeSide side, std::uint64_t action) {
          if (row >= rows->count()) return;
          detail::send_list_event(
              node, event_kind::swipe_action,
              orv_core::tree::AnyValue::of(orv_core::tree::SwipeChoice{
                  row, action, static_cast<std::uint8_t>(side == list::SwipeSide::Trailing)}));
        }};
  }
  if (sections) {
    // With no appearance and flag 0, make_cell skips the appearance and reuse steps for headers.
    CellBuild<T, K> header_build{rows, sections->header, nullptr, 0, scope};
    config.sections = list::SectionPair{
        [rows](std::uint64_t row) { return rows->section_at(row); },
        [header_build](std::uint64_t first_row, NodeId cell) {
          return make_cell(header_build, first_row, cell);
        }};
  }
  // Negative heights count as 0; the extra values pass through unchanged.
  config.insets = {leading_spacer.height > 0 ? leading_spacer.height : 0, leading_spacer.extra,
                   trailing_spacer.height > 0 ? trailing_spacer.height : 0, trailing_spacer.extra};
  if (header) config.header_view = detail::extra_row_builder(header, scope);
  if (footer) config.footer_view = detail::extra_row_builder(footer, scope);
  if (empty_state) config.empty_view = detail::extra_row_builder(empty_state, scope);
  config.report_visible_rows = behaviour.wants_scroll_events() ? 1 : 0;
  config.reset_notification = (follow_end || restoring) ? 1 : 0;
  orv_core::shell::list_configure(node, std::move(config));

  // Untracked, so that the code running `build` does not subscribe to the items; the rows effect
  // makes the tracked read. It must precede the reload, or the native list would still count 0
  // rows, and the effects, which need `shown` as the starting point for their comparison.
  orv_reactive::untrack([&] { cells->shown = rows->refresh(); });
  orv_core::shell::backend_list_reload(node);
  detail::create_list_effects(cells, view, behaviour);
  return node;
}

}  // namespace orv_pieces::structure
