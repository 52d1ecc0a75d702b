#pragma once
// Layout values, the per-node layout traits and the behaviour interface that
// decides how a node sizes itself and places its children.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <orv/geometry/rect.hpp>

#include "orv/core/tree/node_id.hpp"

namespace orv_core::layout {

struct Proposal {
  std::optional<double> width;  // absent: unconstrained
  std::optional<double> height;
  friend bool operator==(const Proposal&, const Proposal&) = default;
};

using Size = orv_geometry::Size;
using Rect = orv_geometry::Rect;

struct LayoutTraits {
  double weight = 0;
  std::uint16_t trait_number = 0;   // 0: unset
  std::uint8_t trait_byte_a = 255;  // 255: unset
  std::uint8_t trait_byte_b = 255;
  std::uint8_t trait_flag = 0;
  std::uint8_t spare_flag = 0;
  std::uint8_t expand_width = 0;
  std::uint8_t expand_height = 0;
  std::uint8_t fill_remaining_height = 0;
  std::uint8_t spacer = 0;
  std::uint8_t transparent = 0;
  std::uint8_t flush_row = 0;
  friend bool operator==(const LayoutTraits&, const LayoutTraits&) = default;
};

class LayoutCx;
using tree::NodeId;

class NodeLayout {
 public:
  virtual ~NodeLayout() = default;
  virtual Size measure(LayoutCx& cx, std::span<const NodeId> children, Proposal proposal) const = 0;
  virtual void place(LayoutCx& cx, std::span<const NodeId> children, Rect bounds) const = 0;
  virtual std::optional<double> baseline(LayoutCx& /*cx*/, std::span<const NodeId> /*children*/,
                                         double /*width*/, double /*height*/) const {
    return std::nullopt;
  }
};

using SharedLayout = std::shared_ptr<const NodeLayout>;

// Window roots size and place only their first child.
SharedLayout first_child_layout();
// Native controls take the size their control asks for.
SharedLayout native_leaf_layout();

}  // namespace orv_core::layout
