/*
 * Turns byte ranges into HTTP range requests and checks the answers before handing bytes on, and
 * does the reverse for code that answers such requests. When asking, range_header writes the
 * request, the RangeGet sends it, and range_bytes judges status, Content-Range and length before
 * copying. When answering, requested_slice reads a request into a slice and content_range_of
 * writes that slice as a header value. Headers name the last byte itself while slices exclude
 * their end, so each crossing adds or takes one.
 */
#include "orv/piece_map/source/range_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "orv/base/ascii.hpp"
#include "orv/base/number.hpp"
#include "orv/url/redacted.hpp"

namespace orv_piece_map::source {
namespace {

using orv::number::parse_int;

MapError short_answer(const std::string& url) {
  return MapError::invalid(fmt::format("PMTiles: {} answered fewer bytes than asked", orv_url::redacted(url)));
}

// "bytes <first>-<last>/<size or *>" names the `count` bytes from `offset`;
// the unit is a token, read in any letter case.
bool content_range_matches(std::string_view value, std::uint64_t offset, std::uint64_t count) {
  if (!orv::ascii::starts_with_ignoring_case(value, "bytes ")) return false;
  value.remove_prefix(6);
  const std::size_t dash = value.find('-'), slash = value.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return false;
  const auto first = parse_int<std::uint64_t>(value.substr(0, dash));
  const auto last = parse_int<std::uint64_t>(value.substr(dash + 1, slash - dash - 1));
  const std::string_view size_text = value.substr(slash + 1);
  // An unknown size becomes the largest 64-bit value, so the test of last against size needs no
  // case of its own.
  const auto size = size_text == "*" ? std::optional<std::uint64_t>(std::numeric_limits<std::uint64_t>::max())
                                     : parse_int<std::uint64_t>(size_text);
  // For offset 100 and count 100, "100-199/5000" passes: 199 - 100 is 99, and 199 is below 5000.
  // Testing count > 0 first keeps count - 1 from wrapping.
  return first && last && size && count > 0 && *first == offset && *last - *first == count - 1 && *last < *size;
}

}  // namespace

// The get runs to its end inside the call, so its answer is there before anything awaits the
// future.
RangeGet immediate_range_get(ImmediateGet get) {
  return [get = std::move(get)](const std::string& url, const std::string& range) {
    return AnswerFuture::ready(get(url, range));
  };
}

std::expected<std::uint64_t, MapError> checked_add(std::uint64_t a, std::uint64_t b) {
  // Subtracting from the maximum keeps the test itself from wrapping.
  if (a > std::numeric_limits<std::uint64_t>::max() - b)
    return std::unexpected(MapError::invalid(fmt::format("PMTiles: offset {} + {} overflows 64 bits", a, b)));
  return a + b;
}

// The length must be at least 1; read_range returns early for an empty read. Offset 100 and length
// 50 give "bytes=100-149", and a range running past 64 bits ends at the largest value.
std::string range_header(std::uint64_t offset, std::uint64_t length) {
  const std::uint64_t last = length > std::numeric_limits<std::uint64_t>::max() - offset
                                 ? std::numeric_limits<std::uint64_t>::max()
                                 : offset + length - 1;
  return fmt::format("bytes={}-{}", offset, last);
}

std::expected<std::vector<std::uint8_t>, MapError> range_bytes(std::uint16_t status,
                                                              const std::optional<std::string>& content_range,
                                                              std::span<const std::uint8_t> body,
                                                              const std::string& url, std::uint64_t offset,
                                                              std::uint64_t length) {
  const auto end = checked_add(offset, length);
  if (!end) return std::unexpected(end.error());
  std::span<const std::uint8_t> bytes;
  // A 200 carries the file from its start, so the asked bytes are cut out at the offset; a 206
  // body begins at the offset already.
  if (status == 200) {
    if (body.size() < offset) return std::unexpected(short_answer(url));
    bytes = body.subspan(static_cast<std::size_t>(offset),
                         static_cast<std::size_t>(std::min<std::uint64_t>(length, body.size() - offset)));
  } else if (status == 206) {
    bytes = body.first(static_cast<std::size_t>(std::min<std::uint64_t>(length, body.size())));
    // A proxy answering other bytes than asked would hand back a wrong directory or tile.
    if (content_range && !content_range_matches(*content_range, offset, body.size()))
      return std::unexpected(MapError::invalid(
          fmt::format("PMTiles: {} answered the range {} for {}", orv_url::redacted(url), *content_range,
                      range_header(offset, length))));
  } else {
    return std::unexpected(MapError::status(orv_url::redacted(url), status));
  }
  // A file smaller than the first read answers with all it has.
  if (bytes.size() < length && *end > kFirstReadLength) return std::unexpected(short_answer(url));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The get and the url are taken by value so that they live in the coroutine frame across the
// await; the url is needed again for error texts.
Async<std::expected<std::vector<std::uint8_t>, MapError>> read_range(RangeGet get, std::string url,
                                                                    std::uint64_t offset, std::uint64_t length) {
  if (length == 0) co_return std::vector<std::uint8_t>();
  if (auto end = checked_add(offset, length); !end) co_return std::unexpected(end.error());
  auto answer_future = get(url, range_header(offset, length));
  auto answer = co_await std::move(answer_future);
  if (!answer) co_return std::unexpected(answer.error());
  co_return range_bytes(answer->status, answer->content_range, answer->body, url, offset, length);
}

std::optional<ByteSlice> requested_slice(std::string_view range, std::uint64_t size) {
  if (!range.starts_with("bytes=")) return std::nullopt;
  range.remove_prefix(6);
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first = parse_int<std::uint64_t>(range.substr(0, dash));
  const auto last = parse_int<std::uint64_t>(range.substr(dash + 1));
  // A start at or past the size has no bytes to give, which also covers an empty file. With size
  // 50, "bytes=0-99" is cut to the slice 0 to 50.
  if (!first || !last || *last < *first || *first >= size) return std::nullopt;
  // `last` may be the largest 64-bit value: compare before adding one.
  return ByteSlice{*first, *last >= size ? size : *last + 1};
}

std::string content_range_of(const ByteSlice& slice, std::uint64_t size) {
  return fmt::format("bytes {}-{}/{}", slice.first, slice.end - 1, size);
}

}  // namespace orv_piece_map::source
