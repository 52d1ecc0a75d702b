// orv-style-check [--lang LANGUAGE] [--zoom Z] STYLE_FILE
//
// Reads a GL style document the way the map does (the label-language rewrite
// first when a language is given) and prints its sources and layers with
// every property's value resolved at the zoom for a feature without data,
// or the error text the map would show.

#include <cstdio>
#include <iostream>
#include <string>

#include "orv/base/number.hpp"
#include "orv/base/program_args.hpp"
#include "orv/base/program_input.hpp"
#include "orv/base/program_output.hpp"
#include "orv/json/parse.hpp"
#include "orv/piece_map/expression/json_value.hpp"
#include "orv/piece_map/style/label_language.hpp"
#include "orv/piece_map/style/style.hpp"

namespace {

namespace ex = orv_piece_map::expression;
namespace st = orv_piece_map::style;

constexpr const char* kUsage =
    "usage: orv-style-check [--lang LANGUAGE] [--zoom Z] STYLE_FILE\n"
    "Reads a style document and prints its sources and its layers with their\n"
    "types and property values at zoom Z (default 0): unset properties show\n"
    "their defaults; \"zoom\" and \"data\" mark values that vary. On a failure\n"
    "prints the error text and exits with 1.\n";

std::string value_text(const ex::ExprValue& value) { return ex::json_value_text(ex::to_json_value(value)); }

// Prints one line per source. A source is either a vector source or another kind, so `other()` is
// read only once `vector()` has come back null.
void print_source(const std::string& name, const st::StyleSource& source) {
  std::cout << "source " << name << ": ";
  const auto* vector = source.vector();
  if (!vector) {
    std::cout << (source.other()->type.empty() ? "(no type)" : source.other()->type) << " (not loaded)\n";
    return;
  }
  std::cout << "vector";
  if (vector->url) std::cout << " url=" << *vector->url;
  if (!vector->tiles.empty()) std::cout << " tiles=" << vector->tiles.size();
  // The cast to int makes the zoom print as digits even if its type is a single byte, which a
  // stream would write as a character.
  if (vector->minzoom) std::cout << " minzoom=" << int(*vector->minzoom);
  if (vector->maxzoom) std::cout << " maxzoom=" << int(*vector->maxzoom);
  std::cout << "\n";
}

// Prints a heading line and then one indented line per property of the layer's kind. Optional
// parts are left out when unset, so a heading can read "layer roads: line source=osm/road
// zoom=5..14 filtered".
void print_layer(const st::StyleLayer& layer, const ex::EvaluationContext& ctx) {
  std::cout << "layer " << layer.id << ": " << (layer.kind.name().empty() ? "(no type)" : layer.kind.name());
  if (layer.source) std::cout << " source=" << *layer.source;
  if (layer.source_layer) std::cout << "/" << *layer.source_layer;
  std::cout << " zoom=" << orv::number::format_shortest(layer.minzoom) << ".."
            << orv::number::format_shortest(layer.maxzoom);
  if (layer.filter) std::cout << " filtered";
  if (!layer.visible) std::cout << " hidden";
  std::cout << "\n";
  for (const auto& [key, property] : layer.kind.properties()) {
    // The value holds for the context's zoom and no feature. The marks after it are independent of
    // one another: "(zoom)" says another --zoom may change it, "(data)" that a real feature may.
    std::cout << "  " << key << " = " << value_text(property->evaluate_value(ctx));
    if (!property->is_non_default()) std::cout << " (default)";
    if (!property->expression.zoom_constant) std::cout << " (zoom)";
    if (!property->feature_constant) std::cout << " (data)";
    std::cout << "\n";
  }
}

// Checks the arguments, then reads, parses, localizes and resolves the style. Bad arguments end in
// a usage error before the file is touched; a file that cannot be read or parsed gives 1.
int run_program(int argc, char** argv) {
  static constexpr orv::OptionSpec kOptions[] = {{"--lang", true}, {"--zoom", true}};
  const auto args = orv::read_program_args_or_status("orv-style-check", kUsage, argc, argv, kOptions);
  if (!args) return args.error();
  if (args->operands.size() != 1) return orv::usage_error("orv-style-check", "expected one STYLE_FILE", kUsage);
  const std::string& path = args->operands[0];
  const std::string language = args->value("--lang").value_or("");
  double zoom = 0;
  // Without --zoom the value stays 0. Text that is not a number is refused rather than taken as 0,
  // which would print values for a zoom nobody asked for.
  if (const auto text = args->value("--zoom")) {
    const auto z = orv::number::parse_double(*text);
    if (!z) return orv::usage_error("orv-style-check", "bad zoom " + *text, kUsage);
    zoom = *z;
  }

  const auto text = orv::read_program_input(path);
  if (!text) {
    std::cerr << "orv-style-check: " << text.error() << "\n";
    return 1;
  }
  auto document = orv_json::parse_lossy(*text);
  if (!document) {
    std::cerr << "orv-style-check: " << path << ": style JSON: " << document.error().message << "\n";
    return 1;
  }
  // The rewrite changes the parsed document in place, so it has to run before `parse_style` builds
  // the layers from it; afterwards it would not show in the output.
  if (!language.empty()) st::localize_text_fields(*document, language);
  const auto style = st::parse_style(*document);
  if (!style) {
    std::cerr << "orv-style-check: " << path << ": style: " << style.error().to_string() << "\n";
    return 1;
  }

  // Printing starts only once the whole style has parsed, so the failures above leave standard
  // output empty and write to standard error alone.
  if (style->name) std::cout << "name: " << *style->name << "\n";
  if (style->sprite) std::cout << "sprite: " << *style->sprite << "\n";
  for (const auto& [name, source] : style->sources) print_source(name, source);
  // Only the zoom is set and no feature is supplied; the same context serves every layer, which
  // keeps their values comparable.
  ex::EvaluationContext ctx;
  ctx.zoom = zoom;
  for (const st::StyleLayer& layer : style->layers) print_layer(layer, ctx);
  // This line comes last, after every source and layer has been printed, so its presence marks a
  // complete listing.
  std::cout << "ok: " << style->sources.size() << " sources, " << style->layers.size() << " layers\n";
  return 0;
}

}  // namespace

// `run_program` has done all its printing by the time its status is handed to `finish_output`.
int main(int argc, char** argv) { return orv::finish_output("orv-style-check", run_program(argc, argv)); }
