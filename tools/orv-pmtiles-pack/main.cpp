// orv-pmtiles-pack: packs a directory of vector tiles (DIR/Z/X/Y.mvt, raw or
// gzipped) and its DIR/metadata.json into one PMTiles archive: gzipped tiles
// and directories with fixed headers, so the same tiles give the same bytes.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <numbers>
#include <string>
#include <string_view>

#include "orv/base/number.hpp"
#include "orv/base/private_file.hpp"
#include "orv/base/program_args.hpp"
#include "orv/base/program_input.hpp"
#include "orv/base/program_output.hpp"
#include "orv/json/parse.hpp"
#include "orv/piece_map/source/gzip.hpp"
#include "orv/piece_map/source/pmtiles_format.hpp"
#include "orv/piece_map/writer/archive_writer.hpp"
#include "orv/piece_map/writer/gzip_writer.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orv_piece_map;

constexpr const char* kUsage =
    "usage: orv-pmtiles-pack DIR ARCHIVE\n"
    "Packs DIR/Z/X/Y.mvt (zooms 0..30) and DIR/metadata.json into ARCHIVE.\n";

constexpr std::uint8_t kMaxZoom = 30;
// The map's reader refuses larger tiles; refusing them here says so earlier.
constexpr std::uintmax_t kMaxTileBytes = 64u << 20;

int fail(const std::string& message) {
  std::fprintf(stderr, "orv-pmtiles-pack: %s\n", message.c_str());
  return 1;
}

// A name of digits alone numbers a zoom, column or row, however many: one
// too large for its place is refused below rather than passed over as a
// name of anything else, which would leave its tiles out of the archive.
std::optional<std::uint64_t> number_named(std::string_view name) {
  if (name.empty() || !std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return orv::number::parse_int<std::uint64_t>(name).value_or(UINT64_MAX);
}

// Whether the entry names a `type`, links followed. A link that loops
// fails, named, where asking without an error code would throw; a link to
// nothing is simply not one.
std::expected<bool, std::string> names_a(const fs::directory_entry& entry, fs::file_type type) {
  std::error_code error;
  const fs::file_status status = entry.status(error);
  if (!fs::status_known(status)) return std::unexpected("cannot read " + entry.path().string() + ": " + error.message());
  return status.type() == type;
}

// A folder's entries, or why it cannot be listed. Each folder is checked as
// it is opened: a later folder that lists cleanly must not hide the fault,
// or that folder's tiles would be missing from an archive reported whole.
std::expected<fs::directory_iterator, std::string> listing(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return std::unexpected("cannot list " + folder.string() + ": " + error.message());
  return entries;
}

double tile_lon(std::uint32_t x, std::uint8_t z) { return x / std::ldexp(1.0, z) * 360 - 180; }
double tile_lat(std::uint32_t y, std::uint8_t z) {
  const double n = std::numbers::pi * (1 - 2 * y / std::ldexp(1.0, z));
  return std::atan(std::sinh(n)) * 180 / std::numbers::pi;
}

int run_program(int argc, char** argv) {
  const auto args = orv::read_program_args_or_status("orv-pmtiles-pack", kUsage, argc, argv);
  if (!args) return args.error();
  if (args->operands.size() != 2) return orv::usage_error("orv-pmtiles-pack", "expected DIR ARCHIVE", kUsage);
  const fs::path dir = args->operands[0];
  writer::PackInput input;
  // The metadata is optional; one that is there but cannot be read is not.
  const fs::path metadata_path = dir / "metadata.json";
  std::error_code error;
  if (fs::symlink_status(metadata_path, error).type() != fs::file_type::not_found) {
    const auto metadata = orv::read_program_input(metadata_path.string());
    if (!metadata) return fail(metadata.error());
    const auto parsed = orv_json::parse(*metadata);
    if (!parsed || !parsed->is_object()) return fail("metadata.json is not a JSON object");
    input.metadata = *metadata;
  }

  // Only Z/X/Y.mvt names count; anything else in the folder is left alone.
  double min_lon = 180, max_lon = -180, min_lat = 90, max_lat = -90;
  std::uint8_t min_zoom = kMaxZoom, max_zoom = 0;
  const auto zooms = listing(dir);
  if (!zooms) return fail(zooms.error());
  for (const auto& zoom_dir : *zooms) {
    const std::string zoom_name = zoom_dir.path().filename().string();
    const auto zoom = number_named(zoom_name);
    if (!zoom) continue;
    const auto zoom_folder = names_a(zoom_dir, fs::file_type::directory);
    if (!zoom_folder) return fail(zoom_folder.error());
    if (!*zoom_folder) continue;
    if (*zoom > kMaxZoom) return fail(fmt::format("zoom {} is above {}", zoom_name, kMaxZoom));
    const auto z = static_cast<std::uint8_t>(*zoom);
    const auto columns = listing(zoom_dir.path());
    if (!columns) return fail(columns.error());
    for (const auto& column : *columns) {
      const std::string column_name = column.path().filename().string();
      const auto column_number = number_named(column_name);
      if (!column_number) continue;
      const auto column_folder = names_a(column, fs::file_type::directory);
      if (!column_folder) return fail(column_folder.error());
      if (!*column_folder) continue;
      const auto files = listing(column.path());
      if (!files) return fail(files.error());
      for (const auto& file : *files) {
        if (file.path().extension() != ".mvt") continue;
        const auto regular = names_a(file, fs::file_type::regular);
        if (!regular) return fail(regular.error());
        if (!*regular) continue;
        const std::string row_name = file.path().stem().string();
        const auto row_number = number_named(row_name);
        if (!row_number) continue;
        if (*column_number >> z || *row_number >> z)
          return fail(fmt::format("tile {}/{}/{} lies outside its zoom", zoom_name, column_name, row_name));
        const auto x = static_cast<std::uint32_t>(*column_number), y = static_cast<std::uint32_t>(*row_number);
        const auto bytes = orv::read_program_input(file.path().string(), kMaxTileBytes);
        if (!bytes) return fail(bytes.error());
        const writer::Bytes raw(bytes->begin(), bytes->end());
        // "7.mvt" and "07.mvt" name one tile; which one won would depend on
        // the listing order, so neither does.
        if (!input.tiles.try_emplace(source::tile_id(z, x, y), source::looks_gzipped(raw) ? raw : writer::gzip(raw)).second)
          return fail(fmt::format("tile {}/{}/{} appears twice", z, x, y));
        min_zoom = std::min(min_zoom, z), max_zoom = std::max(max_zoom, z);
        min_lon = std::min(min_lon, tile_lon(x, z)), max_lon = std::max(max_lon, tile_lon(x + 1, z));
        max_lat = std::max(max_lat, tile_lat(y, z)), min_lat = std::min(min_lat, tile_lat(y + 1, z));
      }
    }
  }
  if (input.tiles.empty()) return fail("no Z/X/Y.mvt tiles in " + dir.string());
  input.min_zoom = min_zoom, input.max_zoom = max_zoom;
  input.min_lon = min_lon, input.max_lon = max_lon, input.min_lat = min_lat, input.max_lat = max_lat;

  const auto packed = writer::pack_archive(input);
  if (!packed) return fail(packed.error());
  const writer::Bytes& archive = *packed;
  // Written under a new name of its own beside the target and renamed, so a
  // failed run leaves no half archive and nothing planted under a fixed name
  // is written through. That name is of fixed length, so it fits wherever
  // the archive's name fits. Only a regular file is replaced: the rename
  // would put a file in place of a link, a FIFO or a device (as root,
  // /dev/null).
  const fs::path target = args->operands[1];
  const std::string temp_prefix = (target.parent_path() / ".orv-pmtiles-pack-").string();
  if (const auto wrote = orv::file::replace_file(target, temp_prefix, ".partial", {0666, true},
                                                 {reinterpret_cast<const char*>(archive.data()), archive.size()});
      !wrote)
    return fail("cannot write " + target.string() + ": " + wrote.error());
  std::printf("orv-pmtiles-pack: %zu tiles, zooms %d..%d, %zu bytes in %s\n", input.tiles.size(), min_zoom, max_zoom,
              archive.size(), args->operands[1].c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("orv-pmtiles-pack", run_program(argc, argv)); }
