/*
 * Checks the collator's three-level order against fixed pairs, and the character folding that the
 * order is built on.
 */
#include "orv/piece_map/expression/collator.hpp"

#include <gtest/gtest.h>

namespace {

using namespace orv_piece_map::expression;

struct CollatorCase {
  std::string_view a, b;
  bool case_sensitive, diacritic_sensitive;
  int result;
};

// A lower level counts only after a tie above it. "ab" comes before "Ac" because b < c settles it
// before case is looked at; "aB" against "Ab" ties on letters, and the first case difference,
// lowercase first, gives -1. "ß" is not expanded to "ss".
const CollatorCase kCollatorCases[] = {
    {"a", "B", false, false, -1},  {"a", "B", true, true, -1},    {"A", "a", false, false, 0},
    {"A", "a", true, false, 1},    {"é", "e", false, false, 0},   {"é", "e", false, true, 1},
    {"É", "e", true, false, 1},    {"aB", "Ab", true, false, -1}, {"ab", "a", true, true, 1},
    {"", "a", false, false, -1},   {"", "", true, true, 0},       {"ß", "ss", true, true, 1},
    {"æ", "Æ", false, false, 0},   {"İ", "i", false, true, 0},    {"İ", "i", true, false, 1},
    {"Łódź", "lodz", false, false, 0}, {"ab", "Ac", true, true, -1}, {"ș", "s", false, true, 1},
};

TEST(CollatorTest, ComparesByBaseThenDiacriticThenCase) {
  for (const auto& c : kCollatorCases)
    EXPECT_EQ(collator_compare(c.a, c.b, c.case_sensitive, c.diacritic_sensitive), c.result)
        << c.a << " vs " << c.b << " case " << c.case_sensitive << " diacritic " << c.diacritic_sensitive;
}

// The two flags are diacritic, then upper: a capital Ω has no mark but is upper, and a dotless ı
// counts as a marked i.
TEST(CollatorTest, FoldsCharacters) {
  EXPECT_EQ(fold_char(U'Ä'), (FoldedChar{U'a', true, true}));
  EXPECT_EQ(fold_char(U'ı'), (FoldedChar{U'i', true, false}));
  EXPECT_EQ(fold_char(U'Ω'), (FoldedChar{U'ω', false, true}));
  EXPECT_EQ(fold_char(U'Z'), (FoldedChar{U'z', false, true}));
  EXPECT_TRUE(fold_text("").empty());
}

}  // namespace
