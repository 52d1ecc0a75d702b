// orv-map-draw: draws one vector tile (raw or gzipped) with a style, as a
// raster tile of the map is drawn, and prints its drawing items one a line.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "orv/base/number.hpp"
#include "orv/base/program_args.hpp"
#include "orv/base/program_input.hpp"
#include "orv/base/program_output.hpp"
#include "orv/json/parse.hpp"
#include "orv/piece_map/geo/geography.hpp"
#include "orv/piece_map/render/item_text.hpp"
#include "orv/piece_map/render/overlays.hpp"
#include "orv/piece_map/render/raster_tile.hpp"
#include "orv/piece_map/source/gzip.hpp"

namespace {

using namespace orv_piece_map;

// Problems travel as exceptions: the helpers throw BadArgument for a malformed argument and
// Failure for input that cannot be read or decoded, and run_program turns them into a usage error
// or status 1. The run checks the tile ids and zoom first, then loads the sprite, markers, style
// and tile. The tile is decoded once and shared by the style's vector sources, the raster tile is
// rendered, and markers are appended to its items. Printing comes last, so a failed run prints no
// items.
constexpr const char* kUsage =
    "usage: orv-map-draw [--zoom Z] [--at Z/X/Y] [--sprite INDEX_JSON] [--markers MARKERS_JSON]\n"
    "                    STYLE TILE Z/X/Y\n"
    "Draws TILE (a vector tile, raw or gzipped, with the id Z/X/Y) for every vector\n"
    "source of the style, as the raster tile --at (default: the same id) at zoom Z\n"
    "(default: the raster tile's zoom), and prints the drawing items one a line.\n"
    "A sprite index stands for a sheet image 1;\n"
    "markers ([{\"lon\", \"lat\", \"title\", \"subtitle\", \"color\": [r, g, b, a]}])\n"
    "are drawn over the tile.\n";

// Thrown for a file that cannot be read, parsed or decoded. The text is printed after the program
// name, so throwers that know the path put it in front.
struct Failure {
  std::string message;
};

// An argument that does not say what it must: a usage error, not a failed run.
struct BadArgument {
  std::string message;
};

std::string read_file(const std::string& path) {
  auto bytes = orv::read_program_input(path);
  if (!bytes) throw Failure{bytes.error()};
  return std::move(*bytes);
}

// The parser sees only text, so the path is added here to tell which of several JSON files is at
// fault.
orv_json::Value read_json(const std::string& path) {
  auto json = orv_json::parse(read_file(path));
  if (!json) throw Failure{path + ": " + json.error().message};
  return std::move(*json);
}

template <class T>
T number_part(std::string_view text, std::string_view what) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: from_chars stops at the "a" of "12a" without an error, so
  // the end is compared as well. Empty text, a minus sign and a value too large for the unsigned
  // types used here are reported through error.
  if (error != std::errc() || end != text.data() + text.size()) throw BadArgument{"bad " + std::string(what)};
  return value;
}

camera::TileId parse_tile_id(std::string_view text) {
  // For "3/4/2" the slashes are at 1 and 3, giving the parts "3", "4" and "2". A further slash
  // ends up in the last part, where number_part refuses it.
  const std::size_t a = text.find('/'), b = text.find('/', a == std::string_view::npos ? a : a + 1);
  if (a == std::string_view::npos || b == std::string_view::npos) throw BadArgument{"tile id is not Z/X/Y"};
  camera::TileId id;
  const auto z = number_part<unsigned>(text.substr(0, a), "tile zoom");
  // Checked before the cast to eight bits, where 256 would turn into 0. The limit also keeps the
  // shifts below within the width of a 32-bit column or row.
  if (z > 22) throw BadArgument{"tile zoom above 22"};
  id.z = static_cast<std::uint8_t>(z);
  id.x = number_part<std::uint32_t>(text.substr(a + 1, b - a - 1), "tile column");
  id.y = number_part<std::uint32_t>(text.substr(b + 1), "tile row");
  // A level z has 2^z columns and rows, so the shift leaves 0 for valid numbers only: at zoom 3, 7
  // >> 3 is 0 and 8 >> 3 is 1.
  if (id.x >> id.z != 0 || id.y >> id.z != 0) throw BadArgument{"tile outside its zoom level"};
  return id;
}

// Only the index is read; no picture file is opened for the sheet.
std::shared_ptr<const render::SpriteSheet> sprite_from(const std::string& path) {
  auto index = render::parse_sprite_index(read_json(path));
  if (!index) throw Failure{path + ": " + index.error().to_string()};
  return std::make_shared<const render::SpriteSheet>(
      render::SpriteSheet{std::move(*index), orv_core::image::Image(1, {}, {})});
}

// Markers are read leniently: a missing or mistyped coordinate becomes 0 and a missing or mistyped
// text becomes empty. Only a top level that is not an array is a failure.
MarkerList markers_from(const std::string& path) {
  const orv_json::Value json = read_json(path);
  const auto* items = json.as_array();
  if (!items) throw Failure{path + ": markers are not an array"};
  MarkerList out;
  for (const orv_json::Value& item : *items) {
    MapMarker marker;
    const auto number = [&](std::string_view key) {
      const orv_json::Value* v = item.find(key);
      return v ? v->as_double().value_or(0) : 0.0;
    };
    const auto text = [&](std::string_view key) {
      const orv_json::Value* v = item.find(key);
      return v && v->as_string() ? std::string(*v->as_string()) : std::string();
    };
    marker.lon = number("lon"), marker.lat = number("lat");
    marker.title = text("title"), marker.subtitle = text("subtitle");
    // A colour counts only as an array of exactly four entries; otherwise the marker keeps its
    // default. Within it, an entry that is not a number becomes 0, or 1 for the alpha.
    if (const orv_json::Value* c = item.find("color"); c && c->as_array() && c->as_array()->size() == 4) {
      const auto& a = *c->as_array();
      marker.color = {a[0].as_double().value_or(0), a[1].as_double().value_or(0), a[2].as_double().value_or(0),
                      a[3].as_double().value_or(1)};
    }
    // Ids follow the array order from 1, since the size is taken before the marker is added.
    out.emplace_back(out.size() + 1, std::move(marker));
  }
  return out;
}

int run(const orv::ProgramArgs& args) {
  if (args.operands.size() != 3) throw BadArgument{"expected STYLE TILE Z/X/Y"};
  const std::vector<std::string>& positional = args.operands;
  const camera::TileId id = parse_tile_id(positional[2]);
  std::optional<double> zoom;
  std::optional<camera::TileId> at;
  // Options are gone through twice: this pass checks values without opening a file, so a bad
  // --zoom is reported before an unreadable --sprite, whatever their order. A later entry for the
  // same option replaces an earlier one.
  for (const auto& [option, value] : args.options) {
    if (option == "--zoom") {
      zoom = orv::number::parse_double(value);
      // The finite test is needed besides the range test below, because a NaN compares false with
      // both limits and would pass it.
      if (!zoom || !std::isfinite(*zoom)) throw BadArgument{"bad zoom " + value};
      // The map's camera never leaves these zooms; past them the tile's
      // size overflows to infinity or shrinks to nothing.
      if (*zoom < 0 || *zoom > kMaxZoom)
        throw BadArgument{fmt::format("zoom {} is outside 0..{}", value, kMaxZoom)};
    } else if (option == "--at") {
      at = parse_tile_id(value);
    }
  }
  std::shared_ptr<const render::SpriteSheet> sprite;
  MarkerList markers;
  for (const auto& [option, value] : args.options) {
    if (option == "--sprite") sprite = sprite_from(value);
    else if (option == "--markers") markers = markers_from(value);
  }
  auto style = style::parse_style(read_json(positional[0]));
  if (!style) throw Failure{positional[0] + ": " + style.error().to_string()};
  const std::string bytes_text = read_file(positional[1]);
  std::vector<std::uint8_t> bytes(bytes_text.begin(), bytes_text.end());
  // Raw tiles skip this step and go to the decoder as read.
  if (source::looks_gzipped(bytes)) {
    auto expanded = source::read_gzip_member(bytes);
    if (!expanded) throw Failure{positional[1] + ": " + expanded.error().to_string()};
    bytes = std::move(*expanded);
  }
  auto layers = mvt::decode_tile(bytes);
  if (!layers) throw Failure{positional[1] + ": " + layers.error().to_string()};
  const auto tile = std::make_shared<const render::DecodedTile>(id, std::move(*layers));
  std::vector<std::pair<std::string, render::SharedTile>> tiles;
  // Each vector source gets the same shared tile under its own name; other sources are left out.
  // This must run before the style is moved from below.
  for (const auto& [name, source] : style->sources)
    if (source.vector()) tiles.emplace_back(name, tile);
  const auto shared_style = std::make_shared<const style::MapStyle>(std::move(*style));
  const camera::TileId raster = at.value_or(id);
  // The default comes from the raster tile, not the decoded one: with TILE 3/4/2 and --at 5/16/8
  // the zoom is 5.
  const double draw_zoom = zoom.value_or(raster.z);
  render::TileDrawing drawing = render::render_raster_tile(shared_style, raster, draw_zoom, tiles, sprite);
  if (!markers.empty()) {
    // The tile's own camera: its centre in the middle of the square.
    const double s = kWorldSize / std::exp2(raster.z);
    // Adding half a tile gives the centre: for 1/1/0, s is half the world, so the point is three
    // quarters across and one quarter down.
    const LonLat centre = world_to_lonlat((raster.x + 0.5) * s, (raster.y + 0.5) * s);
    const auto camera = camera::Camera::make(centre.lon, centre.lat, draw_zoom, 0, drawing.width, drawing.height);
    orv_spec::DrawList list;
    render::draw_markers(list, camera, markers);
    // Appended after the tile's own items, which puts the markers last in the drawing order.
    for (orv_spec::DrawItem& item : list.take()) drawing.items.push_back(std::move(item));
  }
  std::cout << render::items_text(drawing.items);
  return 0;
}

int run_program(int argc, char** argv) {
  static constexpr orv::OptionSpec kOptions[] = {
      {"--zoom", true}, {"--at", true}, {"--sprite", true}, {"--markers", true}};
  const auto args = orv::read_program_args_or_status("orv-map-draw", kUsage, argc, argv, kOptions);
  if (!args) return args.error();
  // Only the two types thrown by the helpers are caught; any other exception leaves run_program.
  try {
    return run(*args);
  } catch (const BadArgument& bad) {
    return orv::usage_error("orv-map-draw", bad.message, kUsage);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "orv-map-draw: %s\n", failure.message.c_str());
    return 1;
  }
}

}  // namespace

// finish_output receives the status once run_program has returned, so it acts after the last item
// has been written to the stream.
int main(int argc, char** argv) { return orv::finish_output("orv-map-draw", run_program(argc, argv)); }
