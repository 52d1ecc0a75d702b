#pragma once
// The decorators that put an "orv.layout" (or, for the overlay, an
// "orv.container") node of their own around the piece they enclose and
// give it a layout behaviour: padding, expand, size, align and overlay.
// Fixed values are laid out as given; a computed padding or size gets one
// binding effect that rewrites the node's layout and marks it for layout
// when the value changes.

#include <cstdint>
#include <optional>

#include "orv/core/backend/backend_values.hpp"
#include "orv/pieces/decorators/decorator.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_pieces::decorators {

using EdgeInsets = orv_core::EdgeInsets;
using InsetsSource = sources::Source<EdgeInsets>;
// An axis left free, a fixed length or a computed one.
using Dimension = std::optional<sources::NumberSource>;

// Cells of a 3 x 3 grid, rows first.
namespace alignment {
inline constexpr std::uint8_t TopLeading = 0, Top = 1, TopTrailing = 2, Leading = 3, Center = 4,
                              Trailing = 5, BottomLeading = 6, Bottom = 7, BottomTrailing = 8;
}

struct PaddingDecorator {
  AnyPiece inner;
  InsetsSource insets;
  NodeId build(BuildCtx ctx) &&;
};

struct ExpandDecorator {
  AnyPiece inner;
  struct Value {
    double weight = 1.0;
    bool horizontal = true;
    bool vertical = true;
  } value;
  NodeId build(BuildCtx ctx) &&;
};

struct SizeDecorator {
  AnyPiece inner;
  struct Value {
    Dimension width;
    Dimension height;
  } value;
  NodeId build(BuildCtx ctx) &&;
};

struct AlignDecorator {
  AnyPiece inner;
  std::uint8_t alignment = alignment::Center;
  NodeId build(BuildCtx ctx) &&;
};

// Lays `overlay` over the enclosed piece, which keeps its own size.
struct OverlayDecorator {
  AnyPiece inner;
  struct Value {
    AnyPiece overlay;
    std::uint8_t alignment = alignment::Center;
  } value;
  NodeId build(BuildCtx ctx) &&;
};

// A given length that is not finite or not above 0 is laid out as 0.
double sanitized_length(double length);

// The wrappers the builder's modifiers push.
PieceWrapper padding(InsetsSource insets);
PieceWrapper padding(double all);
// Axis 0 grows horizontally, 1 vertically, anything else both; weight 1.
PieceWrapper expand(std::uint8_t axis);
PieceWrapper size(Dimension width, Dimension height);
PieceWrapper align(std::uint8_t alignment);
PieceWrapper overlay(AnyPiece overlay, std::uint8_t alignment);

}  // namespace orv_pieces::decorators
