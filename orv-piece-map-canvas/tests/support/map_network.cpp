/*
 * Sets up a simulated network over a temporary folder and fills it with a small map. The
 * MapNetwork constructor ties clock, network, slot and client together, and its write method puts
 * files where the directory route serves them. MapFiles uses that to write an archive, a TileJSON
 * document with its loose tiles, a sprite and the style that names them. Style and files find each
 * other through names made from the same tag and base, so both must be passed alike.
 */
#include "support/map_network.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "orv/piece_map/source/pmtiles_format.hpp"

namespace orv_piece_map_canvas::testing {

namespace fs = std::filesystem;
using namespace orv_piece_map::testing;

Bytes square_tile(const std::string& layer, const std::string& kind) {
  // A path in the vector tile encoding: move to one point, draw three lines, close. The numbers
  // are steps from the previous point, so (0, 0), (100, 0), (0, 100), (-100, 0) trace the corners
  // (0, 0), (100, 0), (100, 100), (0, 100).
  const std::vector<std::uint32_t> square = {command(1, 1), zigzag32(0),    zigzag32(0),    command(2, 3),
                                             zigzag32(100), zigzag32(0),    zigzag32(0),    zigzag32(100),
                                             zigzag32(-100), zigzag32(0),   command(7, 1)};
  LayerSpec spec;
  spec.name = layer;
  spec.keys = {"kind"};
  spec.values = {string_value(kind)};
  // The tags {0, 0} join key 0 to value 0 of the layer's tables, which gives "kind" its value;
  // geometry type 3 is a polygon.
  spec.features = {feature_message(1, {0, 0}, 3, square)};
  return tile_message({layer_message(spec)});
}

// Members are initialised in the order of their declaration, so clock, network and slot exist when
// the client's initialiser installs the network and hands over the slot. The folder and its path
// follow, before the body serves them.
MapNetwork::MapNetwork()
    : clock(std::make_shared<orv_part_http::simulation::ManualClock>()),
      network(orv_part_http::simulation::SimulatedNetwork::create(clock)),
      slot(std::make_shared<orv_part_http::client::SimulationSlot>()),
      client([&] {
        slot->install(network);
        orv_part_http::client::ClientConfig config;
        config.simulation_slot = slot;
        return orv_part_http::client::HttpClient::from_config(std::move(config));
      }()) {
  // Longer than the 10 ms that run moves the clock between polls, so an answer takes more than one
  // step.
  network->set_latency(20ms);
  files = orv_part_http::simulation::DirectoryRoute::create(dir, std::string(kBase));
  files->install(*network);
}

void MapNetwork::write(const std::string& path, const Bytes& bytes) {
  // Opening the stream truncates an existing file, so writing a path again replaces its content.
  const fs::path file = dir / path;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

void MapNetwork::write(const std::string& path, std::string_view text) { write(path, Bytes(text.begin(), text.end())); }

// File names are appended straight to the base, which must therefore end in a slash. Tag and base
// go into the JSON unescaped, so neither may hold a quote or a backslash.
std::string MapFiles::style(const std::string& tag, std::string_view base_view) {
  const std::string base(base_view);
  return R"({"version": 8, "name": "test map", "sprite": ")" + base + R"(sprite",
    "sources": {
      "base": {"type": "vector", "url": "pmtiles://)" + base + "world-" + tag + R"(.pmtiles"},
      "roads": {"type": "vector", "url": ")" + base + "roads-" + tag + R"(.json"}
    },
    "layers": [
      {"id": "bg", "type": "background"},
      {"id": "water", "type": "fill", "source": "base", "source-layer": "water-)" + tag + R"(",
       "filter": ["==", ["get", "kind"], ")" + tag + R"("]},
      {"id": "roads", "type": "line", "source": "roads", "source-layer": "roads-)" + tag + R"("}
    ]})";
}

void MapFiles::write(MapNetwork& net, const std::string& tag, std::string_view base_view) {
  const std::string base(base_view);
  ArchiveSpec archive;
  // Leaves just the tiles added below: 1 + 4 + 16 = 21 for zooms 0 to 2.
  archive.tiles.clear();
  for (std::uint8_t z = 0; z <= 2; ++z)
    for (std::uint32_t x = 0; x < (1u << z); ++x)
      for (std::uint32_t y = 0; y < (1u << z); ++y)
        archive.tiles[orv_piece_map::source::tile_id(z, x, y)] = gzip(square_tile("water-" + tag, tag));
  // In PMTiles 2 stands for gzip. It has to agree with the gzip call above, since readers unpack
  // the tiles by this field.
  archive.tile_compression = 2;
  archive.internal_compression = 2;
  archive.max_zoom = 2;
  archive.leaf_size = 4;
  // More than the 16384 bytes read when an archive is opened, so fetching a tile takes a further
  // range request.
  archive.padding = 20000;
  archive.metadata = R"({"attribution": "&copy; <a href=\"https://osm.example/\">OpenStreetMap</a> contributors"})";
  net.write("world-" + tag + ".pmtiles", pmtiles_archive(archive));
  net.write("roads-" + tag + ".json",
            R"({"tiles": [")" + base + "roads-" + tag + R"(/{z}/{x}/{y}.pbf"], "maxzoom": 2,
                "attribution": "<a href=\"https://roads.example/\">Roads )" + tag + R"(</a>"})");
  // Written to the paths that the template above expands to. These tiles are not compressed,
  // unlike those in the archive, so both kinds of body get loaded.
  for (std::uint8_t z = 0; z <= 2; ++z)
    for (std::uint32_t x = 0; x < (1u << z); ++x)
      for (std::uint32_t y = 0; y < (1u << z); ++y)
        net.write("roads-" + tag + "/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".pbf",
                  square_tile("roads-" + tag, tag));
  // The sprite is written at double density only. The pin fills the 3 by 2 pixel sheet, which at
  // pixelRatio 2 is 1.5 by 1 in style units.
  net.write("sprite@2x.json", R"({"pin": {"x": 0, "y": 0, "width": 3, "height": 2, "pixelRatio": 2}})");
  // A 3 × 2 RGBA PNG.
  net.write("sprite@2x.png",
            Bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
                  0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9D,
                  0x74, 0x66, 0x1A, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
                  0xCF, 0xC0, 0xF0, 0x1F, 0x86, 0x19, 0x90, 0x39, 0x00, 0x9B, 0x7E, 0x0B, 0xF5, 0x72, 0xB0,
                  0xB9, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82});
  net.write("style.json", style(tag, base));
}

// The order matters: each write replaces style.json, so writing b last leaves it naming b's files.
// The style of a is then written under a name of its own.
void MapFiles::write_a_and_b(MapNetwork& net) {
  write(net, "a");
  write(net, "b");
  net.write("style-a.json", style("a"));
}

}  // namespace orv_piece_map_canvas::testing
