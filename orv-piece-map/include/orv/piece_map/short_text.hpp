#pragma once
// Equality of the short texts that feature keys and match labels are,
// inline: for a few bytes a call to the library's memcmp costs more than the
// comparison.

#include <cstddef>
#include <string_view>

namespace orv_piece_map {

inline bool short_text_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace orv_piece_map
