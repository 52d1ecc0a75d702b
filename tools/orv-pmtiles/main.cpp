// orv-pmtiles: prints a PMTiles archive's header and metadata as JSON, or
// writes one tile's bytes to standard output. The archive is a file or an
// http:// or https:// URL, read by ranges through the HTTP client.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "http_ranges.hpp"
#include "orv/base/number.hpp"
#include "orv/base/program_args.hpp"
#include "orv/base/program_output.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/http/client/config.hpp"
#include "orv/json/writer.hpp"
#include "orv/piece_map/source/pmtiles_source.hpp"
#include "orv/url/redacted.hpp"

namespace {

using namespace orv_piece_map;
using namespace orv_piece_map::source;

constexpr const char* kUsage =
    "usage: orv-pmtiles ARCHIVE            print the header and metadata as JSON\n"
    "       orv-pmtiles ARCHIVE Z X Y      write the tile's bytes (expanded) to standard output\n"
    "ARCHIVE is a file or an http:// or https:// URL.\n";

// A file refuses a range that starts at or past its end, as a server answers
// 416; for a file it is plainer said what that means for the archive.
MapError range_past_the_end(const std::string& path, const std::string& range) {
  const std::optional<ByteSlice> asked = requested_slice(range, std::numeric_limits<std::uint64_t>::max());
  if (!asked) return MapError::request("cannot read " + path + ": a malformed range " + range);
  if (asked->first == 0) return MapError::invalid("PMTiles: " + path + " is empty");
  return MapError::invalid(
      fmt::format("PMTiles: {} ends before byte {}: the archive is cut short", path, asked->first));
}

// Reads ranges of a local file the way an HTTP server answers them. The
// range comes from offsets in the archive, so it is checked before use.
// Ranges need a file that can seek: a folder, a pipe or a device is refused
// before anything is read.
RangeGet file_ranges(std::string path) {
  return immediate_range_get([path](const std::string&, const std::string& range) -> std::expected<HttpAnswer, MapError> {
    const auto cannot_read = [&](const std::string& reason) {
      return std::unexpected(MapError::request("cannot read " + path + ": " + reason));
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return cannot_read(std::strerror(errno));
    orv::ScopeExit close_file([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0) return cannot_read(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return cannot_read(std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) return cannot_read("not a regular file, which an archive read by ranges must be");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const auto slice = requested_slice(range, size);
    if (!slice) return std::unexpected(range_past_the_end(path, range));
    // Offsets and lengths come from the archive: a lying header in a huge
    // file must not have it all read into memory. Bodies over HTTP have the
    // client's bound; a file gets the same.
    if (slice->end - slice->first > orv_part_http::client::kDefaultByteLimitLarge)
      return cannot_read(fmt::format("the archive asks for {} bytes at once, more than {} MiB", slice->end - slice->first,
                                     orv_part_http::client::kDefaultByteLimitLarge >> 20));
    HttpAnswer answer{206, std::vector<std::uint8_t>(static_cast<std::size_t>(slice->end - slice->first)), {}};
    std::size_t done = 0;
    while (done < answer.body.size()) {
      const ssize_t got = ::pread(fd, answer.body.data() + done, answer.body.size() - done,
                                  static_cast<off_t>(slice->first + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return cannot_read(std::strerror(errno));
      if (got == 0) break;  // the file shrank meanwhile: the short answer fails the read
      done += static_cast<std::size_t>(got);
    }
    answer.body.resize(done);
    answer.content_range = content_range_of(ByteSlice{slice->first, slice->first + done}, size);
    return answer;
  });
}

std::string header_json(const PmtilesSource& source) {
  const PmtilesHeader& h = source.header();
  std::string out;
  orv_json::Writer w(out);
  w.begin_object();
  const auto u = [&](const char* key, std::uint64_t v) { w.key(key).number(v); };
  const auto d = [&](const char* key, double v) { w.key(key).number(v); };
  u("version", h.version);
  u("root_dir_offset", h.root_dir_offset), u("root_dir_length", h.root_dir_length);
  u("metadata_offset", h.metadata_offset), u("metadata_length", h.metadata_length);
  u("leaf_dirs_offset", h.leaf_dirs_offset), u("leaf_dirs_length", h.leaf_dirs_length);
  u("tile_data_offset", h.tile_data_offset), u("tile_data_length", h.tile_data_length);
  u("addressed_tiles_count", h.addressed_tiles_count), u("tile_entries_count", h.tile_entries_count);
  u("tile_contents_count", h.tile_contents_count);
  w.key("clustered").boolean(h.clustered);
  u("internal_compression", h.internal_compression), u("tile_compression", h.tile_compression);
  u("tile_type", h.tile_type), u("min_zoom", h.min_zoom), u("max_zoom", h.max_zoom);
  d("min_lon", h.min_lon), d("min_lat", h.min_lat), d("max_lon", h.max_lon), d("max_lat", h.max_lat);
  u("center_zoom", h.center_zoom), d("center_lon", h.center_lon), d("center_lat", h.center_lat);
  w.key("metadata").value(source.metadata());
  w.end_object();
  return out;
}

// The error's text with the archive named in front, unless it names it
// already; a URL is named without the secrets its query may hold.
std::string naming(const std::string& archive, const MapError& error) {
  const bool remote = archive.starts_with("http://") || archive.starts_with("https://");
  const std::string name = remote ? orv_url::redacted(archive) : archive;
  const std::string text = error.to_string();
  for (std::size_t at = text.find(" " + name); at != std::string::npos; at = text.find(" " + name, at + 1)) {
    const std::size_t after = at + 1 + name.size();
    if (after == text.size() || text[after] == ' ' || text[after] == ':') return text;
  }
  return name + ": " + text;
}

int run_program(int argc, char** argv) {
  const auto args = orv::read_program_args_or_status("orv-pmtiles", kUsage, argc, argv);
  if (!args) return args.error();
  const std::vector<std::string>& operands = args->operands;
  if (operands.size() != 1 && operands.size() != 4)
    return orv::usage_error("orv-pmtiles", "expected ARCHIVE or ARCHIVE Z X Y", kUsage);
  // A bad tile id is told before the archive is opened: it is a usage error.
  std::optional<std::uint8_t> z;
  std::optional<std::uint32_t> x, y;
  if (operands.size() == 4) {
    z = orv::number::parse_int<std::uint8_t>(operands[1]);
    x = orv::number::parse_int<std::uint32_t>(operands[2]);
    y = orv::number::parse_int<std::uint32_t>(operands[3]);
    if (!z || !x || !y) return orv::usage_error("orv-pmtiles", "Z X Y must be non-negative integers", kUsage);
    // A tile id keeps only the low Z bits of X and Y, so 2/4/0 would be
    // answered with 2/0/0: a column or row past its zoom's grid is refused.
    if (*z < 32 && (*x >> *z != 0 || *y >> *z != 0))
      return orv::usage_error("orv-pmtiles", "tile outside its zoom level", kUsage);
  }
  const std::string& archive = operands[0];
  const bool remote = archive.starts_with("http://") || archive.starts_with("https://");
  // Both readers answer before they return, so each future completes on its
  // first poll.
  auto source =
      poll_now(PmtilesSource::open(remote ? http_ranges(orv_part_http::client::HttpClient()) : file_ranges(archive),
                                   archive))
          .value();
  if (!source) {
    std::fprintf(stderr, "orv-pmtiles: %s\n", naming(archive, source.error()).c_str());
    return 1;
  }
  if (!z) {
    std::cout << header_json(**source) << '\n';
    return 0;
  }
  auto tile = poll_now(PmtilesSource::fetch(*source, {*z, *x, *y})).value();
  if (!tile) {
    std::fprintf(stderr, "orv-pmtiles: %s\n", naming(archive, tile.error()).c_str());
    return 1;
  }
  if (!*tile) {
    std::fprintf(stderr, "orv-pmtiles: the archive has no tile %s/%s/%s\n", operands[1].c_str(), operands[2].c_str(),
                 operands[3].c_str());
    return 1;
  }
  std::cout.write(reinterpret_cast<const char*>((*tile)->data()), static_cast<std::streamsize>((*tile)->size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("orv-pmtiles", run_program(argc, argv)); }
