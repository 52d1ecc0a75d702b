#pragma once
// The by-value builder that dresses a piece. Modifiers never touch the
// element tree: each records a wrapper (which turns the boxed piece into a
// decorator piece around it) or a hook (which runs once a node exists), and
// the decorated build later does all the tree work in one fixed order:
//   1. the wrappers, in push order (the first wraps the bare piece);
//   2. the outermost piece's build, decorators from the outside in; at the
//      bottom the piece's own build, then its inner hooks on its node, while
//      the decorators above are still inside their builds;
//   3. the link from the piece's own node to the outermost node;
//   4. the outer hooks, on the outermost node.
// A builder is itself a piece, so it can be boxed, be a container's child
// or be the piece of another builder. One dropped unbuilt runs nothing and
// releases all it captured.

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/pieces/decorators/decorator.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/decorators/node_decorators.hpp"
#include "orv/pieces/decorators/surface_decorators.hpp"
#include "orv/pieces/element_id_hooks.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/rc.hpp"

namespace orv_pieces {

using NodeHook = std::move_only_function<void(NodeId node) &&>;

// Through which the piece's own build reports its node to the decorated
// build that boxed it: empty until the innermost build has run.
struct DecorationCell : orv_reactive::RcObject {
  std::optional<NodeId> node;
};

// Releases and runs the hooks in push order, each freed right after its call;
// a hook that faults leaves the later ones to be released unrun.
void run_node_hooks(std::vector<NodeHook>& hooks, NodeId node);
// Records that `outer` is what decorates `inner` (nothing when equal).
void link_decorated(NodeId inner, NodeId outer);

// The builder's piece as the decorated build boxes it: the piece, its inner
// hooks and the cell. Its build is the piece's own build followed by the
// inner hooks; then the node goes into the cell.
template <Piece P>
struct InnerPiece {
  P piece;
  std::vector<NodeHook> inner_hooks;
  orv_reactive::Rc<DecorationCell> cell;

  NodeId build(BuildCtx ctx) && {
    const NodeId node = std::move(piece).build(ctx);
    run_node_hooks(inner_hooks, node);
    std::exchange(cell, {})->node = node;
    return node;
  }
};

template <Piece P>
class PieceBuilder;

template <class T>
inline constexpr bool is_piece_builder = false;
template <class P>
inline constexpr bool is_piece_builder<PieceBuilder<P>> = true;

template <Piece P>
class PieceBuilder {
 public:
  explicit PieceBuilder(P piece) : piece_(std::move(piece)) {}
  // A builder moved from holds no piece, like one already built, so building
  // it again faults instead of building a hollow piece.
  PieceBuilder(PieceBuilder&& other) noexcept
      : piece_(std::exchange(other.piece_, std::nullopt)),
        wrappers_(std::move(other.wrappers_)),
        inner_hooks_(std::move(other.inner_hooks_)),
        outer_hooks_(std::move(other.outer_hooks_)) {}
  PieceBuilder& operator=(PieceBuilder&& other) noexcept {
    if (this != &other) {
      piece_ = std::exchange(other.piece_, std::nullopt);
      wrappers_ = std::move(other.wrappers_);
      inner_hooks_ = std::move(other.inner_hooks_);
      outer_hooks_ = std::move(other.outer_hooks_);
    }
    return *this;
  }

  // Dropped unbuilt: the piece, then the wrappers, the inner hooks and the
  // outer hooks, each list in index order, all released without running.
  ~PieceBuilder() {
    piece_.reset();
    wrappers_.clear();
    inner_hooks_.clear();
    outer_hooks_.clear();
  }

  // ---- what modifiers push ----
  PieceBuilder wrap(PieceWrapper wrapper) && {
    wrappers_.push_back(std::move(wrapper));
    return std::move(*this);
  }
  PieceBuilder inner_hook(NodeHook hook) && {
    inner_hooks_.push_back(std::move(hook));
    return std::move(*this);
  }
  PieceBuilder outer_hook(NodeHook hook) && {
    outer_hooks_.push_back(std::move(hook));
    return std::move(*this);
  }

  // ---- element identifiers ----
  // On the piece's own node (or the node it redirects to), never on a
  // decoration.
  PieceBuilder id(ElementIdText id) && {
    return std::move(*this).inner_hook(set_element_id_hook(std::move(id)));
  }
  // Kept in step with reactive state by an effect of the build's scope.
  PieceBuilder reactive_id(ReactiveElementId id) && {
    return std::move(*this).inner_hook(reactive_element_id_hook(std::move(id)));
  }

  // ---- decorators (wrappers; the first pushed wraps the bare piece) ----
  PieceBuilder padding(decorators::InsetsSource insets) && {
    return std::move(*this).wrap(decorators::padding(std::move(insets)));
  }
  PieceBuilder padding(double all) && { return std::move(*this).wrap(decorators::padding(all)); }
  PieceBuilder expand(std::uint8_t axis) && {
    return std::move(*this).wrap(decorators::expand(axis));
  }
  PieceBuilder size(decorators::Dimension width, decorators::Dimension height) && {
    return std::move(*this).wrap(decorators::size(std::move(width), std::move(height)));
  }
  PieceBuilder align(std::uint8_t alignment) && {
    return std::move(*this).wrap(decorators::align(alignment));
  }
  PieceBuilder overlay(AnyPiece overlay, std::uint8_t alignment) && {
    return std::move(*this).wrap(decorators::overlay(std::move(overlay), alignment));
  }
  PieceBuilder background(decorators::StyleSource style, bool clip) && {
    return std::move(*this).wrap(decorators::background(std::move(style), clip));
  }
  PieceBuilder corner_radius(double radius) && {
    return std::move(*this).wrap(decorators::corner_radius(radius));
  }
  // The plain background: a fixed corner radius, clipped, nothing else.
  PieceBuilder background(double corner_radius) && {
    return std::move(*this).corner_radius(corner_radius);
  }
  PieceBuilder fill(decorators::PaintSource paint) && {
    return std::move(*this).wrap(decorators::fill(std::move(paint)));
  }
  PieceBuilder opacity(sources::NumberSource opacity) && {
    return std::move(*this).wrap(decorators::opacity(std::move(opacity)));
  }
  PieceBuilder accessibility(decorators::AccessibilitySpec spec) && {
    return std::move(*this).wrap(decorators::accessibility(std::move(spec)));
  }
  PieceBuilder accessibility_label(sources::TextSource label) && {
    return std::move(*this).wrap(decorators::accessibility_label(std::move(label)));
  }
  PieceBuilder on_tap(std::function<void()> action) && {
    return std::move(*this).wrap(decorators::on_tap(std::move(action)));
  }
  PieceBuilder on_gesture(HandlerFn handler, orv_core::tree::GestureKind kind) && {
    return std::move(*this).wrap(decorators::on_gesture(std::move(handler), kind));
  }
  PieceBuilder on_drag(HandlerFn handler, std::uint8_t axis) && {
    return std::move(*this).wrap(decorators::on_drag(std::move(handler), axis));
  }
  PieceBuilder context_menu_fn(decorators::MenuBuilder menu) && {
    return std::move(*this).wrap(decorators::context_menu_fn(std::move(menu)));
  }

  // This builder, decorations and all, as the piece of a new builder: later
  // modifiers dress its outermost node.
  template <class Self = PieceBuilder>
  PieceBuilder<Self> nest() && {
    return PieceBuilder<Self>(std::move(*this));
  }

  std::size_t wrapper_count() const { return wrappers_.size(); }

  // The decorated build; answers the outermost node.
  NodeId build(BuildCtx ctx) && {
    if (!piece_) orv::panic("orv-pieces: an already built or moved-from PieceBuilder was built");
    // Taken apart first: a fault anywhere below releases, on its way out,
    // all that has not run yet (the wrappers, the piece with its inner
    // hooks, the outer hooks), not only when this builder's holder ends.
    auto cell = orv_reactive::make_rc<DecorationCell>();
    std::vector<NodeHook> outer_hooks = std::move(outer_hooks_);
    AnyPiece current = InnerPiece<P>{std::move(*piece_), std::move(inner_hooks_), cell};
    piece_.reset();
    std::vector<PieceWrapper> wrappers = std::move(wrappers_);
    for (PieceWrapper& slot : wrappers) {
      PieceWrapper wrapper = std::move(slot);
      current = std::move(wrapper)(std::move(current));
    }
    const bool wrapped = !wrappers.empty();
    std::vector<PieceWrapper>().swap(wrappers);
    const NodeId outer = std::move(current).build(ctx);
    // A wrapper that never built the piece leaves the cell empty: nothing
    // to link.
    if (wrapped && cell->node) link_decorated(*cell->node, outer);
    run_node_hooks(outer_hooks, outer);
    return outer;
  }

 private:
  std::optional<P> piece_;
  std::vector<PieceWrapper> wrappers_;
  std::vector<NodeHook> inner_hooks_;
  std::vector<NodeHook> outer_hooks_;
};

// Any piece as a builder, a builder as itself: chained modifiers fill one
// builder.
template <Piece P>
auto dress(P piece) {
  if constexpr (is_piece_builder<P>) return piece;
  else return PieceBuilder<P>(std::move(piece));
}

}  // namespace orv_pieces
