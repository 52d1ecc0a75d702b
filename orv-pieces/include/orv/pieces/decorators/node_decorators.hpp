#pragma once
// The decorators that change the enclosed piece's own node instead of
// wrapping it: accessibility properties, an element identifier, gestures
// with their handlers, presses and taps, and a context menu (the one among
// them that adds an "orv.layout" node around the piece). Each answers the
// enclosed piece's node, so hooks and links still see the piece itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/core/tree/node_ops_types.hpp"
#include "orv/pieces/decorators/decorator.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/spec/node_props.hpp"

namespace orv_pieces::decorators {

using sources::FlagSource;
using sources::TextSource;

// What an accessibility decorator applies to the node that stands in for
// the enclosed one: a fixed part (role, level, flags) and sources for the
// two states and the three texts.
struct AccessibilitySpec {
  std::optional<FlagSource> first_state;
  std::optional<FlagSource> second_state;
  orv_spec::NodeProps base;
  std::optional<TextSource> label;
  std::optional<TextSource> value;
  std::optional<TextSource> hint;
};

// A patch that changes one thing of the node's properties.
using TextSetter = orv_spec::NodeProps (*)(std::string text);
using FlagSetter = orv_spec::NodeProps (*)(std::uint8_t flag);
struct TextBinding {
  TextSource source;
  std::string current;
  TextSetter setter;
};
struct FlagBinding {
  FlagSource source;
  std::uint8_t current = 0;
  FlagSetter setter;
};
struct SplitAccessibility {
  orv_spec::NodeProps patch;
  std::vector<TextBinding> texts;
  std::vector<FlagBinding> flags;
};
// The patch with every source's current value (read untracked) and a
// binding for each computed source, holding the value the patch carries.
SplitAccessibility split_accessibility_spec(AccessibilitySpec spec);

struct AccessibilityDecorator {
  AnyPiece inner;
  AccessibilitySpec spec;
  NodeId build(BuildCtx ctx) &&;
};

struct ElementIdDecorator {
  AnyPiece inner;
  std::string id;
  NodeId build(BuildCtx ctx) &&;
};

// Enables a gesture on the enclosed node and runs the handler for its
// events under the build's scope. A drag axis of 2 leaves the axis free.
struct GestureDecorator {
  AnyPiece inner;
  struct Value {
    HandlerFn handler;
    orv_core::tree::GestureKind kind = orv_core::tree::GestureKind::Tap;
    std::optional<std::uint8_t> drag_axis;  // only for Drag
  } value;
  NodeId build(BuildCtx ctx) &&;
};

// Writes the press event's down flag, unless equal.
struct PressStateDecorator {
  AnyPiece inner;
  struct Value {
    orv_reactive::Signal<bool> pressed;
    orv_core::tree::GestureKind kind = orv_core::tree::GestureKind::Press;
  } value;
  NodeId build(BuildCtx ctx) &&;
};

using OpenMenuSignal = orv_reactive::Signal<std::optional<std::string>>;

// A tap closes the open menu.
struct DismissOnTapDecorator {
  AnyPiece inner;
  OpenMenuSignal open_menu;
  NodeId build(BuildCtx ctx) &&;
};

// A tap closes the open menu, then runs the item's menu action.
struct MenuItemTapDecorator {
  AnyPiece inner;
  struct Value {
    OpenMenuSignal open_menu;
    std::uint64_t action = 0;
  } value;
  NodeId build(BuildCtx ctx) &&;
};

using LinkCallback = std::function<void(const std::string& link)>;

// A tap follows the link: through the callback when there is one, else
// through the application's link opener ("#route" inside the application,
// allowed URLs through the system).
struct LinkTapDecorator {
  AnyPiece inner;
  struct Value {
    std::string link;
    LinkCallback on_link;
  } value;
  NodeId build(BuildCtx ctx) &&;
};

// The tree asks a node's menu for its items without a position.
using MenuBuilder = std::function<orv_core::tree::MenuItems()>;

// Wraps the piece in a layout node that takes the piece's layout role and
// registers a context menu for the piece's node. Each menu is built under a
// scope of its own, disposed when the next menu is built or when the
// build's scope goes; from then on the node's menu has no items.
struct ContextMenuDecorator {
  AnyPiece inner;
  MenuBuilder menu;
  NodeId build(BuildCtx ctx) &&;
};

// Builds `inner` under ctx.parent and registers `menu` for its node.
NodeId attach_context_menu(AnyPiece inner, MenuBuilder menu, BuildCtx ctx);

PieceWrapper accessibility(AccessibilitySpec spec);
PieceWrapper accessibility_role(orv_spec::AccessRole role, std::uint8_t level = 0);
PieceWrapper accessibility_label(TextSource label);
PieceWrapper element_id(std::string id);
// Runs `action` for taps only.
PieceWrapper on_tap(std::function<void()> action);
PieceWrapper on_gesture(HandlerFn handler, orv_core::tree::GestureKind kind);
PieceWrapper on_drag(HandlerFn handler, std::uint8_t axis);
PieceWrapper press_state(orv_reactive::Signal<bool> pressed,
                         orv_core::tree::GestureKind kind = orv_core::tree::GestureKind::Press);
PieceWrapper dismiss_on_tap(OpenMenuSignal open_menu);
PieceWrapper menu_item_tap(OpenMenuSignal open_menu, std::uint64_t action);
PieceWrapper link_tap(std::string link, LinkCallback on_link = {});
PieceWrapper context_menu_fn(MenuBuilder menu);

}  // namespace orv_pieces::decorators
