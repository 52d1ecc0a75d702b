#pragma once
// Row keys: the 64-bit identity of a list row or tree row across updates,
// stable between runs (SipHash-1-3 with zero keys), so that positions saved
// by key find their row again after a restart.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv_pieces::structure {

// The text's UTF-8 bytes followed by 0xFF, which keeps "a" + "b" apart from
// "ab" wherever keys are hashed in sequence.
std::uint64_t key_hash_str(std::string_view text);
// The value's eight bytes, little-endian on every host.
std::uint64_t key_hash_u64(std::uint64_t value);

// The row key of a key value, for each kind of key a list accepts.
inline std::uint64_t row_key_of(std::string_view key) { return key_hash_str(key); }
inline std::uint64_t row_key_of(const std::string& key) { return key_hash_str(key); }
inline std::uint64_t row_key_of(std::uint64_t key) { return key_hash_u64(key); }
// Rows may have no key (a destination list's separators): they share the
// row key 0 and fire no callbacks.
inline std::uint64_t row_key_of(const std::optional<std::string>& key) {
  return key ? key_hash_str(*key) : 0;
}

template <class K>
bool has_key(const K&) {
  return true;
}
template <class K>
bool has_key(const std::optional<K>& key) {
  return key.has_value();
}

}  // namespace orv_pieces::structure
