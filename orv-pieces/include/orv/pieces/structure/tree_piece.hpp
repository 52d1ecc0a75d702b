#pragma once
// A hierarchy the application keeps as a flat list of items that name their
// parents, shown by the backend's native tree ("orv.tree"), which asks the
// piece for children, titles and cells by row key (key_hash_str of an
// item's key text). The piece keeps expansion and selection in step with
// the application, reveals a requested row by expanding its ancestors and
// guards drag moves; it never rearranges the items itself: the application
// applies a move and the tree reloads.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/core/backend/capability.hpp"
#include "orv/core/list/tree_config.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/list_wrappers.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/pieces/decorators/row_element_id.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/runtime_access.hpp"
#include "orv/pieces/sources/key_set_source.hpp"
#include "orv/pieces/structure/list_options.hpp"
#include "orv/pieces/structure/list_rows.hpp"
#include "orv/pieces/structure/row_key.hpp"
#include "orv/pieces/structure/tree_index.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/pieces/runtime_access.hpp"

namespace orv_pieces::structure {

// The creation properties of an "orv.tree" node.
using orv_core::list::TreeProps;

// The capability a tree asks for: sections need their own support, except
// in a multi-select tree.
inline orv_core::Cap tree_capability(bool sections, bool multi_select) {
  return sections && !multi_select ? orv_core::Cap::TreeSections : orv_core::Cap::Tree;
}

template <class T>
struct TreePiece {
  using RowState = ListRowState<T, std::string>;
  using Items = std::function<std::vector<T>()>;
  using KeyFn = std::function<std::string(const T&)>;
  using ParentFn = std::function<std::optional<std::string>(const T&)>;
  using RowBuilder = std::function<AnyPiece(const RowState&)>;
  // (moved item, new parent item or none, index, position), passed through.
  using MoveFn = std::function<void(const T&, const std::optional<T>&, std::uint64_t, std::uint64_t)>;
  using MoveGuard =
      std::function<std::uint8_t(const T&, const std::optional<T>&, std::uint64_t, std::uint64_t)>;

  TreePiece(Items items, KeyFn key, ParentFn parent, RowBuilder row)
      : items(std::move(items)),
        key(std::move(key)),
        parent(std::move(parent)),
        row_builder(std::move(row)) {}

  Items items;
  KeyFn key;
  ParentFn parent;
  RowBuilder row_builder;
  RowHeight row_height;
  std::optional<double> indentation;
  std::function<std::string(const T&)> title;
  std::function<std::string(const T&)> row_id;
  std::function<bool(const T&)> expandable;  // absent: rows with children
  // Expanded key texts kept by the application; absent: the piece's own set.
  std::optional<orv_reactive::Signal<sources::SharedKeySetSource>> expanded;
  std::function<void(const T&, bool)> on_expand;
  std::function<std::vector<std::string>()> selection;  // read tracked
  std::function<void(const std::vector<T>&)> on_select;
  std::optional<orv_reactive::Signal<std::optional<std::string>>> reveal;
  MoveFn on_move;
  MoveGuard move_guard;  // 0 allows
  std::function<orv_core::tree::MenuItems(const T&)> context_menu;
  std::uint8_t sections = 0;
  std::uint8_t multi_select = 0;
  std::uint8_t movable = 0;

  TreeProps props() const {
    return {row_height, indentation, sections,
            static_cast<std::uint8_t>(selection || on_select ? 1 : 0), multi_select, movable};
  }
  NodeId build(BuildCtx ctx) &&;
};

// ---- implementation ----

namespace detail {

namespace shell = orv_core::shell;

// What the tree's configuration, handlers, effects and cells share.
template <class T>
struct TreeShared {
  using RowState = ListRowState<T, std::string>;
  TreePiece<T> options;  // the functions; its items function moved out
  std::function<std::vector<T>()> items_fn;
  std::vector<T> items;
  TreeIndex index;
  // The rows open: the piece's own set without a binding; with one, those
  // a native tree shows open.
  std::unordered_set<std::uint64_t> expanded;
  orv_reactive::Trigger expansion = orv_reactive::Trigger::create();  // the own set changed
  NodeId node;
  orv_reactive::Scope scope;
  std::optional<orv_reactive::Scope> menu_scope;
  // How many selections the piece has sent, and the rows a native pick left
  // selected with the count at the pick: a pick nothing sent a selection
  // after goes back to the application's selection.
  std::uint64_t selections_sent = 0;
  std::optional<std::pair<std::vector<std::uint64_t>, std::uint64_t>> native_pick;
  orv_reactive::Trigger picked = orv_reactive::Trigger::create();

  explicit TreeShared(TreePiece<T> o) : options(std::move(o)) {}

  // Calls the items function in the caller's tracking context.
  void index_rows() {
    std::vector<T> next = items_fn();
    std::vector<std::uint64_t> keys;
    std::vector<std::optional<std::uint64_t>> parents;
    keys.reserve(next.size());
    parents.reserve(next.size());
    for (const T& item : next) {
      keys.push_back(key_hash_str(options.key(item)));
      const std::optional<std::string> named = options.parent(item);
      parents.push_back(named ? std::optional(key_hash_str(*named)) : std::nullopt);
    }
    items = std::move(next);
    index = TreeIndex(std::move(keys), parents);
    // The own set forgets rows that are gone: one that comes back is closed.
    if (!options.expanded)
      std::erase_if(expanded, [&](std::uint64_t key) { return !index.contains(key); });
  }

  std::optional<T> item_of(std::uint64_t key) const {
    const auto at = index.position(key);
    if (!at || *at >= items.size()) return std::nullopt;
    return items[*at];
  }

  bool is_expandable(std::uint64_t key) const {
    const auto item = item_of(key);
    if (!item) return false;
    if (options.expandable) return options.expandable(*item);
    return !index.children({true, key}).empty();
  }
  bool is_section_header(std::uint64_t key) const {
    if (!options.sections) return false;
    const auto up = index.parent(key);
    return up && !up->has_parent && is_expandable(key);
  }
  // The expanded rows: the binding's texts hashed, or the piece's own set.
  std::unordered_set<std::uint64_t> expanded_keys() const {
    if (!options.expanded) return expanded;
    std::unordered_set<std::uint64_t> out;
    const auto source = options.expanded->get_untracked();
    if (source)
      for (const std::string& text : source->current_untracked()) out.insert(key_hash_str(text));
    return out;
  }
  bool is_expanded(std::uint64_t key) const {
    if (!options.expanded) return expanded.contains(key);
    const auto item = item_of(key);
    return item && sources::key_set_source_contains(*options.expanded, options.key(*item));
  }

  // Records the row open or shut in the piece's own set.
  void note_open(std::uint64_t key, bool open) {
    if (open) expanded.insert(key);
    else expanded.erase(key);
  }
  void set_native_expanded(std::uint64_t key, bool open) const {
    shell::backend_call([&](orv_core::tree::NodeOps& t) {
      t.tree_set_expanded(node, key, open ? 1 : 0);
    });
  }
  // Expands the rows that still exist, parents first, and keeps them.
  void apply_expansion(const std::unordered_set<std::uint64_t>& wanted) {
    std::vector<std::uint64_t> keys;
    for (std::uint64_t key : wanted)
      if (index.contains(key)) keys.push_back(key);
    std::sort(keys.begin(), keys.end(),
              [&](std::uint64_t a, std::uint64_t b) { return index.shown_before(a, b); });
    for (std::uint64_t key : keys) set_native_expanded(key, true);
    expanded = {keys.begin(), keys.end()};
  }
  void send_selection(const std::vector<std::string>& texts) {
    std::vector<std::uint64_t> keys;
    for (const std::string& text : texts) keys.push_back(key_hash_str(text));
    ++selections_sent;
    shell::backend_call(
        [&](orv_core::tree::NodeOps& t) { t.tree_set_selection(node, std::move(keys)); });
  }
  // After a native pick: unless a selection went out since, the native tree
  // goes back to the application's when it shows other rows.
  void answer_native_pick() {
    const auto pick = std::exchange(native_pick, std::nullopt);
    if (!pick || pick->second != selections_sent || !options.selection) return;
    const std::vector<std::string> texts = options.selection();
    std::unordered_set<std::uint64_t> wanted;
    for (const std::string& text : texts) wanted.insert(key_hash_str(text));
    if (wanted == std::unordered_set<std::uint64_t>(pick->first.begin(), pick->first.end())) return;
    send_selection(texts);
  }

  // 1 refuses: an unknown row, a parent that is the row itself, cannot
  // hold rows or lies inside the row's subtree (or the walk there loops).
  std::uint8_t can_move(std::uint64_t key, bool has_parent, std::uint64_t parent,
                        std::uint64_t at, std::uint64_t position) const {
    const auto moved = item_of(key);
    if (!moved) return 1;
    std::optional<T> target;
    if (has_parent) {
      if (parent == key || !is_expandable(parent) || index.within(parent, key)) return 1;
      target = item_of(parent);
    }
    return options.move_guard ? options.move_guard(*moved, target, at, position) : 0;
  }

  orv_core::tree::MenuItems menu_for(std::uint64_t key) {
    const auto item = item_of(key);
    if (!item) return {};
    if (menu_scope) std::exchange(menu_scope, std::nullopt)->dispose();
    const auto fresh = orv_reactive::Scope::new_child_of(scope);
    menu_scope = fresh;
    return orv_reactive::with_scope(fresh, [&] { return options.context_menu(*item); });
  }

  // The row's two signals under the current scope; none for an unknown key.
  std::optional<RowState> new_row_state(std::uint64_t key) const {
    auto item = item_of(key);
    if (!item) return std::nullopt;
    std::string text = options.key(*item);
    return RowState{orv_reactive::Signal<T>::create(std::move(*item)),
                    orv_reactive::Signal<std::string>::create(std::move(text))};
  }
  void refresh_row(const RowState& state, std::uint64_t key) const {
    auto item = item_of(key);
    if (!item) return;
    state.key.set(options.key(*item));
    state.item.set(std::move(*item));
  }


  // Expands or collapses a row the piece shows itself (the composed
  // rendering): nothing when it is already so; otherwise the binding or
  // the piece's own set changes and on_expand hears of it. A binding that
  // refuses the change leaves nothing to hear.
  void set_expanded(std::uint64_t key, bool open) {
    const auto item = item_of(key);
    if (!item || is_expanded(key) == open) return;
    if (options.expanded) {
      sources::key_set_source_set_member(*options.expanded, open, options.key(*item));
      if (is_expanded(key) != open) return;
    } else {
      note_open(key, open);
      expansion.notify();
    }
    if (options.on_expand) options.on_expand(*item, open);
  }
  // The expanded rows, following the binding or the own set when tracked.
  std::unordered_set<std::uint64_t> expanded_tracked() const {
    if (!options.expanded) {
      expansion.track();
      return expanded;
    }
    std::unordered_set<std::uint64_t> out;
    if (const auto source = options.expanded->get_untracked())
      for (const std::string& text : source->current()) out.insert(key_hash_str(text));
    return out;
  }
  // The rows shown, (key, depth) in display order.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> visible_rows() const {
    const auto open = expanded_tracked();
    return index.visible([&](std::uint64_t key) { return open.contains(key); });
  }
};

template <class T>
NodeId build_native_tree(std::shared_ptr<TreeShared<T>> s, BuildCtx ctx);
template <class T>
NodeId build_composed_tree(std::shared_ptr<TreeShared<T>> s, BuildCtx ctx);

// What both renderings hand the tree: the hierarchy, the three row flags
// (expandable, section header, expanded), lookup by identifier and the
// guarded moves, which come back to the node as tree-moved events.
template <class T>
orv_core::list::TreeConfig shared_tree_config(const std::shared_ptr<TreeShared<T>>& shared,
                                              NodeId node) {
  namespace list = orv_core::list;
  namespace tree = orv_core::tree;
  const std::weak_ptr<TreeShared<T>> weak = shared;
  list::TreeConfig config;
  config.piece_words[0] = shared->options.row_height.mode;
  config.piece_words[1] = std::bit_cast<std::uint64_t>(shared->options.row_height.value);
  config.child_count = [weak](bool has_parent, std::uint64_t parent) -> std::uint64_t {
    const auto s = weak.lock();
    return s ? s->index.children({has_parent, parent}).size() : 0;
  };
  config.child_key = [weak](bool has_parent, std::uint64_t parent,
                            std::uint64_t at) -> std::uint64_t {
    const auto s = weak.lock();
    if (!s) return 0;
    const auto& children = s->index.children({has_parent, parent});
    return at < children.size() ? children[at] : 0;
  };
  config.first_flag = [weak](std::uint64_t key) -> std::uint8_t {
    const auto s = weak.lock();
    return s && s->is_expandable(key);
  };
  config.second_flag = [weak](std::uint64_t key) -> std::uint8_t {
    const auto s = weak.lock();
    return s && s->is_section_header(key);
  };
  config.third_flag = [weak](std::uint64_t key) -> std::uint8_t {
    const auto s = weak.lock();
    return s && s->index.contains(key) && s->is_expanded(key);
  };
  config.key_lookup = [weak](std::string_view id) -> std::optional<std::uint64_t> {
    const auto s = weak.lock();
    if (!s || !s->options.row_id) return std::nullopt;
    for (std::uint64_t i = 0; i < s->items.size(); ++i)
      if (s->options.row_id(s->items[i]) == id) return s->index.keys()[i];
    return std::nullopt;
  };
  if (shared->options.movable) {
    auto refused = [weak](const list::TreeMove& m) {
      const auto s = weak.lock();
      return !s || s->can_move(m.key, m.has_parent, m.parent, m.index.value_or(0), m.position) != 0;
    };
    config.move = list::TreeMovePair{refused, [refused, node](const list::TreeMove& m) {
      if (refused(m)) return;
      orv_core::shell::send_node_event(
          node.to_word(), NativeEvent{event_kind::tree_moved,
                                      tree::AnyValue::of(tree::TreeMove{
                                          static_cast<std::uint8_t>(m.has_parent), m.parent,
                                          m.index.value_or(0), m.position, m.key})});
    }};
  }
  return config;
}

// A tree-moved event for a known row reaches on_move.
template <class T>
void deliver_tree_move(const TreeShared<T>& s, const NativeEvent& e) {
  const auto* move = e.payload_as<orv_core::tree::TreeMove>();
  if (!move || !s.options.on_move) return;
  const auto item = s.item_of(move->row);
  if (!item) return;
  s.options.on_move(*item, move->has_parent ? s.item_of(move->parent) : std::nullopt, move->index,
                    move->position);
}

}  // namespace detail

template <class T>
NodeId TreePiece<T>::build(BuildCtx ctx) && {
  if (!items) orv::panic("TreePiece built once");
  const bool native = backend_capability_by_ref(tree_capability(sections != 0, multi_select != 0)) ==
                      orv_core::Support::Supported;
  auto items_fn = std::exchange(items, nullptr);
  auto s = std::make_shared<detail::TreeShared<T>>(std::move(*this));
  s->items_fn = std::move(items_fn);
  s->scope = orv_reactive::Scope::current();
  // The last row menu's scope goes with the piece.
  s->scope.on_cleanup([s] {
    if (s->menu_scope) std::exchange(s->menu_scope, std::nullopt)->dispose();
  });
  return native ? detail::build_native_tree(s, ctx) : detail::build_composed_tree(s, ctx);
}

template <class T>
NodeId detail::build_native_tree(std::shared_ptr<TreeShared<T>> s, BuildCtx ctx) {
  namespace list = orv_core::list;
  namespace tree = orv_core::tree;
  namespace shell = orv_core::shell;
  using orv_reactive::EffectOrder;
  using orv_reactive::untrack;

  const NodeId node = build_native_node(ctx, "orv.tree", tree::AnyValue::of(s->options.props()));
  s->node = node;
  const std::weak_ptr<TreeShared<T>> weak = s;

  bind_node_handler(node, [s](const NativeEvent& e) {
    const auto& o = s->options;
    if (e.kind == event_kind::row_expanded) {
      const auto* change = e.payload_as<tree::RowExpansion>();
      if (!change) return;
      const auto item = s->item_of(change->row);
      if (!item) return;
      const bool open = change->expanded != 0;
      if (o.expanded) {
        if (sources::key_set_source_contains(*o.expanded, o.key(*item)) == open) return;
        // The native tree shows the row as the user left it: the expansion
        // effect compares the set the turn leaves with that, so a set the
        // application writes back puts the row back.
        s->note_open(change->row, open);
        sources::key_set_source_set_member(*o.expanded, open, o.key(*item));
        // A source that refused the change without a word: the row goes back
        // now, and nothing changed to tell the application of.
        if (sources::key_set_source_contains(*o.expanded, o.key(*item)) != open) {
          s->note_open(change->row, !open);
          s->set_native_expanded(change->row, !open);
          return;
        }
      } else {
        if (s->expanded.contains(change->row) == open) return;
        s->note_open(change->row, open);
        s->set_native_expanded(change->row, open);
      }
      if (o.on_expand) o.on_expand(*item, open);
    } else if (e.kind == event_kind::tree_moved) {
      deliver_tree_move(*s, e);
    } else if (e.kind == event_kind::tree_selection_changed) {
      const auto* keys = e.payload_as<std::vector<std::uint64_t>>();
      if (!keys) return;
      if (o.selection) {
        s->native_pick.emplace(*keys, s->selections_sent);
        s->picked.notify();
      }
      if (!o.on_select) return;
      std::vector<T> chosen;
      for (std::uint64_t key : *keys)
        if (auto item = s->item_of(key)) chosen.push_back(std::move(*item));
      o.on_select(chosen);
    }
  });

  list::TreeConfig config = shared_tree_config(s, node);
  config.row_builder = [weak](std::uint64_t key, NodeId cell) -> list::BuiltContent {
    const auto s = weak.lock();
    if (!s) return {orv_reactive::Scope::new_child(), nullptr};
    const auto scope = orv_reactive::Scope::new_child_of(s->scope);
    // A tree whose scope has ended builds no more rows (as a list's cells).
    if (!s->scope.is_alive()) return {scope, nullptr};
    return with_scope_or_dispose(scope, [&]() -> list::BuiltContent {
      const auto state = s->new_row_state(key);
      if (!state) return {scope, nullptr};
      // The cell's row: the decorator refreshes the content's row state
      // and its id whenever the tree reuses the cell for another row.
      const auto row = orv_reactive::Signal<decorators::TreeRowRef>::create({key, 0});
      std::function<std::optional<std::string>(std::uint64_t)> element_id;
      if (s->options.row_id)
        element_id = [weak](std::uint64_t at) -> std::optional<std::string> {
          const auto s = weak.lock();
          const auto item = s ? s->item_of(at) : std::nullopt;
          if (!item) return std::nullopt;
          return s->options.row_id(*item);
        };
      decorators::RowElementIdDecorator{
          s->options.row_builder(*state),
          {row,
           [weak, state = *state](std::uint64_t at) {
             if (const auto s = weak.lock()) s->refresh_row(state, at);
           },
           std::move(element_id), std::make_shared<std::uint16_t>(0)}}
          .build(BuildCtx{cell});
      auto setter = std::make_shared<const std::function<void(std::uint64_t)>>(
          [row](std::uint64_t next) { row.set({next, 0}); });
      return {scope, std::move(setter)};
    });
  };
  config.title = [weak](std::uint64_t key) -> std::string {
    const auto s = weak.lock();
    if (!s || !s->options.title) return {};
    const auto item = s->item_of(key);
    return item ? s->options.title(*item) : std::string();
  };
  if (s->options.context_menu)
    config.context_menu = [weak](std::uint64_t key) -> tree::MenuItems {
      const auto s = weak.lock();
      return s ? s->menu_for(key) : tree::MenuItems{};
    };
  shell::backend_call([&](tree::NodeOps& t) { t.tree_configure(node, std::move(config)); });
  untrack([&] { s->index_rows(); });
  shell::backend_tree_reload(node);
  untrack([&] { s->apply_expansion(s->expanded_keys()); });
  if (s->options.selection) untrack([&] { s->send_selection(s->options.selection()); });

  // Rows: re-index, reload whole, then expansion and selection again.
  orv_reactive::Effect::create(
      [s, first = true]() mutable {
        s->index_rows();
        if (std::exchange(first, false)) return;
        untrack([&] {
          shell::backend_tree_reload(s->node);
          s->apply_expansion(s->expanded_keys());
          if (s->options.selection) s->send_selection(s->options.selection());
        });
      },
      EffectOrder::late);
  if (s->options.expanded) {
    orv_reactive::Effect::create(
        [s, first = true]() mutable {
          const auto source = s->options.expanded->get_untracked();
          const sources::KeySet texts = source ? source->current() : sources::KeySet{};
          if (std::exchange(first, false)) return;
          untrack([&] {
            std::unordered_set<std::uint64_t> next;
            for (const std::string& text : texts) next.insert(key_hash_str(text));
            for (std::uint64_t key : next)
              if (!s->expanded.contains(key)) s->set_native_expanded(key, true);
            for (std::uint64_t key : s->expanded)
              if (!next.contains(key)) s->set_native_expanded(key, false);
            s->expanded = std::move(next);
          });
        },
        EffectOrder::late);
  }
  if (s->options.selection) {
    orv_reactive::Effect::create(
        [s, first = true]() mutable {
          const std::vector<std::string> texts = s->options.selection();
          if (std::exchange(first, false)) return;
          untrack([&] { s->send_selection(texts); });
        },
        EffectOrder::late);
    // After the selection effect of the same drain, so a pick it answered
    // is left alone.
    orv_reactive::Effect::create(
        [s, first = true]() mutable {
          s->picked.track();
          if (std::exchange(first, false)) return;
          untrack([&] { s->answer_native_pick(); });
        },
        EffectOrder::late);
  }
  if (s->options.reveal) {
    orv_reactive::Effect::create(
        [s, first = true]() mutable {
          const std::optional<std::string> text = s->options.reveal->get();
          if (std::exchange(first, false) || !text) return;
          untrack([&] {
            const std::uint64_t key = key_hash_str(*text);
            // Looping parent data reveals nothing rather than walking forever.
            const auto ancestors = s->index.ancestors(key);
            if (!ancestors) return;
            sources::KeySet bound;
            for (auto up = ancestors->rbegin(); up != ancestors->rend(); ++up) {
              s->set_native_expanded(*up, true);
              s->expanded.insert(*up);
              if (auto item = s->item_of(*up)) bound.insert(s->options.key(*item));
            }
            if (s->options.expanded && !bound.empty())
              if (const auto source = s->options.expanded->get_untracked()) {
                sources::KeySet keys = source->current_untracked();
                keys.merge(bound);
                source->replace(std::move(keys));
              }
            shell::backend_tree_reveal_row(s->node, key);
          });
        },
        EffectOrder::late);
  }
  return node;
}

}  // namespace orv_pieces::structure

#include "orv/pieces/structure/tree_composed.hpp"
