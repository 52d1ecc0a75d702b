#pragma once
// Locale-free collation for the comparison operators' collator argument:
// characters fold to a base letter plus diacritic and case flags, and texts
// compare by base letters first, then diacritics, then case.

#include <string_view>
#include <vector>

namespace orv_piece_map::expression {

struct FoldedChar {
  char32_t base = 0;
  bool diacritic = false;  // a diacritic was removed
  bool upper = false;      // the character was uppercase
  friend bool operator==(const FoldedChar&, const FoldedChar&) = default;
};

FoldedChar fold_char(char32_t c);
std::vector<FoldedChar> fold_text(std::string_view text);

// -1, 0 or 1: `a` before, equal to or after `b`.
int collator_compare(std::string_view a, std::string_view b, bool case_sensitive, bool diacritic_sensitive);

}  // namespace orv_piece_map::expression
