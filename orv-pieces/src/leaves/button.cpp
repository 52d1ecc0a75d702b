// The native button's build with its bindings and click handler, and the
// composed form around it.

#include "orv/pieces/leaves/button.hpp"

#include <tuple>
#include <utility>

#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/sources/bind_text_source.hpp"

namespace orv_pieces::leaves {
namespace {

namespace shell = orv_core::shell;
using orv_core::layout::LayoutCx;
using orv_core::layout::Proposal;
using orv_core::layout::Rect;
using orv_core::layout::Size;
using orv_core::tree::AnyValue;
using orv_core::tree::ButtonProps;
using orv_core::tree::ButtonUpdate;

// Callers pass relayout as true for new title, icon and tint content, and as false for flag and
// style changes.
void send_button_update(NodeId node, ButtonUpdate update, bool relayout) {
  shell::node_update_props(node, AnyValue::of(std::move(update)), relayout);
}

// Reads an optional source once without subscribing; an absent source stays absent, so the
// property is left unset.
template <class T>
std::optional<T> untracked(const std::optional<Source<T>>& source) {
  if (!source) return std::nullopt;
  return source->get_untracked();
}

// A flag given as a function keeps its node property in step. Its first
// run sends the flag even when it still reads as built, so the control's
// state is set explicitly once the node exists.
void bind_flag(const FlagSource& source, NodeId node, ButtonUpdate (*make)(std::uint8_t)) {
  if (!source.is_computed()) return;
  bind_effect<std::uint8_t>([source] { return source.get(); },
                            [node, make](std::uint8_t v) { send_button_update(node, make(v), false); },
                            std::nullopt);
}

// The content sizes the composed button; the native button covers it.
class ButtonOverlayLayout final : public orv_core::layout::NodeLayout {
 public:
  // The first child alone decides the size, so the content must be added to the container before
  // the native button. With no children the size is the default one.
  Size measure(LayoutCx& cx, std::span<const NodeId> children, Proposal p) const override {
    if (children.empty()) return {};
    return cx.measure_child(children.front(), p);
  }
  // Each child gets the full bounds from the container's own origin, so b's x and y are
  // deliberately not passed on.
  void place(LayoutCx& cx, std::span<const NodeId> children, Rect b) const override {
    for (NodeId child : children) cx.place_child(child, {0, 0, b.width, b.height});
  }
};

// Reads each source once, untracked, to build the node, then binds effects so that computed
// sources keep it current. The overlay argument is 1 when the button lies over composed content
// and 0 when it stands alone.
NodeId build_native_button(ButtonPiece b, BuildCtx ctx, std::uint8_t overlay) {
  ButtonProps props;
  props.title = b.title.get_untracked();
  props.icon = untracked(b.icon);
  // An override source wins over the base style outright; the two are not merged.
  props.style = b.style_override ? b.style_override->get_untracked() : b.base_style;
  props.tint = untracked(b.tint);
  props.enabled = b.enabled.get_untracked();
  props.selected = b.selected.get_untracked();
  props.overlay = overlay;
  props.content_style = b.content_style;
  props.option_a = b.option_a;
  props.option_b = b.option_b;
  // Copied out before props is moved into the node: the bindings below need the values it was
  // built with as their starting point, so that an unchanged first run sends nothing.
  const std::optional<orv_core::tree::ButtonIcon> icon = props.icon;
  const std::optional<orv_spec::ColorRef> tint = props.tint;
  const std::string title = props.title;
  const NodeId node = build_native_node(ctx, "orv.button", AnyValue::of(std::move(props)));

  bind_flag(b.selected, node,
            [](std::uint8_t v) { return ButtonUpdate{ButtonUpdate::Selected{v != 0}}; });
  bind_flag(b.enabled, node,
            [](std::uint8_t v) { return ButtonUpdate{ButtonUpdate::Enabled{v != 0}}; });
  if (b.style_override && b.style_override->is_computed()) {
    bind_effect<ButtonStyle>([source = *b.style_override] { return source.get(); },
                             [node](const ButtonStyle& s) {
                               send_button_update(node, ButtonUpdate{ButtonUpdate::Style{s}}, false);
                             },
                             std::nullopt);
  }
  if (b.action) {
    // The enabled flag is read at click time rather than captured as a value, so a click delivered
    // after the flag turned off does not run the action.
    bind_node_handler(node, [action = b.action, enabled = b.enabled](const NativeEvent& event) {
      if (event.kind == event_kind::click && enabled.get_untracked()) action();
    });
  }
  // Without an icon the title is bound alone as text. With one, title, icon and tint travel
  // together in a single content update, and the effect is created only if at least one of them is
  // computed.
  if (!b.icon) {
    sources::bind_text_source(std::move(b.title), title, node, true, [](const std::string& text) {
      return AnyValue::of(ButtonUpdate{ButtonUpdate::Title{text}});
    });
  } else if (b.title.is_computed() || b.icon->is_computed() || (b.tint && b.tint->is_computed())) {
    using Content = std::tuple<std::string, ButtonIcon, std::optional<orv_spec::ColorRef>>;
    bind_effect<Content>(
        [title = b.title, icon = *b.icon, tint = b.tint] {
          // All three are read in one effect, so a change to any of them resends the whole
          // content.
          return Content{title.get(), icon.get(),
                         tint ? std::optional(tint->get()) : std::nullopt};
        },
        [node, style = b.content_style](const Content& c) {
          send_button_update(node,
                             ButtonUpdate{ButtonUpdate::Content{std::get<0>(c), std::get<1>(c), style,
                                                                std::get<2>(c)}},
                             true);
        },
        std::optional<Content>(Content{title, *icon, tint}));
  }
  return node;
}

// Gives the native build the piece form that dress needs, so accessibility and press tracking can
// be attached to it.
struct NativeButton {
  ButtonPiece button;
  NodeId build(BuildCtx ctx) && { return build_native_button(std::move(button), ctx, 1); }
};

// Builds a container holding the caller's content with a native button over it. The content
// supplies the look, while the button takes the clicks and carries the title and selected state
// for accessibility. What the native button must not show is taken out of b before b is moved into
// it.
NodeId build_composed_button(ButtonPiece b, BuildCtx ctx) {
  AnyPiece content = std::move(b.content);
  TextSource title = b.title;
  FlagSource selected = std::exchange(b.selected, FlagSource(0));
  b.title = TextSource("");
  b.icon.reset();
  // Left in place, an override would win over the base style set on the next line.
  b.style_override.reset();
  b.base_style = ButtonStyle{8, {}};
  b.content_style = 0;
  b.option_b = 0;

  // Links the two children: press_state is given it on the native button, and the content's
  // opacity is computed from it.
  auto pressed = orv_reactive::Signal<bool>::create(false);
  const NodeId container =
      build_native_node_with_layout(ctx, "orv.container", AnyValue::of(orv_core::tree::ContainerProps{}),
                                    std::make_shared<ButtonOverlayLayout>());

  decorators::AccessibilitySpec hidden;
  hidden.base.hidden_a = 1;
  dress(std::move(content))
      .opacity(sources::NumberSource::computed(
          [pressed, enabled = b.enabled] { return button_opacity(pressed, enabled); }))
      .accessibility(std::move(hidden))
      .build({container});

  decorators::AccessibilitySpec announced;
  announced.base.role = orv_spec::AccessRole::Button;
  announced.label = std::move(title);
  announced.first_state = std::move(selected);
  // Built after the content, so it is the container's second child: it does not affect the
  // measured size. This also moves b away, so nothing may read b from here on.
  const NodeId native = dress(NativeButton{std::move(b)})
                            .accessibility(std::move(announced))
                            .wrap(decorators::press_state(pressed))
                            .build({container});
  // Callers receive the container's id, so the redirect leads from it to the native button, which
  // must exist by now.
  shell::with_tree([&](orv_core::tree::NodeOps& tree) { tree.set_redirect(container, native); });
  shell::after_backend_call();
  return container;
}

}  // namespace

double button_opacity(const orv_reactive::Signal<bool>& pressed, const FlagSource& enabled) {
  if (!enabled.get()) return 0.45;
  return pressed.get() ? 0.65 : 1.0;
}

NodeId ButtonPiece::build(BuildCtx ctx) && {
  if (content.has_piece()) return build_composed_button(std::move(*this), ctx);
  return build_native_button(std::move(*this), ctx, 0);
}

}  // namespace orv_pieces::leaves
