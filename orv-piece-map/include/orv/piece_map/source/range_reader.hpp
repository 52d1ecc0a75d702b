#pragma once
// Byte ranges of a remote file read by HTTP "Range" requests. The HTTP side
// is a seam (`RangeGet`) so archives are read the same way from the client,
// a simulated network or a local file.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/piece_map/async.hpp"
#include "orv/piece_map/map_error.hpp"

namespace orv_piece_map::source {

struct HttpAnswer {
  std::uint16_t status = 0;
  std::vector<std::uint8_t> body;
  std::optional<std::string> content_range;  // the "Content-Range" header of a 206
};

using AnswerFuture = Async<std::expected<HttpAnswer, MapError>>;
// Sends a GET of `url` with the header "Range: <range>" and yields the answer,
// or MapError::Request.
using RangeGet = std::function<AnswerFuture(const std::string& url, const std::string& range)>;
// A RangeGet over a function that answers at once (a local file, a test's server).
using ImmediateGet = std::function<std::expected<HttpAnswer, MapError>(const std::string& url, const std::string& range)>;
RangeGet immediate_range_get(ImmediateGet get);

// Offsets and lengths read from an archive are untrusted: a sum that passes
// 2^64 is refused as MapError::Invalid instead of wrapping or saturating.
std::expected<std::uint64_t, MapError> checked_add(std::uint64_t a, std::uint64_t b);

// Every archive read asks for at least the first 16 KiB.
inline constexpr std::uint64_t kFirstReadLength = 16384;

// "bytes=<offset>-<offset + length - 1>", saturating at 2^64 - 1.
std::string range_header(std::uint64_t offset, std::uint64_t length);

// The bytes [offset, offset + length) of an answer to the range request:
// a 206 whose Content-Range (when it sends one) names exactly the bytes it
// carries from `offset` on, or the slice of a 200 (a server that ignores
// ranges sends the whole file). Fewer bytes than asked fail, except for a
// read within the first 16 KiB of a smaller file. Any other status, a 416
// too, is MapError::Status.
std::expected<std::vector<std::uint8_t>, MapError> range_bytes(std::uint16_t status,
                                                              const std::optional<std::string>& content_range,
                                                              std::span<const std::uint8_t> body,
                                                              const std::string& url, std::uint64_t offset,
                                                              std::uint64_t length);

// One range request and range_bytes of its answer.
Async<std::expected<std::vector<std::uint8_t>, MapError>> read_range(RangeGet get, std::string url,
                                                                    std::uint64_t offset, std::uint64_t length);

// The bytes [first, end) of a file of `size` bytes that a server sends for the
// Range value "bytes=<first>-<last>"; none where it answers 416 (a malformed
// value, a first byte past the end, a last byte before the first). For
// whatever serves ranges from bytes at hand: a local file, a test's server.
struct ByteSlice {
  std::uint64_t first = 0, end = 0;
  friend bool operator==(const ByteSlice&, const ByteSlice&) = default;
};
std::optional<ByteSlice> requested_slice(std::string_view range, std::uint64_t size);
// The Content-Range value that goes with the slice: "bytes <first>-<last>/<size>".
std::string content_range_of(const ByteSlice& slice, std::uint64_t size);

}  // namespace orv_piece_map::source
