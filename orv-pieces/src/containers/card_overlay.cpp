/*
 * Builds a centred card over a dimmed backdrop and puts the caller's content inside the card. The
 * root holds the backdrop first and the card second, and CardOverlayLayout relies on that order:
 * child 0 gets the whole bounds, child 1 the frame from card_frame. Both children stretch what
 * they hold to their own bounds through FillLayout. When a dismiss callback was given, a tap on
 * the backdrop runs it.
 */
#include "orv/pieces/containers/card_overlay.hpp"

#include <cmath>
#include <memory>

#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/node_building.hpp"

namespace orv_pieces::containers {
namespace {

namespace layout = orv_core::layout;
using orv_core::tree::AnyValue;
using orv_core::tree::ContainerProps;

layout::Size proposed(layout::Proposal p) { return {p.width.value_or(0), p.height.value_or(0)}; }

// The card's size on one axis: the container less the margin, kept between
// the minimum and the maximum, and never beyond a measured container.
double card_side(double container, double margin, double minimum, double maximum) {
  // A width of 300 with margin 40, minimum 320 and maximum 640 goes 260, 320, 320 and ends at 300,
  // so the container wins over the minimum. A NaN container leaves the minimum, because fmax and
  // fmin ignore a NaN operand.
  double side = std::fmax(minimum, container - margin);
  side = std::fmin(side, maximum);
  if (!std::isnan(container)) side = std::fmin(side, container);
  return side;
}

layout::LayoutTraits expanding() {
  layout::LayoutTraits traits;
  traits.expand_width = 1;
  traits.expand_height = 1;
  return traits;
}

}  // namespace

layout::Size CardOverlayLayout::measure(layout::LayoutCx&, std::span<const NodeId>,
                                        layout::Proposal p) const {
  return proposed(p);
}

layout::Rect CardOverlayLayout::card_frame(double width, double height) const {
  // With large_ false, bounds of 1000 by 700 give a card of 640 by 620 at (180, 40). Flooring
  // keeps the origin on whole units, so an odd remainder goes to the right and the bottom.
  const double w = card_side(width, 40, 320, large_ ? 1040 : 640);
  const double h = card_side(height, 80, 300, large_ ? 880 : 620);
  return {std::floor((width - w) / 2), std::floor((height - h) / 2), w, h};
}

void CardOverlayLayout::place(layout::LayoutCx& cx, std::span<const NodeId> children,
                              layout::Rect b) const {
  if (children.empty()) return;
  cx.place_child(children[0], {0, 0, b.width, b.height});
  if (children.size() > 1) cx.place_child(children[1], card_frame(b.width, b.height));
}

layout::Size FillLayout::measure(layout::LayoutCx&, std::span<const NodeId>,
                                 layout::Proposal p) const {
  return proposed(p);
}

void FillLayout::place(layout::LayoutCx& cx, std::span<const NodeId> children,
                       layout::Rect b) const {
  for (NodeId child : children) cx.place_child(child, {0, 0, b.width, b.height});
}

NodeId CardOverlayPiece::build(BuildCtx ctx) && {
  const NodeId root =
      build_native_node_with_layout(ctx, "orv.container", AnyValue::of(ContainerProps{}),
                                    std::make_shared<CardOverlayLayout>(large), expanding(), true);
  ContainerProps dimmed;
  dimmed.paint = orv_spec::Paint(orv_spec::Rgba{0, 0, 0, 0.32});
  dimmed.surface_kind = 2;
  const NodeId backdrop = build_native_node_with_layout(
      {root}, "orv.container", AnyValue::of(dimmed), std::make_shared<FillLayout>(), expanding());
  // Taken before on_dismiss is moved into the handler, because the card's own gesture further down
  // depends on it too. Without a callback neither node gets a tap gesture.
  const bool dismissable = static_cast<bool>(on_dismiss);
  if (dismissable) {
    orv_core::shell::tree_add_tap_gesture(backdrop, orv_core::tree::GestureKind::Tap);
    bind_node_handler(backdrop, [dismiss = std::move(on_dismiss)](const NativeEvent& event) {
      if (event.kind == event_kind::tap) dismiss();
    });
  }
  ContainerProps card;
  card.corner_radius = 12;
  card.surface_kind = 1;
  card.clip = 1;
  const NodeId card_node = build_native_node_with_layout(
      {root}, "orv.container", AnyValue::of(card), std::make_shared<FillLayout>(), expanding(), true);
  // The card's surface takes no pointer input of its own, so a tap on the
  // card between its controls would land on the backdrop below and dismiss
  // it: the card takes taps itself and does nothing with them.
  if (dismissable) orv_core::shell::tree_add_tap_gesture(card_node, orv_core::tree::GestureKind::Tap);
  std::move(content).build({card_node});
  return root;
}

}  // namespace orv_pieces::containers
