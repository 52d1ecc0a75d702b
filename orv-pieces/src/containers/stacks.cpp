/*
 * Builds vertical stacks, rows and overlays as container nodes with a chosen layout. The pieces
 * pick a layout and hand it with their items to build_container, which creates the node before
 * building the items inside it. A row has one further form, where the container sits inside a
 * scroll node.
 */
#include "orv/pieces/containers/stacks.hpp"

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/node_building.hpp"

namespace orv_pieces::containers {
namespace {

namespace layout = orv_core::layout;
using orv_core::tree::AnyValue;

NodeId build_container(BuildCtx ctx, layout::SharedLayout with, Children items) {
  const NodeId node = build_native_node_with_layout(
      ctx, "orv.container", AnyValue::of(orv_core::tree::ContainerProps{}), std::move(with));
  build_positions(std::move(items), {node});
  return node;
}

layout::SharedLayout stack_of(double spacing, std::uint8_t alignment, bool horizontal) {
  return layout::stack_layout(
      {spacing, static_cast<layout::StackAlignment>(alignment), horizontal});
}

}  // namespace

void build_positions(Children items, BuildCtx ctx) {
  for (AnyPiece& item : items) {
    if (item.has_piece()) {
      std::move(item).build(ctx);
    } else {
      // An item without a piece still gets a node, so the items after it keep their positions
      // among the children.
      build_layout_node(ctx, layout::first_child_layout());
    }
  }
}

NodeId StackPiece::build(BuildCtx ctx) && {
  return build_container(ctx, stack_of(spacing, alignment, false), std::move(items));
}

NodeId RowPiece::build(BuildCtx ctx) && {
  if (overflow == 1 || overflow == 2) {
    return build_container(
        ctx, layout::flow_layout({spacing, line_spacing, alignment, overflow == 2}),
        std::move(items));
  }
  // Values 1 and 2 have returned above and 0 is the plain row, so any other value ends up in the
  // scrolling form.
  if (overflow == 0)
    return build_container(ctx, stack_of(spacing, alignment, true), std::move(items));
  orv_core::tree::ScrollProps props;
  props.axis = 1;
  props.option_b = 2;
  layout::LayoutTraits traits;
  traits.expand_width = 1;
  const NodeId scroll =
      build_native_node_with_layout(ctx, "orv.scroll", AnyValue::of(props),
                                    layout::scroll_layout({}, true), traits, true);
  build_container({scroll}, stack_of(spacing, alignment, true), std::move(items));
  // The outer node is returned, so whatever wraps this row acts on the scroll node and not on the
  // container inside it.
  return scroll;
}

NodeId OverlayPiece::build(BuildCtx ctx) && {
  return build_container(ctx, layout::overlay_layout(false, alignment), std::move(items));
}

}  // namespace orv_pieces::containers
