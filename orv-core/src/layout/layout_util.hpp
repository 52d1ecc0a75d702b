#pragma once
// Small helpers the built-in behaviours share.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "orv/core/layout/layout_cx.hpp"

namespace orv_core::layout::detail {

inline std::optional<NodeId> first_of(std::span<const NodeId> children) {
  if (children.empty()) return std::nullopt;
  return children.front();
}

// A proposal dimension less `amount`, not below 0; absent stays absent.
inline std::optional<double> less(std::optional<double> value, double amount) {
  if (!value) return std::nullopt;
  return std::fmax(0.0, *value - amount);
}

// The first child measured with `proposal`; 0 x 0 without children.
inline Size measure_first(LayoutCx& cx, std::span<const NodeId> children, Proposal proposal) {
  auto first = first_of(children);
  return first ? cx.measure_child(*first, proposal) : Size{};
}

// The first child's baseline at its own size for the bounds (w, h).
inline std::optional<double> baseline_at_measured(LayoutCx& cx, std::span<const NodeId> children,
                                                  double w, double h) {
  auto first = first_of(children);
  if (!first) return std::nullopt;
  Size s = cx.measure_child(*first, {w, h});
  return cx.child_baseline(*first, s.width, s.height);
}

inline std::optional<double> baseline_of_first(LayoutCx& cx, std::span<const NodeId> children,
                                               double w, double h) {
  auto first = first_of(children);
  return first ? cx.child_baseline(*first, w, h) : std::nullopt;
}

}  // namespace orv_core::layout::detail
