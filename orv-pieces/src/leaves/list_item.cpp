// The list item's native build with its bindings, and the composed row.

#include "orv/pieces/leaves/list_item.hpp"

#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/leaves/image.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/spec/icons.hpp"

namespace orv_pieces::leaves {
namespace {

namespace shell = orv_core::shell;
using orv_core::tree::AnyValue;
using orv_core::tree::ListItemProps;
using orv_core::tree::ListItemUpdate;
using sources::ColorSource;
using sources::FlagSource;
using sources::TextSource;

// The update is asked about relayout first, because the next line moves it away.
void send_list_item_update(NodeId node, ListItemUpdate update) {
  const bool relayout = update.relayout();
  shell::node_update_props(node, AnyValue::of(std::move(update)), relayout);
}

// Binds only a source that is present and computed. The make function wraps the new text in the
// update for its field, so title, subtitle and detail share this code.
template <class Make>
void bind_list_item_text(NodeId node, const std::optional<TextSource>& source, std::string initial,
                         Make make) {
  if (!source || !source->is_computed()) return;
  bind_effect<std::string>([source = *source] { return source.get(); },
                           [node, make](const std::string& text) { send_list_item_update(node, make(text)); },
                           std::optional<std::string>(std::move(initial)));
}

template <class T, class Make>
void bind_value(NodeId node, const std::optional<sources::Source<T>>& source, T now, Make make) {
  if (!source || !source->is_computed()) return;
  bind_effect<T>([source = *source] { return source.get(); },
                 [node, make](const T& value) { send_list_item_update(node, make(value)); },
                 std::optional<T>(now));
}

// An absent text reaches the native node as an empty string, the same as a text that is empty.
std::string read(const std::optional<TextSource>& source) {
  return source ? source->get_untracked() : std::string();
}

NodeId build_native_list_item(ListItemPiece item, BuildCtx ctx) {
  ListItemProps props;
  props.title = item.title.get_untracked();
  props.subtitle = read(item.subtitle);
  props.detail = read(item.detail);
  if (item.icon) props.icon = icon_name_text(*item.icon, false);
  if (item.accent) props.accent = item.accent->get_untracked();
  props.checked = item.checked ? item.checked->get_untracked() : 0;
  // The props are moved into the node next, so this copy supplies the effects with the values the
  // node was built with.
  const ListItemProps initial = props;
  const NodeId node = build_native_node(ctx, "orv.list_item", AnyValue::of(std::move(props)));

  bind_list_item_text(node, std::optional(item.title), initial.title,
                      [](const std::string& t) { return ListItemUpdate{ListItemUpdate::Title{t}}; });
  bind_list_item_text(node, item.subtitle, initial.subtitle, [](const std::string& t) {
    return ListItemUpdate{ListItemUpdate::Subtitle{t}};
  });
  bind_list_item_text(node, item.detail, initial.detail,
                      [](const std::string& t) { return ListItemUpdate{ListItemUpdate::Detail{t}}; });
  // An icon given by number cannot change and needs no effect. The alternative is tested first
  // because std::get would throw on a number.
  if (item.icon && std::holds_alternative<sources::NameSource>(*item.icon) &&
      std::get<sources::NameSource>(*item.icon).is_computed()) {
    // Read with tracking here, unlike at build; without it the effect would have no dependency on
    // the name and never run again.
    bind_effect<IconText>([icon = *item.icon] { return icon_name_text(icon, true); },
                          [node](const IconText& icon) {
                            send_list_item_update(node, ListItemUpdate{ListItemUpdate::Icon{icon}});
                          },
                          initial.icon);
  }
  // The default colour is never shown: it stands in only when there is no accent, and then
  // bind_value returns at once.
  bind_value<orv_spec::ColorRef>(node, item.accent, initial.accent.value_or(orv_spec::ColorRef{}),
                                 [](const orv_spec::ColorRef& c) {
                                   return ListItemUpdate{ListItemUpdate::Accent{c}};
                                 });
  bind_value<std::uint8_t>(node, item.checked, initial.checked, [](std::uint8_t on) {
    return ListItemUpdate{ListItemUpdate::Checked{on}};
  });
  return node;
}

// An empty layout node: keeps a position without showing anything.
struct Blank {
  NodeId build(BuildCtx ctx) && { return build_layout_node(ctx, orv_core::layout::first_child_layout()); }
};

// A number outside the icon set, or one without an SVG, yields a blank of the same side, so the
// rest of the row keeps its position. The range is checked before the cast to the enum.
AnyPiece builtin_icon(std::uint8_t number, std::uint8_t flag_a, double side) {
  std::optional<std::string> svg;
  if (number < orv_spec::kIconCount) svg = orv_spec::icon_svg(static_cast<orv_spec::Icon>(number));
  if (!svg) return dress(Blank{}).size(side, side);
  ImagePiece image;
  image.source = svg_bytes(*svg);
  image.flag_a = flag_a;
  image.template_image = 1;
  return dress(std::move(image)).size(side, side);
}

// Without an icon this is an empty piece. A numbered icon is drawn from its SVG and a named one as
// a symbol, both 20 by 20; only the symbol takes the accent as its tint.
AnyPiece leading_icon(const ListItemPiece& item) {
  if (!item.icon) return AnyPiece();
  if (const auto* number = std::get_if<std::uint8_t>(&*item.icon)) return builtin_icon(*number, 0, 20);
  SymbolPiece symbol;
  // The name and accent are read through functions, so a change in the item's own sources reaches
  // the symbol after it is built.
  symbol.name = sources::NameSource::computed(
      [name = std::get<sources::NameSource>(*item.icon)] { return name.get(); });
  symbol.template_image = 1;
  if (item.accent)
    symbol.tint = ColorSource::computed([accent = *item.accent] { return accent.get(); });
  return dress(std::move(symbol)).size(20.0, 20.0);
}

LabelPiece row_label(TextSource text, bool secondary) {
  return LabelPiece(std::move(text)).style(orv_spec::FontSpec::named(6)).wrap().secondary(secondary);
}

// Used where the backend has no list item of its own. The row is put together from other pieces,
// which bind their own sources, so no list item updates are sent on this path. Absent parts go in
// as empty pieces.
NodeId build_composed_list_item(ListItemPiece item, BuildCtx ctx) {
  using containers::children;
  AnyPiece icon = leading_icon(item);
  AnyPiece subtitle = item.subtitle ? AnyPiece(row_label(*item.subtitle, true)) : AnyPiece();
  AnyPiece column = dress(containers::StackPiece{
                              children(row_label(item.title, false), std::move(subtitle)), 2, 0})
                        .expand(0);
  AnyPiece detail = item.detail ? AnyPiece(row_label(*item.detail, true)) : AnyPiece();
  AnyPiece check;
  // An item without a checked source has no check mark at all. With one, the mark comes and goes
  // with the value, and zero means hidden.
  if (item.checked) {
    check = containers::ShowPiece::when([checked = *item.checked] { return checked.get() != 0; },
                                        [] { return builtin_icon(kCheckMarkIcon, 1, 16); });
  }
  decorators::AccessibilitySpec announced;
  // The same source feeds the accessibility state, so what is announced agrees with the mark on
  // screen.
  announced.first_state = item.checked;
  return dress(containers::RowPiece{
                   children(std::move(icon), std::move(column), std::move(detail), std::move(check)),
                   0, 0, 12, 1})
      .expand(0)
      .accessibility(std::move(announced))
      .build(ctx);
}

}  // namespace

// A number is widened to 32 bits to select the numeric form of IconText. A name is copied into a
// string, because the view points into a temporary that ends with the statement.
IconText icon_name_text(const IconSource& icon, bool tracked) {
  if (const auto* number = std::get_if<std::uint8_t>(&icon)) return std::uint32_t{*number};
  const auto& name = std::get<sources::NameSource>(icon);
  return std::string((tracked ? name.get() : name.get_untracked()).view());
}

// The backend is asked once, at build; the item is moved into whichever of the two forms is
// chosen.
NodeId ListItemPiece::build(BuildCtx ctx) && {
  if (shell::backend_capability(orv_core::Cap::ListItem) == orv_core::Support::Supported)
    return build_native_list_item(std::move(*this), ctx);
  return build_composed_list_item(std::move(*this), ctx);
}

}  // namespace orv_pieces::leaves
