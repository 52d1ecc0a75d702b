#pragma once
// The simulated network's fault decision written out plainly, for tests
// that predict which operations fail.

#include <cstdint>
#include <string_view>

namespace orv_part_http::simulation::testing {

inline bool model_fault(std::string_view key, std::uint64_t attempt, std::uint64_t seed, double rate) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : key) h = (h ^ c) * 0x100000001b3ull;
  std::uint64_t x = h ^ (attempt * 0x9e3779b97f4a7c15ull) ^ seed;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  x ^= x >> 31;
  return rate > static_cast<double>(x >> 11) * 0x1.0p-53;
}

}  // namespace orv_part_http::simulation::testing
