// Random texts compared under every collator mode, against a plain model of
// the folding (lowercase, strip the diacritic of the Latin letters of the
// folding table, note case and diacritic) and of the three-level order.

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <random>
#include <string>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/piece_map/expression/collator.hpp"
#include "orv/testing/model_seeds.hpp"

namespace {

using orv_piece_map::expression::collator_compare;

struct Folded {
  char32_t base;
  bool diacritic, upper;
};

Folded fold(char32_t c) {
  static const std::pair<char32_t, std::u32string_view> table[] = {
      {'a', U"\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u0101\u0103\u0105"},
      {'c', U"\u00E7\u0107\u0109\u010B\u010D"},
      {'d', U"\u010F\u0111"},
      {'e', U"\u00E8\u00E9\u00EA\u00EB\u0113\u0115\u0117\u0119\u011B"},
      {'g', U"\u011D\u011F\u0121\u0123"},
      {'h', U"\u0125\u0127"},
      {'i', U"\u00EC\u00ED\u00EE\u00EF\u0129\u012B\u012D\u012F\u0131"},
      {'j', U"\u0135"},
      {'k', U"\u0137"},
      {'l', U"\u013A\u013C\u013E\u0140\u0142"},
      {'n', U"\u00F1\u0144\u0146\u0148\u0149"},
      {'o', U"\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8\u014D\u014F\u0151"},
      {'r', U"\u0155\u0157\u0159"},
      {'s', U"\u015B\u015D\u015F\u0161\u0219"},
      {'t', U"\u0163\u0165\u0167\u021B"},
      {'u', U"\u00F9\u00FA\u00FB\u00FC\u0169\u016B\u016D\u016F\u0171\u0173"},
      {'w', U"\u0175"},
      {'y', U"\u00FD\u00FF\u0177"},
      {'z', U"\u017A\u017C\u017E"},
  };
  Folded f{c, false, false};
  f.upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && u_isUUppercase(static_cast<UChar32>(c)));
  // For the letters below, the first character of the full lowercase
  // mapping is the simple mapping (U+0130 included).
  f.base = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
  if (f.base < 0x80) return f;
  for (const auto& [base, letters] : table)
    if (letters.find(f.base) != std::u32string_view::npos) return {base, true, f.upper};
  return f;
}

int model(const std::u32string& a, const std::u32string& b, bool case_sensitive, bool diacritic_sensitive) {
  std::vector<Folded> fa, fb;
  for (char32_t c : a) fa.push_back(fold(c));
  for (char32_t c : b) fb.push_back(fold(c));
  for (std::size_t i = 0; i < std::min(fa.size(), fb.size()); ++i)
    if (fa[i].base != fb[i].base) return fa[i].base < fb[i].base ? -1 : 1;
  if (fa.size() != fb.size()) return fa.size() < fb.size() ? -1 : 1;
  for (std::size_t i = 0; diacritic_sensitive && i < fa.size(); ++i)
    if (fa[i].diacritic != fb[i].diacritic) return fa[i].diacritic ? 1 : -1;
  for (std::size_t i = 0; case_sensitive && i < fa.size(); ++i)
    if (fa[i].upper != fb[i].upper) return fa[i].upper ? 1 : -1;
  return 0;
}

// Letters whose folds are alike, so that random texts often tie at the
// base level and the flags decide.
const char32_t kAlphabet[] = {
    'a', 'A', 'e', 'E', 'i', 'I', 's', 'S', 'z', 'Z', '1', ' ', 0xE0, 0xC0, 0xE5, 0xC5, 0x212B, 0x105, 0x104,
    0xE9, 0xC9, 0x11B, 0x11A, 0x131, 0x130, 0xCD, 0x15F, 0x15E, 0x219, 0x218, 0x17E, 0x17D, 0x212A, 'k', 0x137,
    0xDF, 0x1E9E, 0xE6, 0xC6, 0x3A3, 0x3C3, 0x3C2, 0x414, 0x434, 0xB5, 0xAA, 0x4E2D, 0x1F600, 0xFFFD};

std::u32string random_text(std::mt19937& rng) {
  std::u32string text;
  for (unsigned n = rng() % 5; n > 0; --n) text.push_back(kAlphabet[rng() % std::size(kAlphabet)]);
  return text;
}

std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) orv::utf8::append(out, c);
  return out;
}

TEST(CollatorModelTest, RandomTextsAgreeWithPlainFolding) {
  orv::testing::for_each_model_seed(1, 20000, [&](std::uint64_t seed) {
    std::mt19937 rng(seed);
    const std::u32string a = random_text(rng);
    // Often the same letters in another case or with other marks.
    std::u32string b = rng() % 2 ? random_text(rng) : a;
    for (char32_t& c : b)
      if (rng() % 3 == 0) c = kAlphabet[rng() % std::size(kAlphabet)];
    const bool case_sensitive = rng() % 2, diacritic_sensitive = rng() % 2;
    ASSERT_EQ(collator_compare(utf8(a), utf8(b), case_sensitive, diacritic_sensitive),
              model(a, b, case_sensitive, diacritic_sensitive))
        << "seed " << seed << ": '" << utf8(a) << "' vs '" << utf8(b) << "' case " << case_sensitive
        << " diacritic " << diacritic_sensitive;
  });
}

TEST(CollatorModelTest, BrokenTextFromATileStillOrdersConsistently) {
  // Stray bytes and encoded surrogates each read as a replacement character.
  const std::string texts[] = {"\xFF", "a\xED\xA0\x80", "\xC3", "\xC3\xA9", "e", "\xF4\x90\x80\x80", "", "\xE2\x82"};
  for (const std::string& a : texts)
    for (const std::string& b : texts)
      for (int mode = 0; mode < 4; ++mode) {
        const int ab = collator_compare(a, b, mode & 1, mode & 2), ba = collator_compare(b, a, mode & 1, mode & 2);
        EXPECT_EQ(ab, -ba) << a << " vs " << b;
        if (a == b) {
          EXPECT_EQ(ab, 0);
        }
      }
  EXPECT_EQ(collator_compare("\xFF", "\xEF\xBF\xBD", true, true), 0);
}

}  // namespace
