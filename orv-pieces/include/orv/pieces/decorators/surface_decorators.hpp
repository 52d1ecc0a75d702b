#pragma once
// The decorators that put the enclosed piece inside an "orv.container" node
// and give that container a look: an opacity, a background paint, or a whole
// background (rounded corners, border, shadow, paint, clipping). A computed
// look is kept in step by a binding effect; a corner radius relative to the
// container's size follows its layout through a size hook.

#include <cstdint>
#include <optional>

#include "orv/core/layout/size_hooks.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/decorators/decorator.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/spec/paint/paint.hpp"

namespace orv_pieces::decorators {

using orv_core::tree::ContainerProps;
using orv_core::tree::ContainerStyle;
using sources::PaintSource;
using StyleSource = sources::Source<ContainerStyle>;

struct OpacityDecorator {
  AnyPiece inner;
  sources::NumberSource opacity;
  NodeId build(BuildCtx ctx) &&;
};

struct FillDecorator {
  AnyPiece inner;
  PaintSource paint;
  NodeId build(BuildCtx ctx) &&;
};

struct BackgroundDecorator {
  AnyPiece inner;
  struct Value {
    StyleSource style;
    bool clip = false;
  } value;
  NodeId build(BuildCtx ctx) &&;
};

// The container's props for `style` at a laid-out size.
ContainerProps container_style_for(const ContainerStyle& style, double width, double height,
                                   bool clip);

// Shared by a background node's size hook and its effect.
struct BackgroundCells {
  double width = 0;  // the size the hook last acted on
  double height = 0;
  ContainerStyle style;
  bool clip = false;
};

// Called by the layout pass with the node's laid-out size: a whole-style
// update when the size moved by more than a quarter unit on either axis
// and the corner radius depends on it, else nothing.
orv_core::layout::SizeHook background_size_hook(std::shared_ptr<BackgroundCells> cells);

PieceWrapper opacity(sources::NumberSource opacity);
PieceWrapper fill(PaintSource paint);
PieceWrapper background(StyleSource style, bool clip);
// A fixed radius with every other field at its default, clipped.
PieceWrapper corner_radius(double radius);

}  // namespace orv_pieces::decorators
