#include "orv/pieces/structure/row_key.hpp"

#include <array>
#include <cstddef>

#include "orv/base/siphash.hpp"

namespace orv_pieces::structure {

std::uint64_t key_hash_str(std::string_view text) {
  orv::SipHasher13 hasher;
  hasher.write(text);
  hasher.write_u8(0xFF);
  return hasher.finish();
}

std::uint64_t key_hash_u64(std::uint64_t value) {
  // One whole block: the hasher compresses it at once rather than byte by
  // byte, which keeps keying large lists cheap.
  std::array<std::uint8_t, 8> bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return orv::siphash13(bytes);
}

}  // namespace orv_pieces::structure
