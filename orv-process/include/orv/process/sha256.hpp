#pragma once
// SHA-256 (FIPS 180-4), one-shot and streaming. Used for HTTP Digest
// authentication; written out here so its state is plain data with no
// library behind it.
//
//   orv_process::Sha256 state;
//   state.update(header); state.update(body);
//   Sha256Digest digest = std::move(state).finish();

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orv_process {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The compression function: folds one 64-byte block into the chaining value.
void sha256_compress(std::array<std::uint32_t, 8>& state, std::span<const std::uint8_t, 64> block);

class Sha256 {
 public:
  Sha256() = default;

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view text) {
    update(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  // Pads the message (0x80, zeros, the bit length) and returns the digest.
  Sha256Digest finish() &&;

 private:
  std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t filled_ = 0;
  std::uint64_t total_ = 0;
};

Sha256Digest sha256(std::span<const std::uint8_t> bytes);
Sha256Digest sha256(std::string_view text);

// 64 lowercase hexadecimal characters, as Digest authentication writes it.
std::string to_hex(const Sha256Digest& digest);

}  // namespace orv_process
