#include "orv/http/simulation/directory_route.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "orv/base/ascii.hpp"
#include "orv/base/number.hpp"
#include "orv/http/client/headers.hpp"
#include "orv/url/url.hpp"

namespace orv_part_http::simulation {
namespace {

namespace fs = std::filesystem;
using orv::number::parse_int;

struct Slice {
  std::uint64_t first = 0, end = 0;
};

// What a Range header asks of a file of `size` bytes. The route serves one
// byte range, "bytes=a-b" or "bytes=a-" (the unit in any letter case). A
// header it does not serve (another unit, a suffix "bytes=-n", several
// ranges) is ignored, as a server must ignore a unit it does not know and
// may ignore any range: the whole file goes out. A range of its form that
// is malformed, inverted or begins past the end is refused with 416.
struct RangeAnswer {
  enum class Kind { whole, slice, refused } kind;
  Slice slice;
};

RangeAnswer answer_range(std::string_view range, std::uint64_t size) {
  const auto ignored = RangeAnswer{RangeAnswer::Kind::whole, {}};
  const auto refused = RangeAnswer{RangeAnswer::Kind::refused, {}};
  const std::size_t equals = range.find('=');
  if (equals == std::string_view::npos || !orv::ascii::equals_ignoring_case(range.substr(0, equals), "bytes"))
    return ignored;
  range.remove_prefix(equals + 1);
  if (range.starts_with('-') || range.find(',') != std::string_view::npos) return ignored;
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return refused;
  const auto first = parse_int<std::uint64_t>(range.substr(0, dash));
  const std::string_view last_text = range.substr(dash + 1);
  const auto last =
      last_text.empty() ? std::optional<std::uint64_t>(size ? size - 1 : 0) : parse_int<std::uint64_t>(last_text);
  if (!first || !last || *last < *first || *first >= size) return refused;
  return {RangeAnswer::Kind::slice, Slice{*first, *last >= size ? size : *last + 1}};
}

// Reads [first, end) of the file; none when it cannot be read.
std::optional<Bytes> read_slice(const fs::path& path, Slice slice) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  Bytes bytes(static_cast<std::size_t>(slice.end - slice.first));
  file.seekg(static_cast<std::streamoff>(slice.first));
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) return std::nullopt;
  return bytes;
}

SimResponse status_only(std::uint16_t status) {
  SimResponse response;
  response.status = status;
  return response;
}

}  // namespace

std::shared_ptr<DirectoryRoute> DirectoryRoute::create(std::filesystem::path root, std::string prefix) {
  return std::shared_ptr<DirectoryRoute>(new DirectoryRoute(std::move(root), std::move(prefix)));
}

DirectoryRoute::DirectoryRoute(std::filesystem::path root, std::string prefix)
    : root_(fs::weakly_canonical(root)), prefix_(std::move(prefix)) {}

void DirectoryRoute::install(SimulatedNetwork& network) {
  network.add_route([prefix = prefix_](std::string_view, std::string_view url) { return url.starts_with(prefix); },
                    [self = shared_from_this()](const TransportRequest& request) -> std::expected<SimResponse, HttpError> {
                      return self->answer(request);
                    });
}

void DirectoryRoute::set_honour_ranges(bool honour) {
  std::lock_guard lock(mutex_);
  honour_ranges_ = honour;
}

std::uint64_t DirectoryRoute::request_count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::vector<ServedRequest> DirectoryRoute::requests() const {
  std::lock_guard lock(mutex_);
  return {log_.begin(), log_.end()};
}

void DirectoryRoute::clear_requests() {
  std::lock_guard lock(mutex_);
  log_.clear();
  count_ = 0;
}

std::optional<fs::path> DirectoryRoute::file_for(std::string_view url) const {
  if (!url.starts_with(prefix_)) return std::nullopt;
  std::string_view path = url.substr(prefix_.size());
  path = path.substr(0, path.find_first_of("?#"));
  fs::path file = root_;
  while (true) {
    const std::size_t slash = path.find('/');
    // Segments are decoded one by one, so an escaped "/" or dot segment
    // cannot move the path once decoded; such names are refused.
    const std::string segment = orv_url::percent_decode(path.substr(0, slash));
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
      return std::nullopt;
    file /= segment;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  std::error_code error;
  const fs::path resolved = fs::canonical(file, error);
  if (error || !fs::is_regular_file(resolved, error)) return std::nullopt;
  // A link inside the directory may point anywhere; only files below the root are served.
  const auto [root_end, unused] = std::mismatch(root_.begin(), root_.end(), resolved.begin(), resolved.end());
  if (root_end != root_.end()) return std::nullopt;
  return resolved;
}

void DirectoryRoute::log(const TransportRequest& request, std::uint16_t status) {
  std::optional<std::string> range;
  if (auto value = client::find_header(request.headers, "Range")) range = std::string(*value);
  std::lock_guard lock(mutex_);
  ++count_;
  log_.push_back({request.url, std::move(range), status});
  if (log_.size() > kServedRequestLogSize) log_.pop_front();
}

SimResponse DirectoryRoute::answer(const TransportRequest& request) {
  SimResponse response = [&] {
    if (request.method != "GET" && request.method != "HEAD") {
      SimResponse refused = status_only(405);
      refused.headers.push_back({"Allow", "GET, HEAD"});
      return refused;
    }
    const auto file = file_for(request.url);
    std::error_code error;
    const std::uint64_t size = file ? fs::file_size(*file, error) : 0;
    if (!file || error) return status_only(404);

    Slice slice{0, size};
    SimResponse found;
    const auto range = client::find_header(request.headers, "Range");
    bool honour;
    {
      std::lock_guard lock(mutex_);
      honour = honour_ranges_;
    }
    // Ranges are defined for GET alone: a HEAD describes the whole file. An
    // If-Range asks for the range only while the file still matches the
    // validator it names; this route sends none, so none can match.
    const bool ranged = range && honour && request.method == "GET" &&
                        !client::find_header(request.headers, "If-Range");
    const RangeAnswer asked = ranged ? answer_range(*range, size) : RangeAnswer{RangeAnswer::Kind::whole, {}};
    if (asked.kind == RangeAnswer::Kind::refused) {
      SimResponse refused = status_only(416);
      refused.headers.push_back({"Content-Range", fmt::format("bytes */{}", size)});
      return refused;
    }
    if (asked.kind == RangeAnswer::Kind::slice) {
      slice = asked.slice;
      found.status = 206;
      found.headers.push_back({"Content-Range", fmt::format("bytes {}-{}/{}", slice.first, slice.end - 1, size)});
    }
    found.headers.push_back({"Accept-Ranges", honour ? "bytes" : "none"});
    if (request.method == "HEAD" || slice.end == slice.first) return found;
    auto bytes = read_slice(*file, slice);
    if (!bytes) return status_only(404);
    found.body.push_back(std::move(*bytes));
    return found;
  }();
  log(request, response.status);
  return response;
}

}  // namespace orv_part_http::simulation
