// orv-mvt-dump: decodes one vector tile (raw or gzipped) and prints its
// layers and features as JSON.

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "orv/base/program_args.hpp"
#include "orv/base/program_input.hpp"
#include "orv/base/program_output.hpp"
#include "orv/json/writer.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/piece_map/source/gzip.hpp"

namespace {

using namespace orv_piece_map;

constexpr const char* kUsage =
    "usage: orv-mvt-dump TILE_FILE\n"
    "Decodes a vector tile (raw or gzipped) and prints its layers and features\n"
    "(id, type, properties, geometry) as JSON on standard output.\n";

void write_value(orv_json::Writer& w, const expression::ExprValue& value) {
  if (const bool* b = value.as_boolean()) w.boolean(*b);
  else if (const double* n = value.as_number()) w.number(*n);
  else if (const std::string* s = value.as_string()) w.string(*s);
  else w.null();
}

// Written out feature by feature: features share their layer's keys and
// values, so a small tile whose features all name one long text prints
// far more than it holds, and the whole text must never be in memory.
void print_json(const std::vector<mvt::TileLayer>& layers) {
  std::string out;
  orv_json::Writer w(out);
  const auto flush = [&] {
    std::cout << out;
    out.clear();
  };
  w.begin_object().key("layers").begin_array();
  for (const auto& layer : layers) {
    w.begin_object().key("name").string(layer.name);
    w.key("version").number(std::uint64_t{layer.version}).key("extent").number(std::uint64_t{layer.extent});
    w.key("features").begin_array();
    for (const auto& feature : layer.features) {
      // Output that cannot be written ends the dump; main tells of it.
      if (!std::cout) return;
      w.begin_object().key("id");
      if (feature.id) write_value(w, *feature.id);
      else w.null();
      w.key("type").string(mvt::geometry_type_name(feature.type)).key("properties").begin_object();
      // By key, so a dump does not depend on the order the tile lists tags in.
      std::vector<std::pair<std::string_view, const expression::ExprValue*>> entries;
      for (const auto& [key, value] : feature.properties) entries.emplace_back(key, &value);
      std::ranges::sort(entries, {}, &std::pair<std::string_view, const expression::ExprValue*>::first);
      for (const auto& [key, value] : entries) {
        w.key(key);
        write_value(w, *value);
      }
      w.end_object().key("geometry").begin_array();
      for (const auto part : feature.geometry.parts()) {
        w.begin_array();
        for (const auto& p : part) w.begin_array().number(p.x).number(p.y).end_array();
        w.end_array();
      }
      w.end_array().end_object();
      flush();
    }
    w.end_array().end_object();
  }
  w.end_array().end_object();
  out += '\n';
  flush();
}

int run_program(int argc, char** argv) {
  const auto args = orv::read_program_args_or_status("orv-mvt-dump", kUsage, argc, argv);
  if (!args) return args.error();
  if (args->operands.size() != 1) return orv::usage_error("orv-mvt-dump", "expected one TILE_FILE", kUsage);
  const std::string& path = args->operands[0];
  const auto file = orv::read_program_input(path);
  if (!file) {
    std::fprintf(stderr, "orv-mvt-dump: %s\n", file.error().c_str());
    return 1;
  }
  std::vector<std::uint8_t> bytes(file->begin(), file->end());
  if (source::looks_gzipped(bytes)) {
    auto expanded = source::read_gzip_member(bytes);
    if (!expanded) {
      std::fprintf(stderr, "orv-mvt-dump: %s: %s\n", path.c_str(), expanded.error().to_string().c_str());
      return 1;
    }
    bytes = std::move(*expanded);
  }
  auto layers = mvt::decode_tile(bytes);
  if (!layers) {
    std::fprintf(stderr, "orv-mvt-dump: %s: %s\n", path.c_str(), layers.error().to_string().c_str());
    return 1;
  }
  print_json(*layers);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("orv-mvt-dump", run_program(argc, argv)); }
