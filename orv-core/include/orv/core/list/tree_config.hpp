#pragma once
// What a TreePiece gives the tree to describe a tree-piece node, the driver
// the native tree walks its rows through, and the updates it receives.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orv/core/list/list_config.hpp"
#include "orv/core/menu/menu_item.hpp"

namespace orv_core::list {

using KeySetter = IndexSetter;  // tells reused content its new row key
using TreeRowBuilder = std::function<BuiltContent(std::uint64_t key, NodeId cell)>;
using RowFlag = std::function<std::uint8_t(std::uint64_t key)>;

// Where a moved row goes: under `parent` (or the top level), at `index`
// (or the end).
struct TreeMove {
  std::uint64_t key = 0;
  bool has_parent = false;
  std::uint64_t parent = 0;
  std::optional<std::uint64_t> index;
  std::uint64_t position = 0;  // the native tree's own, passed through
};

struct TreeMovePair {
  std::function<bool(const TreeMove&)> guard;  // true refuses
  std::function<void(const TreeMove&)> move;
};

struct TreeConfig {
  std::uint64_t piece_words[2] = {0, 0};  // the TreePiece's own
  std::function<std::uint64_t(bool has_parent, std::uint64_t parent)> child_count;
  std::function<std::uint64_t(bool has_parent, std::uint64_t parent, std::uint64_t index)> child_key;
  RowFlag first_flag, second_flag, third_flag;
  TreeRowBuilder row_builder;
  std::function<std::string(std::uint64_t key)> title;
  std::function<std::optional<std::uint64_t>(std::string_view id)> key_lookup;
  std::function<std::uint64_t(std::uint64_t, std::uint64_t)> extra_query;
  std::optional<TreeMovePair> move;
  std::function<menu::MenuItems(std::uint64_t key)> context_menu;  // a row's menu, when offered
};

// The entries the native tree reads rows through. The cell entries reach
// the tree through the shell's tree-call wrappers and do nothing while the
// tree is in use. Empty entries are absent.
struct TreeDriver {
  std::function<std::uint64_t(bool, std::uint64_t)> child_count;
  std::function<std::uint64_t(bool, std::uint64_t, std::uint64_t)> child_key;
  RowFlag first_flag, second_flag, third_flag;
  std::function<void(std::uint64_t key, std::uint64_t cell)> make_cell;
  std::function<void(std::uint64_t cell)> cell_cleanup;
  std::function<void(std::uint64_t cell, double width)> set_cell_width;
  std::function<void(std::uint64_t cell, double width, double height)> set_cell_size;
  std::function<std::optional<double>(std::uint64_t cell)> cell_height;
  std::function<std::string(std::uint64_t)> title;
  std::function<std::uint64_t(std::uint64_t, std::uint64_t)> extra_query;
  std::function<bool(const TreeMove&)> move_guard;
  std::function<void(const TreeMove&)> move;
  std::function<menu::MenuItems(std::uint64_t key)> context_menu;
};

struct TreeReload {};
struct TreeSetExpanded { std::uint64_t key = 0; std::uint8_t expanded = 0; };
struct TreeSelection { std::vector<std::uint64_t> keys; };
struct TreeReveal { std::uint64_t key = 0; };
using TreeUpdate = std::variant<TreeReload, TreeSetExpanded, TreeSelection, TreeReveal>;

}  // namespace orv_core::list

namespace orv_core::tree {
struct TreeState {
  list::TreeConfig config;
};
}  // namespace orv_core::tree
