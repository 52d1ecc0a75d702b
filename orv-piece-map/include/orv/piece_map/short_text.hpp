#pragma once
// Equality and hashing of the short texts that feature keys and match
// labels are, inline and a word at a time: for a few bytes a call to the
// library's memcmp or hash costs more than the work itself.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orv_piece_map {

namespace short_text_detail {

inline std::uint64_t load64(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}
inline std::uint32_t load32(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}
// All of a text of fewer than eight bytes in one word, with overlapping
// loads instead of a loop over the bytes. Texts of one length map to
// distinct words.
inline std::uint64_t load_under8(const char* p, std::size_t n) {
  if (n >= 4) return (std::uint64_t{load32(p)} << 32) | load32(p + n - 4);
  if (n == 0) return 0;
  const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
  return (byte(0) << 16) | (byte(n >> 1) << 8) | byte(n - 1);
}

}  // namespace short_text_detail

inline bool short_text_equal(std::string_view a, std::string_view b) {
  using namespace short_text_detail;
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char *p = a.data(), *q = b.data();
  if (n < 8) return load_under8(p, n) == load_under8(q, n);
  for (std::size_t i = 0; i + 8 < n; i += 8)
    if (load64(p + i) != load64(q + i)) return false;
  return load64(p + n - 8) == load64(q + n - 8);  // the last word, overlapping the one before
}

// `seed` enters before the first word is mixed: texts chosen to collide
// under one seed spread under another.
inline std::size_t short_text_hash(std::string_view text, std::uint64_t seed = 0) {
  using namespace short_text_detail;
  constexpr std::uint64_t kMix = 0xff51afd7ed558ccdull;
  const std::size_t n = text.size();
  const char* p = text.data();
  std::uint64_t h = (n * 0x9e3779b97f4a7c15ull) ^ seed;
  const auto mix = [&](std::uint64_t word) {
    h = (h ^ word) * kMix;
    h ^= h >> 32;
  };
  if (n < 8) {
    mix(load_under8(p, n));
  } else {
    for (std::size_t i = 0; i + 8 < n; i += 8) mix(load64(p + i));
    mix(load64(p + n - 8));
  }
  h *= kMix;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

}  // namespace orv_piece_map
