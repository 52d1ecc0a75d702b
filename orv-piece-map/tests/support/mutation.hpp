#pragma once
// Seeded damage to a valid input, for model tests that hold a parser of
// outside input to a value or its own clear error whatever arrives: bits
// flipped, bytes set to the values that end or extend varints, cuts, runs
// duplicated, deleted or inserted, and varints written over with values
// that overflow lengths, counts and offsets. One seed gives one damage.

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_piece_map::testing {

class Mutator {
 public:
  using Bytes = std::vector<std::uint8_t>;

  explicit Mutator(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_); }
  std::mt19937_64& rng() { return rng_; }

  // One to four damages, each at a place drawn over the whole input.
  // `fragments` are inserted or written over too, for text formats whose
  // tokens random bytes rarely form.
  Bytes mutate(Bytes bytes, std::span<const std::string_view> fragments = {}) {
    for (auto n = 1 + below(4); n > 0; --n) damage(bytes, fragments);
    return bytes;
  }

  std::string mutate_text(std::string_view text, std::span<const std::string_view> fragments) {
    const Bytes out = mutate(Bytes(text.begin(), text.end()), fragments);
    return std::string(out.begin(), out.end());
  }

  // Varints whose values break a reader's arithmetic: 2^31, 2^32 - 1, 2^32,
  // 2^63, 2^64 - 1, and an over-long eleven-byte form.
  Bytes hostile_varint() {
    static constexpr std::uint64_t kValues[] = {1ull << 31, 0xFFFFFFFFull, 1ull << 32, 1ull << 63, ~0ull};
    Bytes out;
    if (below(6) == 0) {
      out.assign(10, 0x80);
      out.push_back(0x01);
      return out;
    }
    std::uint64_t v = kValues[below(std::size(kValues))];
    for (; v >= 0x80; v >>= 7) out.push_back(static_cast<std::uint8_t>(v | 0x80));
    out.push_back(static_cast<std::uint8_t>(v));
    return out;
  }

 private:
  void damage(Bytes& b, std::span<const std::string_view> fragments) {
    const auto at = [&] { return static_cast<std::ptrdiff_t>(below(b.size() + 1)); };
    const auto run = [&](std::ptrdiff_t from) {
      return static_cast<std::ptrdiff_t>(below(std::min<std::uint64_t>(b.size() - static_cast<std::size_t>(from), 64) + 1));
    };
    switch (below(fragments.empty() ? 8 : 10)) {
      case 0:
        if (!b.empty()) b[below(b.size())] ^= static_cast<std::uint8_t>(1u << below(8));
        break;
      case 1: {
        static constexpr std::uint8_t kBytes[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
        if (!b.empty()) b[below(b.size())] = kBytes[below(std::size(kBytes))];
        break;
      }
      case 2: b.resize(static_cast<std::size_t>(at())); break;
      case 3: {
        const auto from = at(), n = run(from);
        const Bytes copy(b.begin() + from, b.begin() + from + n);
        b.insert(b.begin() + at(), copy.begin(), copy.end());
        break;
      }
      case 4: {
        const auto from = at();
        b.erase(b.begin() + from, b.begin() + from + run(from));
        break;
      }
      case 5: {
        Bytes noise(1 + below(16));
        for (auto& byte : noise) byte = static_cast<std::uint8_t>(below(256));
        b.insert(b.begin() + at(), noise.begin(), noise.end());
        break;
      }
      case 6:
      case 7: {
        // Over the varint that starts at a byte ending one, or anywhere.
        const Bytes v = hostile_varint();
        auto from = at();
        while (from > 0 && from < static_cast<std::ptrdiff_t>(b.size()) && (b[from - 1] & 0x80)) --from;
        auto end = from;
        while (end < static_cast<std::ptrdiff_t>(b.size()) && (b[end] & 0x80)) ++end;
        if (end < static_cast<std::ptrdiff_t>(b.size())) ++end;
        if (below(2)) b.erase(b.begin() + from, b.begin() + end);
        b.insert(b.begin() + from, v.begin(), v.end());
        break;
      }
      default: {
        const std::string_view f = fragments[below(fragments.size())];
        const auto from = at();
        if (below(2)) b.erase(b.begin() + from, b.begin() + from + run(from) / 4);
        b.insert(b.begin() + from, f.begin(), f.end());
      }
    }
  }

  std::mt19937_64 rng_;
};

}  // namespace orv_piece_map::testing
