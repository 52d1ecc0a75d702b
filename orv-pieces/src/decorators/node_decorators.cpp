/*
 * Adds accessibility data, element ids, gestures, menus and link handling to the node of an
 * enclosed piece. The decorators build that piece first, because they need its node, and then
 * change the node through the shell. Apart from the context menu, which adds a wrapper node, they
 * create no node of their own and return the one the piece built. Accessibility values that can
 * change are merged once during the build and then followed by effects; menu state is tied to the
 * scope of the build.
 */
#include "orv/pieces/decorators/node_decorators.hpp"

#include <memory>
#include <utility>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/nav/open_link.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/scoped_build.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::decorators {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
using orv_spec::NodeProps;

namespace {

void merge(NodeId target, NodeProps patch) {
  // The callback moves the patch out, so it can deliver the full patch only once.
  shell::tree_merge_props_with(target, [&] { return std::move(patch); });
  shell::after_backend_call();
}

// The patches that change one text or one state and leave the rest.
template <std::optional<orv_spec::TextValue> NodeProps::*Text>
NodeProps text_patch(std::string text) {
  NodeProps p;
  p.*Text = std::move(text);
  return p;
}
// The field is a template argument, so each instance is a plain function without captures that a
// binding can store as its setter.
template <std::uint8_t NodeProps::*State>
NodeProps state_patch(std::uint8_t flag) {
  NodeProps p;
  p.*State = flag;
  return p;
}

// Builds the enclosed piece in place and binds `handler` to its node after
// enabling `kind` on it.
NodeId build_with_handler(AnyPiece inner, BuildCtx ctx, tree::GestureKind kind, HandlerFn handler) {
  const NodeId node = std::move(inner).build(ctx);
  shell::tree_add_tap_gesture(node, kind);
  bind_node_handler(node, std::move(handler));
  return node;
}

}  // namespace

// Puts the current value of each given source into one patch, so the node needs a single merge at
// build time. Computed sources also come back as bindings that hold the value just read and the
// setter for their field; constant ones are finished with the patch. A source that was not given
// leaves its field unset.
SplitAccessibility split_accessibility_spec(AccessibilitySpec spec) {
  SplitAccessibility out{std::move(spec.base), {}, {}};
  auto flag = [&](std::optional<FlagSource>& source, std::uint8_t& field, FlagSetter setter) {
    if (!source) return;
    // Untracked, because the effect made from the binding does the following, not the scope that
    // runs this build.
    field = source->get_untracked();
    if (source->is_computed()) out.flags.push_back({std::move(*source), field, setter});
  };
  flag(spec.first_state, out.patch.tri_state_a, state_patch<&NodeProps::tri_state_a>);
  flag(spec.second_state, out.patch.tri_state_b, state_patch<&NodeProps::tri_state_b>);
  auto text = [&](std::optional<TextSource>& source, std::optional<orv_spec::TextValue>& field,
                  TextSetter setter) {
    if (!source) return;
    // Read once and used twice: the patch and the binding must hold the same text, or the effect
    // would start from a value the node never had.
    std::string now = source->get_untracked();
    field = now;
    if (source->is_computed()) out.texts.emplace_back(std::move(*source), std::move(now), setter);
  };
  text(spec.label, out.patch.label, text_patch<&NodeProps::label>);
  text(spec.value, out.patch.value, text_patch<&NodeProps::value>);
  text(spec.hint, out.patch.hint, text_patch<&NodeProps::hint>);
  return out;
}

NodeId AccessibilityDecorator::build(BuildCtx ctx) && {
  const NodeId node = std::move(inner).build(ctx);
  // The accessibility data may belong on another node than the one just built, so the merges go to
  // the target while the built node is what the caller gets.
  const NodeId target = shell::tree_identity_target(node);
  SplitAccessibility split = split_accessibility_spec(std::move(spec));
  merge(target, std::move(split.patch));
  for (FlagBinding& binding : split.flags) {
    bind_effect<std::uint8_t>(
        [source = std::move(binding.source)] { return source.get(); },
        [target, setter = binding.setter](std::uint8_t flag) { merge(target, setter(flag)); },
        binding.current);
  }
  // Each effect starts from the value that went into the merge: one read
  // again here would miss a change made while the merge let the shell
  // catch up, and the node would keep the value it was built with.
  for (TextBinding& binding : split.texts) {
    bind_effect<std::string>(
        [source = std::move(binding.source)] { return source.get(); },
        [target, setter = binding.setter](const std::string& text) { merge(target, setter(text)); },
        std::move(binding.current));
  }
  return node;
}

NodeId ElementIdDecorator::build(BuildCtx ctx) && {
  const NodeId node = std::move(inner).build(ctx);
  shell::tree_set_element_id_text(node, id);
  shell::after_backend_call();
  shell::tree_mark_tweaked(node);
  return node;
}

NodeId GestureDecorator::build(BuildCtx ctx) && {
  const NodeId node = std::move(inner).build(ctx);
  if (value.kind == tree::GestureKind::Drag) {
    // A drag requested through on_gesture carries no axis and gets 2 here; on_drag passes its own.
    shell::tree_enable_drag(node, value.drag_axis.value_or(2));
    shell::after_backend_call();
  } else {
    shell::tree_add_tap_gesture(node, value.kind);
  }
  bind_node_handler(node, std::move(value.handler));
  return node;
}

NodeId PressStateDecorator::build(BuildCtx ctx) && {
  return build_with_handler(std::move(inner), ctx, value.kind,
                            [pressed = value.pressed](const NativeEvent& event) {
                              // The handler receives other kinds of event too, and a press event
                              // whose payload is not a PressEvent is ignored as well.
                              if (event.kind != event_kind::press) return;
                              if (const auto* press = event.payload_as<tree::PressEvent>())
                                pressed.set_if_changed(press->pressed);
                            });
}

NodeId DismissOnTapDecorator::build(BuildCtx ctx) && {
  return build_with_handler(std::move(inner), ctx, tree::GestureKind::Tap,
                            [open_menu = open_menu](const NativeEvent& event) {
                              if (event.kind == event_kind::tap) open_menu.set(std::nullopt);
                            });
}

NodeId MenuItemTapDecorator::build(BuildCtx ctx) && {
  return build_with_handler(std::move(inner), ctx, tree::GestureKind::Tap,
                            [v = value](const NativeEvent& event) {
                              if (event.kind != event_kind::tap) return;
                              // Closed before the action runs, so that an action which opens a
                              // menu does not have it closed again straight after.
                              v.open_menu.set(std::nullopt);
                              orv_core::menu::dispatch_menu_action(v.action);
                            });
}

NodeId LinkTapDecorator::build(BuildCtx ctx) && {
  return build_with_handler(std::move(inner), ctx, tree::GestureKind::Tap,
                            [v = std::move(value)](const NativeEvent& event) {
                              // A given callback replaces the default opening of the link; the two
                              // never both run.
                              if (event.kind != event_kind::tap) return;
                              if (v.on_link) v.on_link(v.link);
                              else nav::open_link(v.link);
                            });
}

// Makes the menu afresh for each request, in a scope of its own. At most one such scope is kept,
// and it ends with the next request or with the scope of this build, whichever comes first.
NodeId attach_context_menu(AnyPiece inner, MenuBuilder menu, BuildCtx ctx) {
  const NodeId node = std::move(inner).build(ctx);
  // The registration lives only as long as the build's scope: its clean-up
  // takes the menu builder out (a request after that gets no items and runs
  // nothing of the gone piece) and disposes the scope of the menu built
  // last, whose state otherwise lives until the next request.
  struct Registration {
    MenuBuilder menu;
    std::optional<orv_reactive::Scope> last_menu;
  };
  // Shared because the clean-up and the request callback both change it, and either may outlive
  // this call.
  auto registration = std::make_shared<Registration>(Registration{std::move(menu), std::nullopt});
  orv_reactive::Scope::current().on_cleanup([registration] {
    // Emptied before the old scope is disposed, so a request that arrives during the disposal
    // already finds no builder. The local keeps the builder alive until the clean-up ends.
    MenuBuilder released = std::exchange(registration->menu, {});
    if (std::optional<orv_reactive::Scope> scope = std::exchange(registration->last_menu, std::nullopt))
      scope->dispose();
  });
  shell::tree_set_context_menu_fn(node, [registration] {
    // Taking the scope out before disposing it means that code run by the disposal cannot reach it
    // and dispose it a second time.
    if (std::optional<orv_reactive::Scope> scope = std::exchange(registration->last_menu, std::nullopt))
      scope->dispose();
    if (!registration->menu) return tree::MenuItems{};
    // A copy for the call, in case the builder ends its own piece's scope.
    const MenuBuilder menu = registration->menu;
    const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
    tree::MenuItems items = with_scope_or_dispose(scope, [&] { return menu(); });
    // The builder may have ended the piece's scope while it ran. The clean-up has then already
    // passed and would never see this new scope, so it is disposed here instead of being stored.
    if (registration->menu) registration->last_menu = scope;
    else scope.dispose();
    return items;
  });
  shell::after_backend_call();
  return node;
}

NodeId ContextMenuDecorator::build(BuildCtx ctx) && {
  const NodeId wrapper = build_layout_node(ctx, orv_core::layout::wrapper_layout());
  const NodeId node = attach_context_menu(std::move(inner), std::move(menu), {wrapper});
  // Can only happen after the inner piece is built, since its node is the source of the role. The
  // wrapper is returned and stands in for that node in the parent's layout.
  shell::tree_copy_layout_role(wrapper, node);
  return node;
}

PieceWrapper accessibility(AccessibilitySpec spec) {
  return wrapper_of<AccessibilityDecorator>(std::move(spec));
}
PieceWrapper accessibility_role(orv_spec::AccessRole role, std::uint8_t level) {
  AccessibilitySpec spec;
  spec.base.role = role;
  // The level travels in role_detail, next to the role it qualifies.
  spec.base.role_detail = level;
  return accessibility(std::move(spec));
}
PieceWrapper accessibility_label(TextSource label) {
  AccessibilitySpec spec;
  spec.label = std::move(label);
  return accessibility(std::move(spec));
}
PieceWrapper element_id(std::string id) { return wrapper_of<ElementIdDecorator>(std::move(id)); }
PieceWrapper on_tap(std::function<void()> action) {
  return on_gesture(
      [action = std::move(action)](const NativeEvent& event) {
        // Other events that reach the handler do not run the action.
        if (event.kind == event_kind::tap) action();
      },
      tree::GestureKind::Tap);
}
PieceWrapper on_gesture(HandlerFn handler, tree::GestureKind kind) {
  return wrapper_of<GestureDecorator>(GestureDecorator::Value{std::move(handler), kind, {}});
}
PieceWrapper on_drag(HandlerFn handler, std::uint8_t axis) {
  return wrapper_of<GestureDecorator>(
      GestureDecorator::Value{std::move(handler), tree::GestureKind::Drag, axis});
}
PieceWrapper press_state(orv_reactive::Signal<bool> pressed, tree::GestureKind kind) {
  return wrapper_of<PressStateDecorator>(PressStateDecorator::Value{pressed, kind});
}
PieceWrapper dismiss_on_tap(OpenMenuSignal open_menu) {
  return wrapper_of<DismissOnTapDecorator>(open_menu);
}
PieceWrapper menu_item_tap(OpenMenuSignal open_menu, std::uint64_t action) {
  return wrapper_of<MenuItemTapDecorator>(MenuItemTapDecorator::Value{open_menu, action});
}
PieceWrapper link_tap(std::string link, LinkCallback on_link) {
  return wrapper_of<LinkTapDecorator>(LinkTapDecorator::Value{std::move(link), std::move(on_link)});
}
PieceWrapper context_menu_fn(MenuBuilder menu) {
  return wrapper_of<ContextMenuDecorator>(std::move(menu));
}

}  // namespace orv_pieces::decorators
