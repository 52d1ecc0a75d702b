#include "orv/pieces/structure/row_key.hpp"

#include "orv/base/siphash.hpp"

namespace orv_pieces::structure {

std::uint64_t key_hash_str(std::string_view text) {
  orv::SipHasher13 hasher;
  hasher.write(text);
  hasher.write_u8(0xFF);
  return hasher.finish();
}

std::uint64_t key_hash_u64(std::uint64_t value) {
  orv::SipHasher13 hasher;
  hasher.write_u64(value);
  return hasher.finish();
}

}  // namespace orv_pieces::structure
