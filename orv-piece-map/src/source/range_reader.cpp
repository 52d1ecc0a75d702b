#include "orv/piece_map/source/range_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace orv_piece_map::source {
namespace {

MapError short_answer(const std::string& url) {
  return MapError::invalid(fmt::format("PMTiles: {} answered fewer bytes than asked", url));
}

}  // namespace

std::expected<std::vector<std::uint8_t>, MapError> read_range(const RangeGet& get, const std::string& url,
                                                             std::uint64_t offset, std::uint64_t length) {
  if (length == 0) return std::vector<std::uint8_t>();
  const std::uint64_t last = saturating_add(offset, length - 1);
  auto answer = get(url, fmt::format("bytes={}-{}", offset, last));
  if (!answer) return std::unexpected(answer.error());
  auto& body = answer->body;
  if (answer->status == 200) {
    if (body.size() < offset) return std::unexpected(short_answer(url));
    const std::uint64_t end = std::min<std::uint64_t>(saturating_add(offset, length), body.size());
    return std::vector<std::uint8_t>(body.begin() + static_cast<std::ptrdiff_t>(offset),
                                     body.begin() + static_cast<std::ptrdiff_t>(end));
  }
  if (answer->status == 206) {
    if (body.size() >= length) {
      body.resize(static_cast<std::size_t>(length));
      return std::move(body);
    }
    // A file smaller than the first read answers with all it has.
    if (saturating_add(offset, length) <= kFirstReadLength) return std::move(body);
    return std::unexpected(short_answer(url));
  }
  return std::unexpected(MapError::status(url, answer->status));
}

}  // namespace orv_piece_map::source
