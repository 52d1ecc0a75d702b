#pragma once
// SipHash-1-3 (one compression round, three finalisation rounds), with zero
// keys unless given: the stable hash behind row keys and key hashes. The
// streaming form hashes exactly as if all written bytes were concatenated.

#include <cstdint>
#include <span>
#include <string_view>

namespace orv {

class SipHasher13 {
 public:
  explicit SipHasher13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);

  void write(std::span<const std::uint8_t> bytes);
  void write(std::string_view bytes);
  void write_u8(std::uint8_t value);
  // Little-endian, eight bytes.
  void write_u64(std::uint64_t value);

  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t m);

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;      // pending bytes, little-endian
  unsigned tail_length_ = 0;    // 0..7
  std::uint64_t length_ = 0;    // total bytes written
};

std::uint64_t siphash13(std::span<const std::uint8_t> bytes, std::uint64_t k0 = 0,
                        std::uint64_t k1 = 0);
std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace orv
