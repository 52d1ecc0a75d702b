#pragma once
// The tree piece on a backend without a native tree: a List of the rows
// currently shown (the roots and the children of expanded rows), each
// indented by its depth with a disclosure button on rows that can expand.
// The tree's configuration is handed to the tree for the list node too, so
// expansion queries, moves and lookups by identifier work the same way.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "orv/core/list/tree_config.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/decorators/node_decorators.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/pieces/structure/tree_piece.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/memo.hpp"

namespace orv_pieces::structure::detail {

inline constexpr double kComposedIndentation = 14.0;

// One row the composed tree shows.
struct ShownRow {
  std::uint64_t key = 0;
  std::uint64_t depth = 0;
  friend bool operator==(const ShownRow&, const ShownRow&) = default;
};

// The index follows the items alone and the rows shown follow the index
// and the expanded rows, each recomputed only when what it reads changes:
// a selection change reads both as they are, an expansion flattens the
// index it has.
template <class T>
struct ComposedState {
  std::shared_ptr<TreeShared<T>> tree;
  NodeId list;
  orv_reactive::Signal<std::vector<std::uint64_t>> selected;  // without a selection function
  orv_reactive::Signal<std::optional<std::uint64_t>> reveal_request;  // a shown position
  orv_reactive::Memo<SharedItems<ShownRow>> shown;

  static std::shared_ptr<ComposedState> create(std::shared_ptr<TreeShared<T>> s) {
    // Counts the builds, so that each is news to the rows shown.
    const auto indexed =
        orv_reactive::Memo<std::uint64_t>::create([s, builds = std::uint64_t{0}]() mutable {
          s->index_rows();
          return ++builds;
        });
    const auto shown = orv_reactive::Memo<SharedItems<ShownRow>>::create([s, indexed] {
      indexed.get();
      auto rows = std::make_shared<std::vector<ShownRow>>();
      for (const auto& [key, depth] : s->visible_rows()) rows->push_back({key, depth});
      return SharedItems<ShownRow>(std::move(rows));
    });
    return std::make_shared<ComposedState>(ComposedState{
        std::move(s), {}, orv_reactive::Signal<std::vector<std::uint64_t>>::create({}),
        orv_reactive::Signal<std::optional<std::uint64_t>>::create(std::nullopt), shown});
  }

  // Positions of the selected rows among those shown; section headers
  // never count as selected.
  std::vector<std::uint64_t> selected_rows() const {
    std::unordered_set<std::uint64_t> keys;
    if (tree->options.selection) {
      for (const std::string& text : tree->options.selection()) keys.insert(key_hash_str(text));
    } else {
      const auto own = selected.get();
      keys.insert(own.begin(), own.end());
    }
    const SharedItems<ShownRow> rows = shown.get();
    std::vector<std::uint64_t> out;
    if (keys.empty()) return out;
    for (std::uint64_t i = 0; i < rows->size(); ++i) {
      const std::uint64_t key = (*rows)[i].key;
      if (keys.contains(key) && !tree->is_section_header(key)) out.push_back(i);
    }
    return out;
  }
};

// A shown row: its indentation, disclosure and the application's content,
// which follows the row through the tree's row state when the cell is
// rebound.
template <class T>
struct ComposedRow {
  std::shared_ptr<TreeShared<T>> tree;
  ListRowState<ShownRow, std::uint64_t> row;

  NodeId build(BuildCtx ctx) && {
    const auto& s = tree;
    const ShownRow first = row.item.get_untracked();
    const double indent = s->options.indentation.value_or(kComposedIndentation);
    containers::Children parts;
    parts.push_back(containers::ShowPiece::when(
        [s, item = row.item] { return s->is_expandable(item.get().key); },
        [s, item = row.item]() -> AnyPiece {
          return leaves::ButtonPiece(sources::TextSource::computed([s, item] {
                   const std::uint64_t key = item.get().key;
                   s->expanded_tracked();
                   return std::string(s->is_expanded(key) ? "\u25BE" : "\u25B8");
                 }))
              .on_click([s, item] {
                const std::uint64_t key = item.get_untracked().key;
                s->set_expanded(key, !s->is_expanded(key));
              });
        }));
    if (auto state = s->new_row_state(first.key)) {
      // The content keeps its own row state. The list rebinds the cell
      // after every change of the rows shown, to another row or to the same
      // one with new items, and the content then shows the row as it is.
      orv_reactive::Effect::create(
          [s, state = *state, item = row.item, built = false]() mutable {
            const std::uint64_t key = item.get().key;
            if (!std::exchange(built, true)) return;
            orv_reactive::untrack([&] { s->refresh_row(state, key); });
          },
          orv_reactive::EffectOrder::late);
      AnyPiece content = s->options.row_builder(*state);
      if (s->options.context_menu)
        content = decorators::ContextMenuDecorator{
            std::move(content), [s, item = row.item] { return s->menu_for(item.get_untracked().key); }};
      parts.push_back(std::move(content));
    }
    return decorators::PaddingDecorator{
        containers::RowPiece{std::move(parts), 0, 0, 4, 1},
        decorators::InsetsSource::computed([item = row.item, indent] {
          return EdgeInsetsOf(static_cast<double>(item.get().depth) * indent);
        })}
        .build(ctx);
  }

  static orv_core::EdgeInsets EdgeInsetsOf(double leading) { return {0, leading, 0, 0}; }
};

template <class T>
NodeId build_composed_tree(std::shared_ptr<TreeShared<T>> s, BuildCtx ctx) {
  namespace list = orv_core::list;
  namespace tree = orv_core::tree;
  namespace shell = orv_core::shell;
  using orv_reactive::untrack;

  const auto c = ComposedState<T>::create(s);

  List<ShownRow, std::uint64_t> rows([c] { return c->shown.get(); },
                                     [](const ShownRow& row) { return row.key; },
                                     [s](const ListRowState<ShownRow, std::uint64_t>& row) {
                                       return AnyPiece(ComposedRow<T>{s, row});
                                     });
  rows.row_height = s->options.row_height;
  rows.multi_select = s->options.multi_select;
  rows.on_selection_change = [c](const std::vector<std::uint64_t>& keys) {
    const auto& s = c->tree;
    for (std::uint64_t key : keys) {
      if (s->is_section_header(key)) {
        // Section headers are not selectable: the selected rows stay as
        // they were, and the list sets the native selection back to them.
        return;
      }
    }
    c->selected.set(keys);
    if (!s->options.on_select) return;
    std::vector<T> chosen;
    for (std::uint64_t key : keys)
      if (auto item = s->item_of(key)) chosen.push_back(std::move(*item));
    s->options.on_select(chosen);
  };
  rows.selected_rows = [c] { return c->selected_rows(); };
  rows.scroll_requests = ScrollRequests{
      [c]() -> std::optional<ScrollRequest> {
        const auto at = c->reveal_request.get();
        if (!at) return std::nullopt;
        return ScrollRequest{*at, 0, 1};
      },
      [c] { c->reveal_request.set(std::nullopt); }};
  const NodeId node = std::move(rows).build(ctx);
  c->list = node;
  s->node = node;

  bind_node_handler(node, [s](const NativeEvent& e) {
    if (e.kind == event_kind::tree_moved) {
      deliver_tree_move(*s, e);
    } else if (e.kind == event_kind::row_expanded) {
      if (const auto* change = e.payload_as<tree::RowExpansion>())
        s->set_expanded(change->row, change->expanded != 0);
    }
  });

  list::TreeConfig config = shared_tree_config(s, node);
  // The list builds the shown cells; the tree's own cells stay empty.
  config.row_builder = [](std::uint64_t, NodeId) -> list::BuiltContent {
    return {orv_reactive::Scope::new_child(), nullptr};
  };
  config.title = [](std::uint64_t) { return std::string(); };
  shell::backend_call([&](tree::NodeOps& t) { t.tree_configure(node, std::move(config)); });

  if (s->options.reveal) {
    // Every later write that names a row reveals it, the same key again too.
    orv_reactive::Effect::create(
        [c, first = true]() mutable {
          const std::optional<std::string> text = c->tree->options.reveal->get();
          if (std::exchange(first, false) || !text) return;
          untrack([&] {
            const auto& s = c->tree;
            const std::uint64_t key = key_hash_str(*text);
            // Looping parent data reveals nothing rather than walking forever.
            const auto ancestors = s->index.ancestors(key);
            if (!ancestors) return;
            for (std::uint64_t up : *ancestors) s->set_expanded(up, true);
            const SharedItems<ShownRow> shown = c->shown.get();
            for (std::uint64_t i = 0; i < shown->size(); ++i)
              if ((*shown)[i].key == key) return c->reveal_request.set(i);
          });
        },
        orv_reactive::EffectOrder::late);
  }
  return node;
}

}  // namespace orv_pieces::structure::detail
