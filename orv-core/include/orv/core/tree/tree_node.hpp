#pragma once
// One node of the element tree, as the arena stores it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <orv/reactive/scope.hpp>
#include <orv/spec/animation/animation.hpp>
#include <orv/spec/node_props.hpp>

#include "orv/core/backend/backend_values.hpp"
#include "orv/core/layout/node_layout.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/core/tree/node_values.hpp"

namespace orv_core::tree {

struct MeasureEntry {
  std::uint64_t width_key = 0;  // all ones: no proposal in that dimension
  std::uint64_t height_key = 0;
  double width = 0;
  double height = 0;
};

// A node's last few measured sizes, kept in the node itself: every node is
// measured, and a list of its own would cost each one an allocation.
class MeasureCache {
 public:
  static constexpr std::size_t kCapacity = 4;
  const MeasureEntry* begin() const { return entries_.data(); }
  const MeasureEntry* end() const { return entries_.data() + count_; }
  std::size_t size() const { return count_; }
  bool full() const { return count_ == kCapacity; }
  void clear() { count_ = 0; }
  // Only while not full.
  void push_back(const MeasureEntry& entry) { entries_[count_++] = entry; }

 private:
  std::array<MeasureEntry, kCapacity> entries_{};
  std::uint8_t count_ = 0;
};

struct BaselineCache {
  std::uint64_t width_key = 0;
  std::uint64_t height_key = 0;
  bool cached = false;
  std::optional<double> baseline;
};

struct TreeNode {
  std::optional<NativeHandle> native_view;
  std::optional<layout::Rect> frame;
  // The frame its native view was last given; small moves are measured
  // from it, so that they cannot add up unsent.
  std::optional<layout::Rect> sent_frame;
  std::optional<layout::Size> content_size;
  BaselineCache baseline_cache;
  std::optional<orv_spec::Animation> animation;
  std::vector<NodeId> children;
  layout::SharedLayout layout;
  std::optional<std::string> element_id;
  std::optional<std::string> retired_element_id;
  std::optional<std::string> element_alias;
  orv_spec::NodeProps props;
  MeasureCache measure_cache;
  NodeValues values;
  layout::LayoutTraits layout_traits;
  std::string kind;
  NodeId parent = NodeId::null();
  orv_reactive::Scope owner;
  std::uint8_t tooltip_set = 0;
  std::uint8_t needs_measure = 1;
  std::uint8_t needs_layout = 1;
  std::uint8_t layout_boundary = 0;
  // Measured with a dimension left open since its measurements were last
  // forgotten: what holds it may have sized itself by that answer, though
  // the cache that held it started afresh since.
  std::uint8_t measured_open = 0;
  std::uint8_t tweaked = 0;
  // The content size last set, while the node had a width, was wider than it.
  std::uint8_t content_wider = 0;
  // Views the tree attached directly under this node's view; lets an append
  // at the end of a subtree skip counting the views before it.
  std::uint32_t native_children = 0;

  // Nothing measured of the node holds any more, its baseline included:
  // measuring again clears the flag, and content of the same size may sit
  // on another baseline.
  void forget_measurements() {
    needs_measure = 1;
    measured_open = 0;
    measure_cache.clear();
    baseline_cache = {};
  }
};

}  // namespace orv_core::tree
