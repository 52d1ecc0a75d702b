/*
 * Builds the divider and spacer leaves, expressing how each one takes up space through layout
 * traits, with a custom layout for the vertical divider alone.
 */
#include "orv/pieces/leaves/divider.hpp"

#include <memory>

#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/node_building.hpp"

namespace orv_pieces::leaves {

using orv_core::layout::LayoutTraits;
using orv_core::tree::AnyValue;
using orv_core::tree::DividerProps;

// Swaps the two proposed lengths before asking for the native size: a proposal 20 wide and 300
// high is passed on as 300 by 20. The answer is returned without swapping back.
orv_core::layout::Size VerticalDividerLayout::measure(orv_core::layout::LayoutCx& cx,
                                                      std::span<const NodeId>,
                                                      orv_core::layout::Proposal p) const {
  return cx.native_size({p.height, p.width});
}

NodeId DividerPiece::build(BuildCtx ctx) && {
  LayoutTraits traits;
  if (!vertical) {
    traits.expand_width = 1;
    return build_native_node(ctx, "orv.divider", AnyValue::of(DividerProps{0}), traits);
  }
  traits.fill_remaining_height = 1;
  return build_native_node_with_layout(ctx, "orv.divider", AnyValue::of(DividerProps{1}),
                                       std::make_shared<VerticalDividerLayout>(), traits);
}

NodeId SpacerPiece::build(BuildCtx ctx) && {
  LayoutTraits traits;
  traits.spacer = 1;
  // A spacer has no native control, only a layout node marked by its trait.
  return build_layout_node(ctx, orv_core::layout::first_child_layout(), traits);
}

}  // namespace orv_pieces::leaves
