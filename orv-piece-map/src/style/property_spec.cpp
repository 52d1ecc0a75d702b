/*
 * Describes the known style properties by value type, default and data-driven flag in a constant
 * table. property_spec scans it for the exact key and builds the spec from the matching row
 * through type_of and default_of; an unknown key gets the general Value type and no default. The
 * two predicates at the end work from the value type alone and tell whether values blend between
 * stops and whether strings may hold {tokens}. There is no mutable state.
 */
#include "orv/piece_map/style/property_spec.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orv/piece_map/expression/color.hpp"

namespace orv_piece_map::style {

namespace {

using expression::Color;
using expression::ExprType;
using expression::ExprValue;

// Keyword lists; the order of each is part of its type.
constexpr std::string_view kAnchor[] = {"center",   "left",     "right",       "top",         "bottom",
                                        "top-left", "top-right", "bottom-left", "bottom-right"};
constexpr std::string_view kRotationAlignment[] = {"map", "viewport", "auto", "viewport-glyph"};
constexpr std::string_view kLineCap[] = {"butt", "round", "square"};
constexpr std::string_view kLineJoin[] = {"bevel", "round", "miter"};
constexpr std::string_view kSymbolPlacement[] = {"point", "line", "line-center"};
constexpr std::string_view kSymbolZOrder[] = {"auto", "viewport-y", "source"};
constexpr std::string_view kTextTransform[] = {"none", "uppercase", "lowercase"};
constexpr std::string_view kTextJustify[] = {"auto", "left", "center", "right"};

// Compact tags keep the rows constexpr; type_of and default_of expand them at lookup, so a new tag
// needs a case in the matching switch.
enum class Type : std::uint8_t { Number, Boolean, Color, Formatted, Image, Numbers, Strings, Keyword };
// None leaves the spec without a default, which differs from an empty Text: "text-field" defaults
// to "", "fill-pattern" to nothing.
enum class Default : std::uint8_t { None, Number, Boolean, Text, ColorText, FontStack, ZeroOffset };

// The helpers below fill this aggregate by position, so a field inserted in the middle shifts
// their arguments.
struct Entry {
  std::string_view key;
  Type type;
  Default def = Default::None;
  double number = 0;            // Number and Boolean defaults
  std::string_view text = {};   // Text and ColorText defaults
  // Views one of the static lists above; rows other than Keyword leave it empty.
  std::span<const std::string_view> keywords = {};
  // Copied into the spec; the lookup itself does not act on it.
  bool data_driven = true;
};

// Names the last argument of a row, which in a flag row would otherwise sit unexplained beside the
// boolean default.
constexpr bool kNo = false;
constexpr std::string_view kBlack = "#000000";
constexpr std::string_view kClear = "rgba(0, 0, 0, 0)";

constexpr Entry num(std::string_view key, double def, bool data = true) {
  return {key, Type::Number, Default::Number, def, {}, {}, data};
}
// Sets no default, where num(key, 0) would set 0.
constexpr Entry num_none(std::string_view key) { return {key, Type::Number}; }
constexpr Entry flag(std::string_view key, bool def, bool data = true) {
  // The boolean is stored as 1 or 0 in number, and default_of turns it back with != 0.
  return {key, Type::Boolean, Default::Boolean, def ? 1.0 : 0.0, {}, {}, data};
}
constexpr Entry color(std::string_view key, std::string_view def, bool data = true) {
  return {key, Type::Color, Default::ColorText, 0, def, {}, data};
}
constexpr Entry keyword(std::string_view key, std::span<const std::string_view> list, std::string_view def,
                        bool data = true) {
  // def is expected to be one of list: the default is built from it as a plain string, without a
  // lookup in the list.
  return {key, Type::Keyword, Default::Text, 0, def, list, data};
}
constexpr Entry image(std::string_view key) { return {key, Type::Image}; }

// The first row with a matching key wins, so a second row for the same key would have no effect.
// Extrusion names have no rows, as read_extrusion_property asks for the spec under the short
// "fill-" key.
constexpr Entry kCatalogue[] = {
    color("background-color", kBlack, kNo),
    num("background-opacity", 1, kNo),
    flag("fill-antialias", true, kNo),
    color("fill-color", kBlack),
    num("fill-opacity", 1),
    {"fill-outline-color", Type::Color},
    image("fill-pattern"),
    keyword("line-cap", kLineCap, "butt"),
    color("line-color", kBlack),
    {"line-dasharray", Type::Numbers},
    num("line-gap-width", 0),
    keyword("line-join", kLineJoin, "miter"),
    num("line-miter-limit", 2),
    num("line-offset", 0),
    num("line-opacity", 1),
    image("line-pattern"),
    num("line-width", 1),
    color("circle-color", kBlack),
    num("circle-opacity", 1),
    num("circle-radius", 5),
    color("circle-stroke-color", kBlack),
    num("circle-stroke-opacity", 1),
    num("circle-stroke-width", 0),
    keyword("symbol-placement", kSymbolPlacement, "point", kNo),
    num_none("symbol-sort-key"),
    num("symbol-spacing", 250, kNo),
    keyword("symbol-z-order", kSymbolZOrder, "auto", kNo),
    flag("text-allow-overlap", false, kNo),
    keyword("text-anchor", kAnchor, "center"),
    color("text-color", kBlack),
    {"text-field", Type::Formatted, Default::Text, 0, ""},
    {"text-font", Type::Strings, Default::FontStack},
    color("text-halo-color", kClear),
    num("text-halo-width", 0),
    flag("text-ignore-placement", false, kNo),
    keyword("text-justify", kTextJustify, "center"),
    num("text-letter-spacing", 0),
    num("text-line-height", 1.2, kNo),
    num("text-max-angle", 45, kNo),
    num("text-max-width", 10),
    {"text-offset", Type::Numbers, Default::ZeroOffset},
    num("text-opacity", 1),
    flag("text-optional", false, kNo),
    num("text-padding", 2, kNo),
    keyword("text-rotation-alignment", kRotationAlignment, "auto", kNo),
    num("text-size", 16),
    keyword("text-transform", kTextTransform, "none"),
    flag("icon-allow-overlap", false, kNo),
    keyword("icon-anchor", kAnchor, "center"),
    color("icon-color", kBlack),
    color("icon-halo-color", kClear),
    num("icon-halo-width", 0),
    flag("icon-ignore-placement", false, kNo),
    image("icon-image"),
    {"icon-offset", Type::Numbers, Default::ZeroOffset},
    num("icon-opacity", 1),
    flag("icon-optional", false, kNo),
    num("icon-padding", 2),
    num("icon-rotate", 0),
    keyword("icon-rotation-alignment", kRotationAlignment, "auto"),
    num("icon-size", 1),
};

// The lengths of "line-cap" and "text-rotation-alignment". A row with a shorter or longer key
// needs these changed, or property_spec would never find it.
constexpr std::size_t kShortestKey = 8, kLongestKey = 23;

ExprType type_of(const Entry& e) {
  switch (e.type) {
    case Type::Number: return ExprType::Kind::Number;
    case Type::Boolean: return ExprType::Kind::Boolean;
    case Type::Color: return ExprType::Kind::Color;
    case Type::Formatted: return ExprType::Kind::Formatted;
    case Type::Image: return ExprType::Kind::ResolvedImage;
    case Type::Numbers: return ExprType::array(ExprType(ExprType::Kind::Number));
    case Type::Strings: return ExprType::array(ExprType(ExprType::Kind::String));
    case Type::Keyword: return ExprType::enumeration({e.keywords.begin(), e.keywords.end()});
  }
  return {};
}

std::optional<ExprValue> default_of(const Entry& e) {
  switch (e.def) {
    case Default::None: return std::nullopt;
    case Default::Number: return ExprValue(e.number);
    case Default::Boolean: return ExprValue(e.number != 0);
    case Default::Text: return ExprValue(std::string(e.text));
    case Default::ColorText:
      // Text that does not parse leaves the property without a default instead of failing the
      // lookup.
      if (auto c = Color::parse(e.text)) return ExprValue(*c);
      return std::nullopt;
    case Default::FontStack:
      return ExprValue(ExprValue::Array{"Open Sans Regular", "Arial Unicode MS Regular"});
    case Default::ZeroOffset: return ExprValue(ExprValue::Array{0.0, 0.0});
  }
  return std::nullopt;
}

}  // namespace

PropertySpec property_spec(std::string_view key) {
  // Keys of other lengths cannot be in the catalogue; the comparison below
  // checks the length before any byte.
  if (key.size() >= kShortestKey && key.size() <= kLongestKey) {
    for (const Entry& e : kCatalogue) {
      // Type and default are built anew on every call, keyword lists and arrays included, so the
      // caller owns the result.
      if (e.key == key) return {type_of(e), default_of(e), e.data_driven};
    }
  }
  // An unknown key is no error here; without a default, build falls back to a null value for it.
  return {ExprType(ExprType::Kind::Value), std::nullopt, true};
}

// "text-offset", an array of numbers, blends; "text-font", an array of strings, and the keyword
// properties do not.
bool is_interpolatable(const PropertySpec& spec) {
  using K = ExprType::Kind;
  const ExprType& t = spec.value_type;
  // An array without an item type holds values, which do not blend.
  return t.is(K::Number) || t.is(K::Color) || (t.is(K::Array) && t.item() && t.item()->is(K::Number));
}

// In the catalogue these are "text-field" and the image rows such as "icon-image"; keyword and
// font values do not qualify.
bool takes_tokens(const PropertySpec& spec) {
  return spec.value_type.is(ExprType::Kind::Formatted) || spec.value_type.is(ExprType::Kind::ResolvedImage);
}

}  // namespace orv_piece_map::style
