/*
 * Wraps a piece in a layout node that pads, expands, sizes, aligns or overlays it. Each build
 * creates its own node first and then builds the inner piece inside it. Padding and size with
 * constant values get a fixed layout; with computed values they go through build_following, where
 * an effect replaces the layout in a slot shared with the node. The functions at the end only pack
 * arguments into wrappers.
 */
#include "orv/pieces/decorators/layout_decorators.hpp"

#include <cmath>
#include <memory>
#include <utility>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/node_building.hpp"
#include "swappable_layout.hpp"

namespace orv_pieces::decorators {

namespace layout = orv_core::layout;
namespace shell = orv_core::shell;

namespace {

using Length = std::optional<double>;
struct Lengths {
  Length width;
  Length height;
  friend bool operator==(const Lengths&, const Lengths&) = default;
};

// Tracked reads are for the effect, which must rerun when the dimension changes; the read during
// the build is untracked so the surrounding scope does not come to depend on it. An absent
// dimension stays absent instead of becoming 0.
Length resolve(const Dimension& dimension, bool tracked) {
  if (!dimension) return std::nullopt;
  return sanitized_length(tracked ? dimension->get() : dimension->get_untracked());
}

// A layout node whose behaviour `make(value)` follows a computed value.
template <class T, class Make>
NodeId build_following(BuildCtx ctx, AnyPiece inner, T initial, std::function<T()> compute,
                       Make make, bool layout_boundary) {
  // The layout and the effect below share this slot, so the node keeps one layout object while its
  // behaviour changes.
  auto slot = std::make_shared<SharedLayout>(make(initial));
  const NodeId node =
      build_layout_node(ctx, std::make_shared<SwappableLayout>(slot), {}, layout_boundary);
  std::move(inner).build({node});
  bind_effect<T>(
      std::move(compute),
      [slot, node, make](const T& value) {
        *slot = make(value);
        // Must follow the write to the slot, so that the layout pass it asks for finds the new
        // behaviour.
        shell::tree_invalidate_layout(node);
      },
      std::move(initial));
  return node;
}

}  // namespace

double sanitized_length(double length) {
  // NaN, infinities and negative lengths all become 0: -5 gives 0, while 24 stays 24.
  return std::isfinite(length) && length > 0 ? length : 0.0;
}

NodeId PaddingDecorator::build(BuildCtx ctx) && {
  const EdgeInsets now = insets.get_untracked();
  if (!insets.is_computed()) {
    const NodeId node = build_layout_node(ctx, layout::padding_layout(now));
    std::move(inner).build({node});
    return node;
  }
  return build_following<EdgeInsets>(
      ctx, std::move(inner), now, [source = insets] { return source.get(); },
      [](const EdgeInsets& value) { return layout::padding_layout(value); }, false);
}

NodeId ExpandDecorator::build(BuildCtx ctx) && {
  layout::LayoutTraits traits;
  traits.weight = value.weight;
  traits.expand_width = value.horizontal ? 1 : 0;
  traits.expand_height = value.vertical ? 1 : 0;
  const NodeId node =
      build_layout_node(ctx, layout::expand_layout(value.horizontal, value.vertical), traits);
  std::move(inner).build({node});
  return node;
}

NodeId SizeDecorator::build(BuildCtx ctx) && {
  // One computed dimension is enough to need the effect, which then resolves both again on each
  // run.
  const bool computed = (value.width && value.width->is_computed()) ||
                        (value.height && value.height->is_computed());
  const Lengths now{resolve(value.width, false), resolve(value.height, false)};
  auto make = [](const Lengths& l) { return layout::fixed_size_layout(l.width, l.height); };
  if (!computed) {
    // A size fixed on both axes shields the layout above it from what
    // happens inside.
    const NodeId node =
        build_layout_node(ctx, make(now), {}, now.width.has_value() && now.height.has_value());
    std::move(inner).build({node});
    return node;
  }
  return build_following<Lengths>(
      ctx, std::move(inner), now,
      [v = std::move(value)] { return Lengths{resolve(v.width, true), resolve(v.height, true)}; },
      make, false);
}

NodeId AlignDecorator::build(BuildCtx ctx) && {
  const NodeId node = build_layout_node(ctx, layout::align_layout(alignment));
  std::move(inner).build({node});
  return node;
}

NodeId OverlayDecorator::build(BuildCtx ctx) && {
  const NodeId node = build_native_node_with_layout(
      ctx, "orv.container", orv_core::tree::AnyValue::of(orv_core::tree::ContainerProps{}),
      layout::overlay_layout(true, value.alignment));
  // Build order sets child order: the inner piece becomes the first child and the overlay the
  // second.
  std::move(inner).build({node});
  std::move(value.overlay).build({node});
  return node;
}

PieceWrapper padding(InsetsSource insets) {
  return wrapper_of<PaddingDecorator>(std::move(insets));
}
PieceWrapper padding(double all) { return padding(InsetsSource(EdgeInsets{all, all, all, all})); }

PieceWrapper expand(std::uint8_t axis) {
  // Axis 0 sets only the first flag, axis 1 only the second, and any other value sets both.
  return wrapper_of<ExpandDecorator>(ExpandDecorator::Value{1.0, axis != 1, axis != 0});
}

PieceWrapper size(Dimension width, Dimension height) {
  return wrapper_of<SizeDecorator>(SizeDecorator::Value{std::move(width), std::move(height)});
}

PieceWrapper align(std::uint8_t alignment) { return wrapper_of<AlignDecorator>(alignment); }

PieceWrapper overlay(AnyPiece overlay, std::uint8_t alignment) {
  return wrapper_of<OverlayDecorator>(OverlayDecorator::Value{std::move(overlay), alignment});
}

}  // namespace orv_pieces::decorators
