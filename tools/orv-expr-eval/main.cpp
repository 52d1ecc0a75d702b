// orv-expr-eval [--type T] EXPRESSION
//
// Reads a layer property's value (JSON text) for a property of type T the
// way a style does: an expression, a legacy function object or a plain value,
// with the style's rules for whole values ("zoom" only as the input of one
// top-level curve). Then reads evaluation inputs as JSON lines on standard
// input and prints one JSON line per input: the value, or {"error": "..."}.
//   input: {"zoom": 3, "properties": {...}, "id": 7, "geometry-type": "Point",
//           "feature-state": {...}, "global-state": {...}, "available-images": [...]}

#include <cstdio>
#include <expected>
#include <iostream>
#include <string>

#include "orv/base/number.hpp"
#include "orv/base/program_args.hpp"
#include "orv/base/program_input.hpp"
#include "orv/base/program_output.hpp"
#include "orv/json/parse.hpp"
#include "orv/piece_map/expression/json_value.hpp"
#include "orv/piece_map/expression/parser.hpp"
#include "orv/piece_map/expression/property_expression.hpp"
#include "orv/piece_map/style/property_value.hpp"

namespace {

namespace ex = orv_piece_map::expression;
using K = ex::ExprType::Kind;

// The property type and the expression are parsed once, before any input is read, and the parsed
// expression is then evaluated afresh for each input line. Each line is turned into a tile
// feature, state maps and image names local to one pass of the loop, and the evaluation context
// only points at them. An expression that does not parse ends the run with status 1, while a bad
// line or a failed evaluation prints an error object through print_error and the loop goes on.
// Results and these errors share standard output, so they stay in input order.
void print_error(std::string_view message) {
  std::cout << "{\"error\":" << ex::json_quote(message) << "}\n";
}

// "number", "array<number>", "array<string, 2>", ...; none when unknown.
std::optional<std::optional<ex::ExprType>> parse_type(std::string_view text) {
  // The two levels of optional in the result mean different things: an empty outer one is an
  // unknown type name, while a filled outer one holding an empty inner one is a known name that
  // sets no type.
  static const std::pair<std::string_view, K> simple[] = {
      {"number", K::Number},   {"string", K::String},       {"boolean", K::Boolean},
      {"color", K::Color},     {"object", K::Object},       {"formatted", K::Formatted},
      {"resolvedImage", K::ResolvedImage}, {"collator", K::Collator}, {"null", K::Null}};
  // Returning an empty inner optional fills the outer one, so the caller sees a known type and not
  // a failure.
  if (text == "any" || text == "value") return std::optional<ex::ExprType>();
  for (const auto& [name, kind] : simple)
    if (name == text) return std::optional<ex::ExprType>(kind);
  if (text == "array") return std::optional(ex::ExprType::array());
  if (text.starts_with("array<") && text.ends_with(">")) {
    // Drops the six characters of "array<" and the closing ">": "array<string, 2>" has 16
    // characters, so the 9 from position 6 are kept, giving "string, 2".
    std::string_view inner = text.substr(6, text.size() - 7);
    std::optional<std::size_t> length;
    if (const auto comma = inner.find(','); comma != std::string_view::npos) {
      std::string_view count = inner.substr(comma + 1);
      while (!count.empty() && count.front() == ' ') count.remove_prefix(1);
      // The spaces after the comma are gone by now, so "string, 2" is parsed as the count "2". A
      // count that does not parse makes the whole type unknown instead of an array of any length.
      length = orv::number::parse_int<std::size_t>(count);
      if (!length) return std::nullopt;
      inner = inner.substr(0, comma);
    }
    // The item type goes through the same function, so "array<array<number>>" nests, and an empty
    // item, as in "array<>", is unknown.
    auto item = parse_type(inner);
    if (!item) return std::nullopt;
    // An item type of "any" arrives here as an empty inner optional and is passed on as an array
    // without an item type; the length is kept either way.
    return std::optional(ex::ExprType::array(*item ? std::optional(**item) : std::nullopt, length));
  }
  return std::nullopt;
}

// A null pointer (the member is absent) and a value that is not an object both give an empty map,
// so callers that must tell them apart test the member themselves.
ex::PropertyMap to_map(const orv_json::Value* json) {
  ex::PropertyMap map;
  if (const auto* members = json ? json->as_object() : nullptr) {
    for (const auto& [name, value] : *members) map.emplace(name, ex::json_to_value(value));
  }
  return map;
}

}  // namespace

constexpr const char* kUsage =
    "usage: orv-expr-eval [--type T] EXPRESSION\n"
    "Reads EXPRESSION (JSON text) as a layer property's value would be read: an\n"
    "expression, a legacy function object ({\"stops\": ...}) or a plain value, for\n"
    "a property whose value type is T (number, string, boolean, color, array,\n"
    "array<number>, formatted, ...; any when absent),\n"
    "then reads evaluation inputs as JSON lines on standard input, such as\n"
    "  {\"zoom\": 3, \"properties\": {...}, \"id\": 7, \"geometry-type\": \"Point\"}\n"
    "(every member optional), and prints one JSON line per input: the value, or\n"
    "{\"error\": \"...\"}. A parse failure prints {\"error\": \"...\"} and exits 1.\n";

namespace {

// Evaluation errors do not change the status: a run whose inputs all fail to evaluate still
// returns 0. Only an expression that does not parse or a failed read returns 1.
int run_program(int argc, char** argv) {
  static constexpr orv::OptionSpec kOptions[] = {{"--type", true}};
  const auto args = orv::read_program_args_or_status("orv-expr-eval", kUsage, argc, argv, kOptions);
  if (!args) return args.error();
  if (args->operands.size() != 1) return orv::usage_error("orv-expr-eval", "expected one EXPRESSION", kUsage);
  std::optional<ex::ExprType> type;
  if (const auto name = args->value("--type")) {
    auto parsed = parse_type(*name);
    if (!parsed) return orv::usage_error("orv-expr-eval", "unknown type " + *name, kUsage);
    // "any" leaves type empty, just as when --type is absent, and both become K::Value in the spec
    // below.
    type = *parsed;
  }
  const std::string& expression = args->operands[0];
  const auto json = orv_json::parse(expression);
  if (!json) {
    print_error("expression JSON: " + json.error().message);
    return 1;
  }
  // Any type a layer property has, without a default and accepting feature data.
  const orv_piece_map::style::PropertySpec spec{type.value_or(ex::ExprType(K::Value)), std::nullopt, true};
  // Bounded as a style's values are together: a legacy function writes its
  // property once per stop, which from a long property would otherwise
  // build hundreds of megabytes out of an argument of a hundred kilobytes.
  const ex::DocumentParseBudget budget;
  // Both flags are worked out from the same spec, so the type given on the command line also
  // decides how a function may interpolate and whether tokens are read.
  const auto parsed = orv_piece_map::style::parse_property_value(
      *json, spec, orv_piece_map::style::is_interpolatable(spec), orv_piece_map::style::takes_tokens(spec));
  if (!parsed) {
    print_error(parsed.error().to_string());
    return 1;
  }

  std::string line;
  std::expected<bool, std::string> more;
  // The loop ends both on a read error and at the end of the input; more is declared outside it so
  // that the two can be told apart afterwards.
  while ((more = orv::read_line(stdin, line)) && *more) {
    // Blank lines print nothing, so output lines match the non-blank input lines. Counting "\r" as
    // blank covers empty lines that end in CRLF.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const auto input = orv_json::parse(line);
    if (!input || !input->is_object()) {
      print_error(input ? std::string("input is not an object") : "input JSON: " + input.error().message);
      continue;
    }
    // Built anew for each line, so no property, id or geometry type carries over from the line
    // before.
    orv_piece_map::mvt::TileFeature feature;
    // Set by any of the three feature members. An input such as {"zoom": 3} is evaluated with no
    // feature at all, which is not the same as a feature without properties.
    bool has_feature = false;
    if (const auto* p = input->find("properties")) {
      has_feature = true;
      for (auto& [name, value] : to_map(p)) feature.properties.emplace(name, std::move(value));
    }
    if (const auto* id = input->find("id")) {
      has_feature = true;
      // A null id still counts as having a feature, but leaves that feature without an id.
      if (!id->is_null()) feature.id = ex::json_to_value(*id);
    }
    if (const auto* g = input->find("geometry-type")) {
      has_feature = true;
      const orv_json::String* name = g->as_string();
      using G = orv_piece_map::mvt::GeometryType;
      // Names are matched exactly, so "point" or a value that is not a string gives Unknown.
      feature.type = !name ? G::Unknown
                     : *name == "Point" ? G::Point
                     : *name == "LineString" ? G::LineString
                     : *name == "Polygon" ? G::Polygon
                                          : G::Unknown;
    }
    const ex::PropertyMap feature_state = to_map(input->find("feature-state"));
    const ex::PropertyMap global_state = to_map(input->find("global-state"));
    ex::ImageNames images;
    const auto* image_list = input->find("available-images");
    // A value that is not an array leaves the set empty, yet the context still receives it below;
    // entries that are not strings are skipped.
    if (image_list && image_list->as_array()) {
      for (const auto& name : *image_list->as_array())
        if (const orv_json::String* s = name.as_string()) images.insert(*s);
    }
    ex::EvaluationContext ctx;
    // A zoom that is not a number is taken as 0; without the member the context keeps its own
    // initial zoom.
    if (const auto* zoom = input->find("zoom")) ctx.zoom = zoom->as_double().value_or(0);
    if (has_feature) ctx.feature = &feature;
    // The map exists in any case, but the context points at it only when the member is present.
    // Both maps, the feature and the images must outlive the evaluate call.
    if (input->find("feature-state")) ctx.feature_state = &feature_state;
    if (input->find("global-state")) ctx.global_state = &global_state;
    if (image_list) ctx.available_images = &images;

    const ex::EvalResult value = ex::evaluate(*parsed->expression, ctx);
    if (value) std::cout << ex::json_value_text(ex::to_json_value(*value)) << "\n";
    else print_error(value.error().to_string());
  }
  // Goes to standard error because it answers no input line; results printed before the failed
  // read stand.
  if (!more) {
    std::cerr << "orv-expr-eval: " << more.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("orv-expr-eval", run_program(argc, argv)); }
