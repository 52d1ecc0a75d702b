/*
 * Rewrites style function objects as expressions in JSON form, ready for the parser.
 * convert_function turns the raw stops into Stop pairs and picks one of four shapes: identity
 * without a "stops" array, zoom and property when the first input is an object, property when that
 * member is present, else zoom. A combined function becomes a zoom curve whose outputs are
 * property curves. Curves are flat arrays: the head elements go in first, then append_stop_pair
 * adds the stops, relying on the length to tell where it is.
 */
#include "orv/piece_map/style/legacy_function.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json_support.hpp"
#include "orv/piece_map/expression/json_value.hpp"
#include "orv/piece_map/expression/parser.hpp"

namespace orv_piece_map::style {

namespace {

using orv_json::Array;
using orv_json::Object;
using orv_json::Value;
using Kind = expression::ExprType::Kind;

// The output is already an expression, since convert_function wraps or converts it first, so the
// curve builders insert it unchanged.
struct Stop {
  Value input;
  Value output;
};

// ["step", input, output] has no second stop and is refused by the parser;
// the appended stop repeats the output, so the curve is constant as meant.
void fix_degenerate_step(Array& curve) {
  if (curve.size() == 3 && curve[0] == Value("step")) {
    // ["step", ["zoom"], 4] becomes ["step", ["zoom"], 4, 0, 4]. The output is copied out first
    // because growing the array can move its elements.
    Value output = curve[2];
    curve.emplace_back(0);
    curve.push_back(std::move(output));
  }
}

// Stops [5, "a"] and [10, "b"] extend ["step", x] to ["step", x, "a", 10, "b"], while other curves
// keep the 5 as well. The step flag is needed because a "match" head also has two elements but
// must keep its first input.
void append_stop_pair(Array& curve, const Value& input, Value output, bool step) {
  const std::size_t n = curve.size();
  // A repeated input keeps its first output (inputs must ascend strictly).
  if (n >= 4 && same_json(input, curve[n - 2])) return;
  // A step curve has no input for its first stop.
  if (!(step && n == 2)) curve.push_back(input);
  curve.push_back(std::move(output));
}

const Value* member(const Object& f, std::string_view key) {
  const auto it = f.find(key);
  return it == f.end() ? nullptr : &it->second;
}

// Without a string "type", the caller's knowledge of whether the property can blend decides.
std::string function_type(const Object& f, bool exponential_default) {
  if (const Value* t = member(f, "type"); t && t->is_string()) return *t->as_string();
  return exponential_default ? "exponential" : "interval";
}

std::string_view interpolate_operator(const Object& f) {
  const Value* space = member(f, "colorSpace");
  if (space && *space == Value("hcl")) return "interpolate-hcl";
  if (space && *space == Value("lab")) return "interpolate-lab";
  return "interpolate";
}

// [op, ["exponential", base] or ["linear"], input].
Array interpolate_curve(const Object& f, Value input) {
  // A base that is missing or no number counts as 1, and an exponential curve of base 1 is linear.
  Value base(1);
  if (const Value* b = member(f, "base"); b && b->is_number()) base = *b;
  Value interpolation = *base.as_double() == 1 ? Value(Array{"linear"}) : Value(Array{"exponential", base});
  return Array{interpolate_operator(f), std::move(interpolation), std::move(input)};
}

Value property_getter(const Object& f) { return Array{"get", member_or_null(f, "property")}; }

// The default answers for features whose property is no number and so cannot feed the ["number",
// getter] input of the curve. Without a default the curve stands alone.
Value wrap_with_default(const Object& f, const Value& getter, Array curve) {
  const Value* d = member(f, "default");
  if (!d) return curve;
  return Array{"case", Array{"==", Array{"typeof", getter}, "number"}, std::move(curve), wrap_literal(*d)};
}

// In order of preference: the function's own default, the property's default, an empty image name,
// null.
Value legacy_fallback(const Object& f, const PropertySpec& spec) {
  if (const Value* d = member(f, "default")) return wrap_literal(*d);
  if (spec.default_value) return wrap_literal(expression::to_json_value(*spec.default_value));
  if (spec.value_type.is(Kind::ResolvedImage)) return "";
  return nullptr;
}

// "match" takes no boolean labels and, of numbers, only integers up to
// 2^53 - 1; categorical stops at 1.5 or 2^60 are valid all the same, so
// such stops are tested one by one with "==" instead.
bool takes_case_form(const std::vector<Stop>& stops) {
  if (stops.empty()) return false;
  // The first stop alone decides for booleans. Numbers take the case form as soon as one of them
  // is no valid label: stops 1 and 2 give "match", 1 and 1.5 give "case".
  if (stops.front().input.is_bool()) return true;
  std::vector<Value> inputs;
  inputs.reserve(stops.size());
  for (const Stop& s : stops) inputs.push_back(s.input);
  return std::ranges::all_of(inputs, &Value::is_number) && !are_match_labels(inputs);
}

MapError too_complex() { return MapError::invalid(fmt::format("expression: {}", expression::kTooComplex)); }

std::expected<Value, MapError> convert_property_function(const Object& f, const PropertySpec& spec,
                                                         bool exponential_default, const std::vector<Stop>& stops) {
  const std::string type = function_type(f, exponential_default);
  const Value getter = property_getter(f);
  // The getter is written once per stop in the case form, else once, and
  // once more beside the default; the default once. A zoom-and-property
  // function writes them again for every zoom.
  const bool case_form = type == "categorical" && takes_case_form(stops);
  const Value* d = member(f, "default");
  // Charged before the curve is built: three boolean stops charge four copies of the getter, three
  // interval stops two.
  if (!charge_copies((case_form ? stops.size() : 1) + 1, getter) || (d && !charge_copies(1, *d)))
    return std::unexpected(too_complex());
  if (type == "interval") {
    Array curve{"step", Array{"number", getter}};
    for (const Stop& s : stops) append_stop_pair(curve, s.input, s.output, true);
    fix_degenerate_step(curve);
    return wrap_with_default(f, getter, std::move(curve));
  }
  if (type == "exponential") {
    Array curve = interpolate_curve(f, Array{"number", getter});
    for (const Stop& s : stops) append_stop_pair(curve, s.input, s.output, false);
    return wrap_with_default(f, getter, std::move(curve));
  }
  if (type == "categorical") {
    if (case_form) {
      Array curve{"case"};
      for (const Stop& s : stops) {
        curve.push_back(Array{"==", getter, s.input});
        curve.push_back(s.output);
      }
      curve.push_back(legacy_fallback(f, spec));
      return curve;
    }
    Array curve{"match", getter};
    for (const Stop& s : stops) append_stop_pair(curve, s.input, s.output, false);
    curve.push_back(legacy_fallback(f, spec));
    return curve;
  }
  return std::unexpected(MapError::invalid("Unknown property function type " + type));
}

std::string_view assertion_name(const expression::ExprType& type) {
  switch (type.kind()) {
    case Kind::Number: return "number";
    case Kind::String: return "string";
    case Kind::Boolean: return "boolean";
    case Kind::Color: return "to-color";
    case Kind::Object: return "object";
    // No operator asserts formatted text or an image: the value is read as
    // a string, which the parser then adapts to the property's type.
    case Kind::Formatted:
    case Kind::ResolvedImage: return "string";
    default: return "value";
  }
}

// Passes the feature's own value through. With a default of 12, a number property gives ["number",
// ["get", "p"], 12]; without a default, only a string property gets a type assertion.
Value identity_function(const Object& f, const PropertySpec& spec) {
  const Value getter = property_getter(f);
  const expression::ExprType& type = spec.value_type;
  const Value* d = member(f, "default");
  if (!d) return type.is(Kind::String) ? Value(Array{"string", getter}) : getter;
  if (type.is(Kind::Array)) {
    const std::string item = type.item() ? type.item()->to_string() : "value";
    // The length slot is written even when the type sets none, so that the getter stays the fourth
    // element.
    const Value length = type.length() ? Value(*type.length()) : Value();
    return Array{"array", item, length, getter, wrap_literal(*d)};
  }
  if (type.is(Kind::Enum)) {
    Array labels(type.enum_values().begin(), type.enum_values().end());
    // A value among the keywords is returned unchanged by the second getter; any other value gives
    // the default.
    return Array{"match", getter, std::move(labels), getter, *d};
  }
  return Array{assertion_name(type), getter, wrap_literal(*d)};
}

// Only the first stop is examined; one like [{"zoom": 5, "value": 1}, 2] marks the combined form.
bool is_zoom_and_property(const Array& stops) {
  if (stops.empty()) return false;
  const Array* first = stops.front().as_array();
  return first && !first->empty() && first->front().is_object();
}

std::expected<Value, MapError> zoom_and_property_function(const Object& f, const PropertySpec& spec,
                                                          bool interpolatable, const std::vector<Stop>& stops) {
  struct Group {
    Value zoom;
    std::vector<Stop> stops;
  };
  // Groups in the order their zooms first appear, found by key: a search
  // through the groups for every stop is quadratic in a long stop list.
  std::vector<Group> groups;
  std::unordered_map<std::string, std::size_t> group_of_zoom;
  for (const Stop& s : stops) {
    const Object* input = s.input.as_object();
    Value zoom = input ? member_or_null(*input, "zoom") : Value();
    // A later stop whose input is no object gets a null zoom and value and joins the group for
    // null.
    Stop inner{input ? member_or_null(*input, "value") : Value(), s.output};
    // groups.size() is the index the new group will get. The key is computed before zoom is moved.
    const auto [at, added] = group_of_zoom.try_emplace(same_json_key(zoom), groups.size());
    if (added) groups.push_back(Group{std::move(zoom), {}});
    groups[at->second].stops.push_back(std::move(inner));
  }
  // "base" and "colorSpace" describe the zoom curve only.
  Object per_zoom;
  for (std::string_view key : {"type", "property", "default"}) {
    if (const Value* v = member(f, key)) per_zoom.emplace(key, *v);
  }
  // Stops at zooms 0, 0 and 10 give two groups, so the curve becomes [..., 0, first, 10, second],
  // where first is the property curve over the first two stops.
  Array curve = interpolatable ? Array{interpolate_operator(f), Array{"linear"}, Array{"zoom"}}
                               : Array{"step", Array{"zoom"}};
  for (const Group& g : groups) {
    auto output = convert_property_function(per_zoom, spec, interpolatable, g.stops);
    if (!output) return output;
    append_stop_pair(curve, g.zoom, std::move(*output), !interpolatable);
  }
  if (!interpolatable) fix_degenerate_step(curve);
  return curve;
}

}  // namespace

// Arrays, objects and null need "literal" around them; a bare array would be read as an operator
// call.
Value wrap_literal(Value value) {
  if (value.is_bool() || value.is_number() || value.is_string()) return value;
  return Array{"literal", std::move(value)};
}

// "{name} ({ref})" becomes ["concat", ["get", "name"], " (", ["get", "ref"], ")"] and "{name}"
// alone becomes ["to-string", ["get", "name"]]. Text without tokens comes back unchanged, and a
// brace that is never closed stays text.
Value convert_token_string(std::string_view text) {
  Array pieces{"concat"};
  std::size_t done = 0;  // end of the previous token
  std::size_t open = 0;
  while ((open = text.find('{', open)) != std::string_view::npos) {
    const std::size_t close = text.find_first_of("{}", open + 1);
    if (close == std::string_view::npos) break;
    // "{{x}" holds the token {x}; "{}" holds none.
    if (text[close] == '{' || close == open + 1) {
      open = close;
      continue;
    }
    // done stays behind while open skips braces that start no token, so the skipped text is still
    // copied here or as the tail.
    if (open > done) pieces.emplace_back(text.substr(done, open - done));
    pieces.push_back(Array{"get", text.substr(open + 1, close - open - 1)});
    done = open = close + 1;
  }
  if (pieces.size() == 1) return text;
  if (done < text.size()) {
    pieces.emplace_back(text.substr(done));
    return pieces;
  }
  if (pieces.size() == 2) return Array{"to-string", std::move(pieces[1])};
  return pieces;
}

std::expected<Value, MapError> convert_function(const Object& f, const PropertySpec& spec, bool interpolatable,
                                                bool tokens) {
  const Value* stops_json = member(f, "stops");
  if (!stops_json || !stops_json->is_array()) return identity_function(f, spec);
  const Array& raw_stops = *stops_json->as_array();

  const bool zoom_and_property = is_zoom_and_property(raw_stops);
  const bool zoom_function = !zoom_and_property && !member(f, "property");

  std::vector<Stop> stops;
  stops.reserve(raw_stops.size());
  for (const Value& raw : raw_stops) {
    const Array* pair = raw.as_array();
    // A malformed stop is kept, with null for whatever it lacks.
    Value input = pair && !pair->empty() ? pair->front() : Value();
    Value output = pair && pair->size() >= 2 ? (*pair)[1] : Value();
    // Tokens are expanded only in the outputs of pure zoom functions; with a property involved,
    // "{name}" stays plain text.
    if (output.is_string() && zoom_function && tokens) {
      output = convert_token_string(*output.as_string());
    } else {
      output = wrap_literal(std::move(output));
    }
    stops.push_back({std::move(input), std::move(output)});
  }

  // Tested before the property form, because a combined function can hold "property" too and
  // zoom_function is false for both.
  if (zoom_and_property) return zoom_and_property_function(f, spec, interpolatable, stops);
  if (!zoom_function) return convert_property_function(f, spec, interpolatable, stops);

  const std::string type = function_type(f, interpolatable);
  Array curve;
  if (type == "exponential") {
    curve = interpolate_curve(f, Array{"zoom"});
  } else if (type == "interval") {
    curve = Array{"step", Array{"zoom"}};
  } else {
    return std::unexpected(MapError::invalid(fmt::format("Unknown zoom function type \"{}\"", type)));
  }
  const bool step = type == "interval";
  for (const Stop& s : stops) append_stop_pair(curve, s.input, s.output, step);
  // Interpolate curves come through here too; the test of the first element leaves them alone.
  fix_degenerate_step(curve);
  return curve;
}

}  // namespace orv_piece_map::style
