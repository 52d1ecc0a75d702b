// Image and symbol builds with their source, name and tint effects, and
// icons made from SVG path data.

#include "orv/pieces/leaves/image.hpp"

#include <memory>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/containers/card_overlay.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_pieces::leaves {
namespace {

namespace shell = orv_core::shell;
using orv_core::tree::AnyValue;
using orv_core::tree::ImageProps;
using orv_core::tree::ImageUpdate;

// An evaluated source that compares as images do.
struct Shown {
  ImageRef ref;
  friend bool operator==(const Shown& a, const Shown& b) { return same_image(a.ref, b.ref); }
};

// Whether a new layout is needed is asked of the update before it is moved into the AnyValue,
// since nothing can be read from it reliably afterwards.
void send_image_update(NodeId node, ImageUpdate update) {
  const bool relayout = update.relayout();
  shell::node_update_props(node, AnyValue::of(std::move(update)), relayout);
}

ImageUpdate source_update(const ImageRef& ref) {
  return std::visit([](const auto& v) { return ImageUpdate{v}; }, ref);
}

// An absent or fixed tint gets no effect, because the colour given at build then stands. The
// colour the node was built with goes to bind_effect as its starting value.
void bind_tint(NodeId node, const std::optional<sources::ColorSource>& tint,
               const std::optional<orv_spec::ColorRef>& now) {
  if (!tint || !tint->is_computed()) return;
  bind_effect<orv_spec::ColorRef>(
      [source = *tint] { return source.get(); },
      [node](const orv_spec::ColorRef& color) { send_image_update(node, ImageUpdate{ImageUpdate::Tint{color}}); },
      now);
}

}  // namespace

// References of different kinds are unequal. That test has to come first: std::get on b throws if
// b holds another alternative than a.
bool same_image(const ImageRef& a, const ImageRef& b) {
  if (a.index() != b.index()) return false;
  if (const auto* name = std::get_if<ImageUpdate::Path>(&a))
    return name->path == std::get<ImageUpdate::Path>(b).path;
  if (const auto* bytes = std::get_if<ImageUpdate::Bytes>(&a))
    return bytes->bytes == std::get<ImageUpdate::Bytes>(b).bytes;
  return std::get<ImageUpdate::Registered>(a).image == std::get<ImageUpdate::Registered>(b).image;
}

// A fixed source returns a copy. A computed one calls its function anew on each get, so signals
// read in it are tracked by the effect that is running.
ImageRef ImageSource::get() const {
  if (const auto* fixed = std::get_if<ImageRef>(&value_)) return *fixed;
  return (*std::get<1>(value_))();
}

// Used while building, so that a surrounding effect does not come to depend on the source.
ImageRef ImageSource::get_untracked() const {
  return orv_reactive::untrack([&] { return get(); });
}

NodeId ImagePiece::build(BuildCtx ctx) && {
  ImageRef now = source.get_untracked();
  ImageProps props{aspect_ratio, now, tint, flag_a, template_image, content_mode};
  NodeId node;
  // The aspect ratio wins over fill when both are set; with neither, no layout is passed.
  if (aspect_ratio) {
    node = build_native_node_with_layout(ctx, "orv.image", AnyValue::of(std::move(props)),
                                         orv_core::layout::aspect_layout(*aspect_ratio));
  } else if (fill) {
    node = build_native_node_with_layout(ctx, "orv.image", AnyValue::of(std::move(props)),
                                         std::make_shared<containers::FillLayout>());
  } else {
    node = build_native_node(ctx, "orv.image", AnyValue::of(std::move(props)));
  }
  if (source.is_computed()) {
    // Shown gives the effect's values the equality of same_image. The effect owns the source from
    // here on, so the piece must not read it again.
    bind_effect<Shown>([source = std::move(source)] { return Shown{source.get()}; },
                       [node](const Shown& shown) { send_image_update(node, source_update(shown.ref)); },
                       std::optional<Shown>(Shown{std::move(now)}));
  }
  return node;
}

// Light turns "star" into "star__light" and Bold into "star__bold"; any other weight leaves the
// name as it is.
std::string symbol_name(std::string_view base, SymbolWeight weight) {
  std::string name(base);
  if (weight == SymbolWeight::Light) name += "__light";
  if (weight == SymbolWeight::Bold) name += "__bold";
  return name;
}

NodeId SymbolPiece::build(BuildCtx ctx) && {
  std::string shown = symbol_name(name.get_untracked().view(), weight);
  std::optional<orv_spec::ColorRef> color;
  if (tint) color = tint->get_untracked();
  ImageProps props{std::nullopt, ImageUpdate::Path{shown}, color, flag_a, template_image, 0};
  const NodeId node = build_native_node(ctx, "orv.image", AnyValue::of(std::move(props)));
  if (name.is_computed()) {
    // The weight is captured as a plain value, so only the name can change later, and the suffix
    // is added again each time.
    bind_effect<std::string>(
        [source = std::move(name), weight = weight] { return symbol_name(source.get().view(), weight); },
        [node](const std::string& text) { send_image_update(node, ImageUpdate{ImageUpdate::Path{text}}); },
        std::optional<std::string>(std::move(shown)));
  }
  bind_tint(node, tint, color);
  return node;
}

// The path data sits in a double-quoted attribute, where a raw quote would end the value and a raw
// < or & would break the XML. For example, a"b becomes a&quot;b. A single quote may stay as it is.
std::string svg_icon_document(std::string_view path_data) {
  std::string out = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d=")";
  for (char c : path_data) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  out += R"("/></svg>)";
  return out;
}

ImageSource svg_bytes(std::string_view document) {
  return ImageSource::bytes(
      std::make_shared<const std::vector<std::uint8_t>>(document.begin(), document.end()));
}

PieceBuilder<ImagePiece> svg_icon_from_path(std::string_view path_data) {
  ImagePiece piece;
  piece.source = svg_bytes(svg_icon_document(path_data));
  piece.flag_a = 1;
  piece.template_image = 1;
  return dress(std::move(piece)).size(20.0, 20.0);
}

}  // namespace orv_pieces::leaves
