#pragma once
// What a List piece gives the tree to describe a list node once, and what
// the tree hands the native list: the configuration, its shared state and
// the driver of callbacks the native list calls by display index.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <orv/reactive/scope.hpp>
#include <orv/spec/color/color_ref.hpp>

#include "orv/core/tree/node_id.hpp"

namespace orv_core::list {

using tree::NodeId;

// Tells built content which row it now shows, when its cell is reused or
// its row moves.
using IndexSetter = std::shared_ptr<const std::function<void(std::uint64_t)>>;
using BuiltContent = std::pair<orv_reactive::Scope, IndexSetter>;
using RowBuilder = std::function<BuiltContent(std::uint64_t row, NodeId cell)>;
using ViewBuilder = std::function<BuiltContent(NodeId cell)>;

// What a realised native cell shows: one of the five decorations (their
// sub-kinds, in order), a row or a section header.
enum class CellKind : std::uint8_t {
  TopSpacer = 0, HeaderView = 1, EmptyView = 2, FooterView = 3, BottomSpacer = 4,
  Row = 5, SectionHeader = 6,
};

enum class SwipeSide : std::uint8_t { Leading = 0, Trailing = 1 };

struct SwipeAction {
  std::string title;
  std::optional<orv_spec::ColorRef> tint;
  std::uint8_t style = 0;
  std::optional<std::uint8_t> icon;
};

struct MovePair {
  // The row a moved row may land on; negative refuses.
  std::function<std::int64_t(std::uint64_t from, std::uint64_t proposed)> target;
  std::function<void(std::uint64_t from, std::uint64_t to)> move;
};
struct DeletePair {
  std::function<bool(std::uint64_t row)> guard;  // true allows
  std::function<void(std::uint64_t row)> remove;
};
struct SwipePair {
  std::function<std::vector<SwipeAction>(std::uint64_t row, SwipeSide side)> offer;
  std::function<void(std::uint64_t row, SwipeSide side, std::uint64_t action)> perform;
};
struct SectionPair {
  std::function<std::uint64_t(std::uint64_t row)> key;
  std::function<BuiltContent(std::uint64_t first_row, NodeId cell)> header;
};

struct ContentInsets {
  double top = 0, leading = 0, bottom = 0, trailing = 0;
};

struct ListConfig {
  // Tag 0: every row is `fixed_row_height` high; otherwise rows are measured
  // at the width the native list offers.
  std::uint8_t row_height_tag = 1;
  double fixed_row_height = 0;
  std::function<std::uint64_t()> row_count;
  std::function<std::uint64_t(std::uint64_t row)> row_key;
  RowBuilder row_builder;
  std::optional<MovePair> move;
  std::optional<DeletePair> remove;
  std::optional<SwipePair> swipe;
  std::optional<SectionPair> sections;
  ContentInsets insets;
  std::optional<ViewBuilder> header_view;
  std::optional<ViewBuilder> footer_view;
  std::optional<ViewBuilder> empty_view;
  std::uint8_t report_visible_rows = 0;
  std::uint8_t reset_notification = 0;

  bool wants_layout() const {
    return sections || insets.top > 0 || insets.bottom > 0 || header_view || footer_view ||
           empty_view;
  }
};

}  // namespace orv_core::list

namespace orv_core::tree {
// The tree, the driver and the shell's registries share one configuration.
struct ListState {
  list::ListConfig config;
};
}  // namespace orv_core::tree
