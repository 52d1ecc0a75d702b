/*
 * Compares texts by folding each code point to a base letter plus flags for case and diacritic.
 * Base letters decide first, then length, and the flags break ties only when the caller asks for
 * them.
 */
#include "orv/piece_map/expression/collator.hpp"

#include <array>
#include <utility>

#include "unicode.hpp"

namespace orv_piece_map::expression {

namespace {

// Lowercase Latin letters with diacritics and the base letter each folds to.
constexpr std::array<std::pair<char32_t, std::u32string_view>, 19> kFolds = {{
    {U'a', U"àáâãäåāăą"}, {U'c', U"çćĉċč"},  {U'd', U"ďđ"},     {U'e', U"èéêëēĕėęě"},
    {U'g', U"ĝğġģ"},      {U'h', U"ĥħ"},     {U'i', U"ìíîïĩīĭįı"}, {U'j', U"ĵ"},
    {U'k', U"ķ"},         {U'l', U"ĺļľŀł"},  {U'n', U"ñńņňŉ"},  {U'o', U"òóôõöøōŏő"},
    {U'r', U"ŕŗř"},       {U's', U"śŝşšș"},  {U't', U"ţťŧț"},   {U'u', U"ùúûüũūŭůűų"},
    {U'w', U"ŵ"},         {U'y', U"ýÿŷ"},    {U'z', U"źżž"},
}};

// Both lists must have the same length, since b is indexed by a's size. At the first difference
// the text with the flag set sorts later.
template <typename Field>
int compare_flags(const std::vector<FoldedChar>& a, const std::vector<FoldedChar>& b, Field field) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].*field != b[i].*field) return a[i].*field ? 1 : -1;
  }
  return 0;
}

}  // namespace

// "É" gives base "e" with both flags set. A letter missing from the fold table keeps its lower
// case as its base and gets no diacritic flag.
FoldedChar fold_char(char32_t c) {
  FoldedChar f;
  if (c < 0x80) {
    f.upper = c >= 'A' && c <= 'Z';
    f.base = f.upper ? c + 32 : c;
    return f;
  }
  f.upper = c >= 0xC0 && unicode::is_uppercase(c);
  const char32_t lower = unicode::lower_first(c);
  f.base = lower;
  if (lower < 0x80) return f;
  for (const auto& [base, letters] : kFolds) {
    if (letters.find(lower) != std::u32string_view::npos) {
      f.base = base;
      f.diacritic = true;
      break;
    }
  }
  return f;
}

std::vector<FoldedChar> fold_text(std::string_view text) {
  std::vector<FoldedChar> out;
  for (char32_t c : unicode::code_points(text)) out.push_back(fold_char(c));
  return out;
}

int collator_compare(std::string_view a, std::string_view b, bool case_sensitive, bool diacritic_sensitive) {
  const std::vector<FoldedChar> fa = fold_text(a), fb = fold_text(b);
  const std::size_t common = std::min(fa.size(), fb.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Bases compare by code point, so "Éa" sorts before "eb" whatever the sensitivity.
    if (fa[i].base != fb[i].base) return fa[i].base < fb[i].base ? -1 : 1;
  }
  // A prefix sorts first. Past this line the lengths are equal, as compare_flags needs.
  if (fa.size() != fb.size()) return fa.size() < fb.size() ? -1 : 1;
  if (diacritic_sensitive) {
    if (int c = compare_flags(fa, fb, &FoldedChar::diacritic)) return c;
  }
  if (case_sensitive) {
    if (int c = compare_flags(fa, fb, &FoldedChar::upper)) return c;
  }
  return 0;
}

}  // namespace orv_piece_map::expression
