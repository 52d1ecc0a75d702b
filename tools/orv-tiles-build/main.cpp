// orv-tiles-build: cuts a world TopoJSON topology (an object of land and one
// of countries) into vector tiles, written as DIR/Z/X/Y.mvt with the
// archive metadata in DIR/metadata.json, ready for orv-pmtiles-pack.

#include <cstdio>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "orv/base/number.hpp"
#include "orv/base/private_file.hpp"
#include "orv/base/program_args.hpp"
#include "orv/base/program_input.hpp"
#include "orv/base/program_output.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/piece_map/writer/topojson.hpp"
#include "orv/piece_map/writer/world_tiles.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orv_piece_map::writer;

constexpr const char* kUsage =
    "usage: orv-tiles-build TOPOJSON DIR [--max-zoom N] [--attribution TEXT]\n"
    "                       [--land OBJECT] [--countries OBJECT]\n"
    "Writes the layers water, land, boundaries and country_labels for zooms\n"
    "0..N (N at most 8, default 6) as DIR/Z/X/Y.mvt, and DIR/metadata.json;\n"
    "DIR must be new or empty.\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "orv-tiles-build: %s\n", message.c_str());
  return 1;
}

int run_program(int argc, char** argv) {
  static constexpr orv::OptionSpec kOptions[] = {
      {"--max-zoom", true}, {"--attribution", true}, {"--land", true}, {"--countries", true}};
  const auto args = orv::read_program_args_or_status("orv-tiles-build", kUsage, argc, argv, kOptions);
  if (!args) return args.error();
  if (args->operands.size() != 2) return orv::usage_error("orv-tiles-build", "expected TOPOJSON DIR", kUsage);
  // An empty name would put the tiles in the working folder, past the
  // new-or-empty check, and a failed run could not take them back.
  if (args->operands[1].empty()) return orv::usage_error("orv-tiles-build", "DIR is empty", kUsage);
  WorldTileOptions options;
  std::string attribution;
  for (const auto& [flag, value] : args->options) {
    if (flag == "--max-zoom") {
      const auto zoom = orv::number::parse_int<std::uint8_t>(value);
      if (!zoom || *zoom > kMaxWorldTileZoom)
        return orv::usage_error("orv-tiles-build", fmt::format("--max-zoom takes a zoom level 0..{}, not {}", kMaxWorldTileZoom, value), kUsage);
      options.max_zoom = *zoom;
    } else if (flag == "--attribution") {
      attribution = value;
    } else if (flag == "--land") {
      options.land_object = value;
    } else if (flag == "--countries") {
      options.countries_object = value;
    }
  }
  const std::string& topology_path = args->operands[0];
  const std::string& dir_name = args->operands[1];

  const auto metadata = world_tile_metadata(options, attribution);
  if (!metadata) return fail(metadata.error());

  // Tiles of an earlier run (other zooms, other data) would be packed with
  // these, so the folder must be new or empty. It is checked, written and
  // taken back as the folder the name leads to once made: "new/.." is the
  // working folder, which a check of the name as given takes for new.
  std::error_code error;
  const fs::path dir = fs::weakly_canonical(dir_name, error);
  if (error) return fail("cannot use " + dir_name + ": " + error.message());
  const fs::file_status status = fs::status(dir, error);
  if (fs::exists(status) && !fs::is_directory(status)) return fail(dir_name + " is not a folder");
  if (fs::exists(status) && !fs::is_empty(dir, error))
    return fail(dir_name + " is not empty; give a new or empty folder");
  if (error && error != std::errc::no_such_file_or_directory)
    return fail("cannot use " + dir_name + ": " + error.message());

  const auto text = orv::read_program_input(topology_path);
  if (!text) return fail(text.error());
  const auto topology = read_topojson(*text);
  if (!topology) return fail(topology_path + ": " + topology.error());
  const auto tiles = build_world_tiles(*topology, options);
  if (!tiles) return fail(topology_path + ": " + tiles.error());

  // A run that fails part way takes back what it wrote, so no folder of
  // some tiles is left to be packed as if it were whole; the folder was new
  // or empty, so all it holds is this run's.
  const bool dir_was_there = fs::exists(status);
  bool written = false;
  orv::ScopeExit take_back([&] {
    if (written) return;
    std::error_code ignored;
    if (!dir_was_there) {
      fs::remove_all(dir, ignored);
      return;
    }
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(dir, ignored), end; !ignored && it != end; it.increment(ignored))
      entries.push_back(it->path());
    for (const fs::path& entry : entries) fs::remove_all(entry, ignored);
  });
  // A file in the folder, named in errors under the name given.
  const auto write = [&](const fs::path& file, std::string_view bytes) -> std::expected<void, std::string> {
    const fs::path path = dir / file;
    const std::string named = (fs::path(dir_name) / file).string();
    fs::create_directories(path.parent_path(), error);
    if (error) return std::unexpected("cannot write " + named + ": " + error.message());
    if (const auto wrote = orv::file::write_regular(path, bytes); !wrote)
      return std::unexpected("cannot write " + named + ": " + wrote.error());
    return {};
  };
  for (const auto& tile : *tiles) {
    const fs::path file = fs::path(std::to_string(tile.z)) / std::to_string(tile.x) / (std::to_string(tile.y) + ".mvt");
    if (const auto wrote = write(file, {reinterpret_cast<const char*>(tile.mvt.data()), tile.mvt.size()}); !wrote)
      return fail(wrote.error());
  }
  if (const auto wrote = write("metadata.json", *metadata); !wrote) return fail(wrote.error());
  written = true;
  std::printf("orv-tiles-build: %zu tiles at zooms 0..%d in %s\n", tiles->size(), options.max_zoom, dir_name.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("orv-tiles-build", run_program(argc, argv)); }
