/*
 * Reads one style layer from JSON into a StyleLayer, whose kind holds a block of properties chosen
 * by the layer's type. One table per block pairs each JSON key with the member that stores it. The
 * same tables drive reading in read_block and listing in LayerType::properties, so a property
 * added to a table takes part in both. parse_layer stops at the first error and returns it in
 * place of a layer.
 */
#include "orv/piece_map/style/layer.hpp"

#include <fmt/format.h>

#include <span>

#include "orv/piece_map/style/legacy_filter.hpp"

namespace orv_piece_map::style {

namespace {

// Pairs a JSON key with a pointer to member, so one loop can fill or list any block without naming
// its fields.
template <typename Block>
struct Slot {
  std::string_view key;
  LayerProperty Block::*member;
};

using Bg = BackgroundProperties;
using Fill = FillProperties;
using Line = LineProperties;
using Sym = SymbolProperties;
using Circ = CircleProperties;

// Each block's keys in reading order, which is also the order in which the
// first bad property of a layer is found.
constexpr Slot<Bg> kBackgroundSlots[] = {
    {"background-color", &Bg::background_color},
    {"background-opacity", &Bg::background_opacity},
};
// Also used for fill-extrusion layers, which are stored as fill blocks.
constexpr Slot<Fill> kFillSlots[] = {
    {"fill-color", &Fill::fill_color},
    {"fill-opacity", &Fill::fill_opacity},
    {"fill-outline-color", &Fill::fill_outline_color},
    {"fill-pattern", &Fill::fill_pattern},
    {"fill-antialias", &Fill::fill_antialias},
};
constexpr Slot<Line> kLineSlots[] = {
    {"line-color", &Line::line_color},
    {"line-width", &Line::line_width},
    {"line-gap-width", &Line::line_gap_width},
    {"line-opacity", &Line::line_opacity},
    {"line-dasharray", &Line::line_dasharray},
    {"line-cap", &Line::line_cap},
    {"line-join", &Line::line_join},
    {"line-miter-limit", &Line::line_miter_limit},
    {"line-offset", &Line::line_offset},
    {"line-pattern", &Line::line_pattern},
};
// A key left out of this table is neither read nor listed, and its member keeps the value the
// block was built with.
constexpr Slot<Sym> kSymbolSlots[] = {
    {"symbol-placement", &Sym::symbol_placement},
    {"symbol-spacing", &Sym::symbol_spacing},
    {"symbol-sort-key", &Sym::symbol_sort_key},
    {"symbol-z-order", &Sym::symbol_z_order},
    {"text-field", &Sym::text_field},
    {"text-size", &Sym::text_size},
    {"text-font", &Sym::text_font},
    {"text-max-width", &Sym::text_max_width},
    {"text-line-height", &Sym::text_line_height},
    {"text-letter-spacing", &Sym::text_letter_spacing},
    {"text-anchor", &Sym::text_anchor},
    {"text-offset", &Sym::text_offset},
    {"text-transform", &Sym::text_transform},
    {"text-padding", &Sym::text_padding},
    {"text-allow-overlap", &Sym::text_allow_overlap},
    {"text-ignore-placement", &Sym::text_ignore_placement},
    {"text-optional", &Sym::text_optional},
    {"text-rotation-alignment", &Sym::text_rotation_alignment},
    {"text-max-angle", &Sym::text_max_angle},
    {"text-justify", &Sym::text_justify},
    {"text-color", &Sym::text_color},
    {"text-opacity", &Sym::text_opacity},
    {"text-halo-color", &Sym::text_halo_color},
    {"text-halo-width", &Sym::text_halo_width},
    {"icon-image", &Sym::icon_image},
    {"icon-size", &Sym::icon_size},
    {"icon-rotate", &Sym::icon_rotate},
    {"icon-anchor", &Sym::icon_anchor},
    {"icon-offset", &Sym::icon_offset},
    {"icon-padding", &Sym::icon_padding},
    {"icon-allow-overlap", &Sym::icon_allow_overlap},
    {"icon-ignore-placement", &Sym::icon_ignore_placement},
    {"icon-optional", &Sym::icon_optional},
    {"icon-rotation-alignment", &Sym::icon_rotation_alignment},
    {"icon-opacity", &Sym::icon_opacity},
};
constexpr Slot<Circ> kCircleSlots[] = {
    {"circle-radius", &Circ::circle_radius},
    {"circle-color", &Circ::circle_color},
    {"circle-opacity", &Circ::circle_opacity},
    {"circle-stroke-width", &Circ::circle_stroke_width},
    {"circle-stroke-color", &Circ::circle_stroke_color},
    {"circle-stroke-opacity", &Circ::circle_stroke_opacity},
};

// Picks the table at compile time. A new block type needs a branch here, or the function ends
// without returning a span. The spans stay valid because the tables are static.
template <typename Block>
std::span<const Slot<Block>> slots_of() {
  if constexpr (std::is_same_v<Block, Bg>) return kBackgroundSlots;
  if constexpr (std::is_same_v<Block, Fill>) return kFillSlots;
  if constexpr (std::is_same_v<Block, Line>) return kLineSlots;
  if constexpr (std::is_same_v<Block, Sym>) return kSymbolSlots;
  if constexpr (std::is_same_v<Block, Circ>) return kCircleSlots;
}

// Borrows from the layer's id and its JSON, so it must not outlive either. paint and layout are
// null when the member is missing or not an object.
struct Sources {
  std::string_view id;
  const orv_json::Object* paint;
  const orv_json::Object* layout;
};

// A fill-extrusion layer reads these from "fill-extrusion-*" in its paint.
bool read_as_extrusion(std::string_view key) { return key == "fill-color" || key == "fill-opacity"; }

template <typename Block>
std::expected<LayerType, MapError> read_block(const Sources& in, bool extrusion = false) {
  Block block;
  for (const auto& slot : slots_of<Block>()) {
    // For an extrusion only the colour and the opacity take the other reader; the remaining fill
    // keys, such as "fill-pattern", are read under their own names.
    auto property = extrusion && read_as_extrusion(slot.key)
                        ? read_extrusion_property(in.paint, in.id, slot.key)
                        : read_layer_property(in.id, in.paint, in.layout, slot.key);
    // The first bad property drops the half-filled block.
    if (!property) return std::unexpected(std::move(property.error()));
    block.*slot.member = std::move(*property);
  }
  return LayerType(std::move(block));
}

std::expected<LayerType, MapError> read_type(const std::string& type, const Sources& in) {
  if (type == "background") return read_block<Bg>(in);
  if (type == "fill") return read_block<Fill>(in);
  if (type == "fill-extrusion") return read_block<Fill>(in, true);
  if (type == "line") return read_block<Line>(in);
  if (type == "symbol") return read_block<Sym>(in);
  if (type == "circle") return read_block<Circ>(in);
  // An unknown type is not an error: the layer is kept under its type name, without properties.
  return LayerType::other(type);
}

// A member of the wrong type counts as absent, so an id of 5 is reported as a missing id.
std::optional<std::string> string_member(const orv_json::Value& json, std::string_view key) {
  const orv_json::Value* v = json.find(key);
  if (v && v->is_string()) return *v->as_string();
  return std::nullopt;
}

// The text "5" is not a number and gives the absent value; numbers are taken as they are, without
// a range check.
double zoom_member(const orv_json::Value& json, std::string_view key, double absent) {
  const orv_json::Value* v = json.find(key);
  return v && v->is_number() ? *v->as_double() : absent;
}

// The pointers lead into the block itself and hold only while it lives and is not replaced.
template <typename Block>
void list_properties(const Block& block, std::vector<std::pair<std::string_view, const LayerProperty*>>& out) {
  for (const auto& slot : slots_of<Block>()) out.emplace_back(slot.key, &(block.*slot.member));
}

}  // namespace

std::string_view LayerType::name() const {
  // Indexed by the variant's position, so the order must follow its alternatives. The other type
  // has no entry here and is answered first, with a view into its own string.
  static constexpr std::string_view kNames[] = {"background", "fill", "line", "symbol", "circle"};
  if (const std::string* other = other_type()) return *other;
  return kNames[v_.index()];
}

// At most one of these blocks is held, so one table's properties are listed, in table order; for
// any other type the list is empty.
std::vector<std::pair<std::string_view, const LayerProperty*>> LayerType::properties() const {
  std::vector<std::pair<std::string_view, const LayerProperty*>> out;
  if (const auto* b = get<Bg>()) list_properties(*b, out);
  if (const auto* b = get<Fill>()) list_properties(*b, out);
  if (const auto* b = get<Line>()) list_properties(*b, out);
  if (const auto* b = get<Sym>()) list_properties(*b, out);
  if (const auto* b = get<Circ>()) list_properties(*b, out);
  return out;
}

std::expected<StyleLayer, MapError> parse_layer(const orv_json::Value& json) {
  if (!json.is_object()) return std::unexpected(MapError::invalid("layer is not an object"));
  StyleLayer layer;
  auto id = string_member(json, "id");
  if (!id) return std::unexpected(MapError::invalid("layer without an id"));
  layer.id = std::move(*id);
  // A missing type reads as empty text, which read_type keeps as another type instead of refusing
  // the layer.
  const std::string type = string_member(json, "type").value_or("");

  const orv_json::Value* paint = json.find("paint");
  const orv_json::Value* layout = json.find("layout");
  // The id must be in place before this, because the struct only views layer.id, which stays
  // unchanged while the view is in use.
  const Sources in{layer.id, paint ? paint->as_object() : nullptr, layout ? layout->as_object() : nullptr};
  if (in.layout) {
    const auto visibility = in.layout->find("visibility");
    // Only the exact string "none" hides a layer; any other value, an expression included, leaves
    // it visible.
    layer.visible = !(visibility != in.layout->end() && visibility->second == orv_json::Value("none"));
  }

  if (const orv_json::Value* filter = json.find("filter")) {
    auto parsed = parse_filter(*filter);
    // The filter's error does not know its layer, so the id is added here.
    if (!parsed) {
      return std::unexpected(
          MapError::invalid(fmt::format("layer {}: filter: {}", layer.id, parsed.error().to_string())));
    }
    layer.filter = std::move(*parsed);
  }

  // Property errors pass through unchanged, since the readers were given the layer's id.
  auto kind = read_type(type, in);
  if (!kind) return std::unexpected(std::move(kind.error()));
  layer.kind = std::move(*kind);
  layer.source = string_member(json, "source");
  layer.source_layer = string_member(json, "source-layer");
  // Without limits of its own a layer spans zoom 0 to 24.
  layer.minzoom = zoom_member(json, "minzoom", 0);
  layer.maxzoom = zoom_member(json, "maxzoom", 24);
  return layer;
}

}  // namespace orv_piece_map::style
