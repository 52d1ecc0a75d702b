#pragma once
// A piece presented as a centred card over a dimmed backdrop; a tap on the
// backdrop calls the dismiss callback. Its layouts: the card overlay's
// (backdrop over everything, the card clamped between a minimum and a
// maximum size and centred) and the fill layout (every child over the
// whole node).

#include <functional>

#include "orv/core/layout/node_layout.hpp"
#include "orv/pieces/piece.hpp"

namespace orv_pieces::containers {

struct CardOverlayPiece {
  AnyPiece content;
  std::function<void()> on_dismiss;  // empty: taps on the backdrop do nothing
  bool large = false;                // the larger maximum card size
  NodeId build(BuildCtx ctx) &&;
};

// Both take the proposed size (0 for an absent side) without measuring the
// children.
class CardOverlayLayout final : public orv_core::layout::NodeLayout {
 public:
  explicit CardOverlayLayout(bool large) : large_(large) {}
  orv_core::layout::Size measure(orv_core::layout::LayoutCx& cx, std::span<const NodeId> children,
                                 orv_core::layout::Proposal proposal) const override;
  void place(orv_core::layout::LayoutCx& cx, std::span<const NodeId> children,
             orv_core::layout::Rect bounds) const override;
  // The card's frame in a container of `width` by `height`.
  orv_core::layout::Rect card_frame(double width, double height) const;

 private:
  bool large_;
};

class FillLayout final : public orv_core::layout::NodeLayout {
 public:
  orv_core::layout::Size measure(orv_core::layout::LayoutCx& cx, std::span<const NodeId> children,
                                 orv_core::layout::Proposal proposal) const override;
  void place(orv_core::layout::LayoutCx& cx, std::span<const NodeId> children,
             orv_core::layout::Rect bounds) const override;
};

}  // namespace orv_pieces::containers
