#include "orv/piece_map/source/range_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace orv_piece_map::source {
namespace {

MapError short_answer(const std::string& url) {
  return MapError::invalid(fmt::format("PMTiles: {} answered fewer bytes than asked", url));
}

std::optional<std::uint64_t> whole_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::expected<std::uint64_t, MapError> checked_add(std::uint64_t a, std::uint64_t b) {
  if (a > std::numeric_limits<std::uint64_t>::max() - b)
    return std::unexpected(MapError::invalid(fmt::format("PMTiles: offset {} + {} overflows 64 bits", a, b)));
  return a + b;
}

std::expected<std::vector<std::uint8_t>, MapError> read_range(const RangeGet& get, const std::string& url,
                                                             std::uint64_t offset, std::uint64_t length) {
  if (length == 0) return std::vector<std::uint8_t>();
  const auto end = checked_add(offset, length);
  if (!end) return std::unexpected(end.error());
  auto answer = get(url, fmt::format("bytes={}-{}", offset, *end - 1));
  if (!answer) return std::unexpected(answer.error());
  auto& body = answer->body;
  if (answer->status == 200) {
    if (body.size() < offset) return std::unexpected(short_answer(url));
    const std::uint64_t stop = std::min<std::uint64_t>(*end, body.size());
    return std::vector<std::uint8_t>(body.begin() + static_cast<std::ptrdiff_t>(offset),
                                     body.begin() + static_cast<std::ptrdiff_t>(stop));
  }
  if (answer->status == 206) {
    if (body.size() >= length) {
      body.resize(static_cast<std::size_t>(length));
      return std::move(body);
    }
    // A file smaller than the first read answers with all it has.
    if (*end <= kFirstReadLength) return std::move(body);
    return std::unexpected(short_answer(url));
  }
  return std::unexpected(MapError::status(url, answer->status));
}

std::optional<ByteSlice> requested_slice(std::string_view range, std::uint64_t size) {
  if (!range.starts_with("bytes=")) return std::nullopt;
  range.remove_prefix(6);
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first = whole_number(range.substr(0, dash));
  const auto last = whole_number(range.substr(dash + 1));
  if (!first || !last || *last < *first || *first >= size) return std::nullopt;
  // `last` may be the largest 64-bit value: compare before adding one.
  return ByteSlice{*first, *last >= size ? size : *last + 1};
}

}  // namespace orv_piece_map::source
