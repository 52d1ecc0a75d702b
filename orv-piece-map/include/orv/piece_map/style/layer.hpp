#pragma once
// One layer of a style: its id, type with the properties of that type,
// source, zoom range, filter and visibility.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "orv/json/value.hpp"
#include "orv/piece_map/expression/property_expression.hpp"
#include "orv/piece_map/map_error.hpp"
#include "orv/piece_map/style/layer_property.hpp"

namespace orv_piece_map::style {

struct BackgroundProperties {
  LayerProperty background_color, background_opacity;
};

struct FillProperties {
  LayerProperty fill_color, fill_opacity, fill_outline_color, fill_pattern, fill_antialias;
};

struct LineProperties {
  LayerProperty line_color, line_width, line_gap_width, line_opacity, line_dasharray, line_cap, line_join,
      line_miter_limit, line_offset, line_pattern;
};

struct SymbolProperties {
  LayerProperty symbol_placement, symbol_spacing, symbol_sort_key, symbol_z_order;
  LayerProperty text_field, text_size, text_font, text_max_width, text_line_height, text_letter_spacing,
      text_anchor, text_offset, text_transform, text_padding, text_allow_overlap, text_ignore_placement,
      text_optional, text_rotation_alignment, text_max_angle, text_justify, text_color, text_opacity,
      text_halo_color, text_halo_width;
  LayerProperty icon_image, icon_size, icon_rotate, icon_anchor, icon_offset, icon_padding, icon_allow_overlap,
      icon_ignore_placement, icon_optional, icon_rotation_alignment, icon_opacity;
};

struct CircleProperties {
  LayerProperty circle_radius, circle_color, circle_opacity, circle_stroke_width, circle_stroke_color,
      circle_stroke_opacity;
};

// A layer's type and, for the five drawn types, its property block. The
// blocks sit behind owning pointers so every layer record has one size.
class LayerType {
 public:
  enum class Kind { Background, Fill, Line, Symbol, Circle, Other };

  template <typename Block>
  explicit LayerType(Block block) : v_(std::make_unique<Block>(std::move(block))) {}
  // Any other type text ("" when the layer gave none): no properties.
  static LayerType other(std::string type) { return LayerType(Other{std::move(type)}); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  // The block when the layer is of that type, else null.
  template <typename Block>
  const Block* get() const {
    const auto* p = std::get_if<std::unique_ptr<Block>>(&v_);
    return p ? p->get() : nullptr;
  }
  // The type text of an Other layer, else null.
  const std::string* other_type() const {
    const auto* o = std::get_if<Other>(&v_);
    return o ? &o->type : nullptr;
  }
  // "background", "fill", "line", "symbol", "circle", or the Other text.
  std::string_view name() const;
  // The block's properties under their keys, in reading order (a
  // fill-extrusion layer's colour is listed as "fill-color").
  std::vector<std::pair<std::string_view, const LayerProperty*>> properties() const;

 private:
  struct Other {
    std::string type;
  };
  explicit LayerType(Other other) : v_(std::move(other)) {}
  std::variant<std::unique_ptr<BackgroundProperties>, std::unique_ptr<FillProperties>,
               std::unique_ptr<LineProperties>, std::unique_ptr<SymbolProperties>,
               std::unique_ptr<CircleProperties>, Other>
      v_;
};

struct StyleLayer {
  std::string id;
  LayerType kind = LayerType::other("");
  std::optional<std::string> source;
  std::optional<std::string> source_layer;
  double minzoom = 0;  // as written: neither clamped nor compared
  double maxzoom = 24;
  std::optional<expression::PropertyExpression> filter;  // boolean
  bool visible = true;
};

// One item of a style's "layers". The first failure ends the read:
// "layer is not an object", "layer without an id", "layer {id}: filter:
// {error}", then the properties in block order as "layer {id}: {key}: {error}".
std::expected<StyleLayer, MapError> parse_layer(const orv_json::Value& json);

}  // namespace orv_piece_map::style
