#pragma once
// Raw deflate expansion with an output limit. The whole stream must be
// present: a stream cut short is a failure, never partial output.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace orv_piece_map::source {

inline constexpr std::size_t kInflateLimit = std::size_t{1} << 26;  // 64 MiB

struct Inflated {
  std::vector<std::uint8_t> bytes;
  std::size_t consumed = 0;  // input bytes the deflate stream took
};

std::expected<Inflated, std::string> inflate_raw(std::span<const std::uint8_t> data,
                                                 std::size_t limit = kInflateLimit);

}  // namespace orv_piece_map::source
