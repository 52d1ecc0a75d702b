/*
 * Draws opacity, fills and styled backgrounds by building the piece inside a container node. Fill
 * and background send their current look with the new node, and an effect sends later values only
 * if the source is computed. A background may also depend on its size, so its size hook and its
 * style effect share one set of cells with the latest style and size.
 */
#include "orv/pieces/decorators/surface_decorators.hpp"

#include <cmath>
#include <memory>
#include <utility>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::decorators {

namespace layout = orv_core::layout;
namespace shell = orv_core::shell;
namespace tree = orv_core::tree;

namespace {

// Sizes are compared with the last one recorded, not the last one seen, so small steps add up:
// from 100, a width of 100.2 is ignored, but 100.4 after it counts as a move.
constexpr double kSizeSlack = 0.25;

NodeId build_container(BuildCtx ctx, ContainerProps props) {
  return build_native_node_with_layout(ctx, "orv.container", tree::AnyValue::of(std::move(props)),
                                       layout::wrapper_layout());
}

void send_style(NodeId node, ContainerProps props) {
  shell::tree_update_props(node, tree::AnyValue::of(tree::ContainerUpdate{
                                     tree::ContainerUpdate::Style{std::move(props)}}));
}

}  // namespace

ContainerProps container_style_for(const ContainerStyle& style, double width, double height,
                                   bool clip) {
  return ContainerStyle::to_props(style, width, height, clip ? 1 : 0);
}

orv_core::layout::SizeHook background_size_hook(std::shared_ptr<BackgroundCells> cells) {
  return std::make_shared<const std::function<std::optional<tree::AnyValue>(double, double)>>(
      [cells = std::move(cells)](double width, double height) -> std::optional<tree::AnyValue> {
        // A NaN difference is within nothing, so it counts as a move.
        if (std::fabs(width - cells->width) <= kSizeSlack &&
            std::fabs(height - cells->height) <= kSizeSlack)
          return std::nullopt;
        // Recorded before the radius is checked, so that a later change to a relative radius finds
        // the present size in the cells.
        cells->width = width;
        cells->height = height;
        // Other radii do not depend on the size, so a resize has nothing to send for them.
        if (cells->style.radius.kind != tree::ContainerRadius::Kind::Relative) return std::nullopt;
        return tree::AnyValue::of(tree::ContainerUpdate{
            tree::ContainerUpdate::Style{container_style_for(cells->style, width, height, cells->clip)}});
      });
}

NodeId OpacityDecorator::build(BuildCtx ctx) && {
  const NodeId node = build_container(ctx, ContainerProps{});
  std::move(inner).build({node});
  // The container was built with default props and the effect gets no starting value, so the first
  // opacity is sent from here too.
  bind_effect<double>(
      [source = std::move(opacity)] { return source.get(); },
      [node](double value) {
        shell::backend_call([&](tree::NodeOps& t) { t.set_opacity(node, value); });
      },
      std::nullopt);
  return node;
}

NodeId FillDecorator::build(BuildCtx ctx) && {
  std::optional<orv_spec::Paint> now = paint.get_untracked();
  ContainerProps props;
  // A copy, because the same value is needed again below as the effect's starting point.
  props.paint = now;
  const NodeId node = build_container(ctx, std::move(props));
  std::move(inner).build({node});
  if (paint.is_computed()) {
    bind_effect<std::optional<orv_spec::Paint>>(
        [source = std::move(paint)] { return source.get(); },
        [node](const std::optional<orv_spec::Paint>& value) {
          // A source can also yield no paint, and the old fill then has to be cleared rather than
          // left in place.
          tree::ContainerUpdate update{tree::ContainerUpdate::Clear{}};
          if (value) update.change = tree::ContainerUpdate::Background{*value};
          shell::node_update_props(node, tree::AnyValue::of(std::move(update)));
        },
        std::move(now));
  }
  return node;
}

NodeId BackgroundDecorator::build(BuildCtx ctx) && {
  auto cells = std::make_shared<BackgroundCells>();
  cells->style = value.style.get_untracked();
  cells->clip = value.clip;
  // The size is not known yet, so the style goes out for 0 by 0. For a relative radius the size
  // hook sends it again once layout gives real numbers.
  const NodeId node = build_container(ctx, container_style_for(cells->style, 0, 0, value.clip));
  std::move(inner).build({node});
  const bool relative = cells->style.radius.kind == tree::ContainerRadius::Kind::Relative;
  // A constant style with a radius that ignores the size can never change, so it needs neither
  // hook nor effect. A computed style gets the hook even if its radius is fixed now, since a later
  // style may have a relative one.
  if (!value.style.is_computed() && !relative) return node;

  layout::layout_attach_node_state(node, background_size_hook(cells));
  // Ties the attached hook to the scope of this build, so it does not stay behind when the piece
  // goes.
  orv_reactive::Scope::current().on_cleanup([node] { layout::layout_detach_node_state(node); });
  if (value.style.is_computed()) {
    bind_effect<ContainerStyle>(
        [source = std::move(value.style)] { return source.get(); },
        [node, cells](const ContainerStyle& style) {
          cells->style = style;
          // Uses the recorded size, because a change of style alone does not make the size hook
          // send anything.
          send_style(node, container_style_for(style, cells->width, cells->height, cells->clip));
          shell::after_backend_call();
        },
        cells->style);
  }
  return node;
}

PieceWrapper opacity(sources::NumberSource opacity) {
  return wrapper_of<OpacityDecorator>(std::move(opacity));
}
// Where this is compiled together with its neighbours, g++ 12 inlines the
// move of the fill source far enough to take a variant alternative it never
// reads for uninitialised (as in the context menu's panel).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
PieceWrapper fill(PaintSource paint) { return wrapper_of<FillDecorator>(std::move(paint)); }
#pragma GCC diagnostic pop
PieceWrapper background(StyleSource style, bool clip) {
  return wrapper_of<BackgroundDecorator>(BackgroundDecorator::Value{std::move(style), clip});
}
PieceWrapper corner_radius(double radius) {
  ContainerStyle style;
  style.radius = tree::ContainerRadius::fixed(radius);
  // The radius comes with clipping switched on, in an otherwise default style.
  return background(StyleSource(std::move(style)), true);
}

}  // namespace orv_pieces::decorators
