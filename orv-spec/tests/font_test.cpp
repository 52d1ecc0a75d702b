/*
 * Covers the mapping from weight numbers to indexes 0 through 8, the parsing of a
 * separator-delimited font list into families and faces, and the estimate of text size from
 * character count. The parser tests build their input with list and rely on the same weight
 * rounding that the first test pins.
 */
#include <gtest/gtest.h>

#include <string>

#include "orv/spec/font/font_families.hpp"
#include "orv/spec/font/font_weight.hpp"
#include "orv/spec/font/text_metrics.hpp"

namespace {

using namespace orv_spec;

TEST(FontWeights, NearestHundredRoundsHalvesUp) {
  struct Case {
    unsigned weight;
    int index;
  };
  // The index is the nearest hundred, less one: 149 goes to 100 and index 0, 150 to 200 and index
  // 1. Results are held within 0 and 8.
  const Case cases[] = {{0, 0},   {100, 0}, {149, 0}, {150, 1}, {400, 3}, {449, 3},
                        {450, 4}, {700, 6}, {900, 8}, {901, 8}, {950, 8}, {65535, 8}};
  for (auto [weight, index] : cases) EXPECT_EQ(weight_index(weight), index) << weight;
  EXPECT_EQ(font_weight_number({}), 0);
  // The stored weight is an index, so 6 stands for 700.
  EXPECT_EQ(font_weight_number({std::nullopt, false, 6}), 700);
  EXPECT_EQ(weight_number(0), 100);
}

TEST(FontWeights, FaceNamesFollowTheTable) {
  EXPECT_EQ(face_name(0, false), "Ultra Light");
  EXPECT_EQ(face_name(1, false), "Thin");
  EXPECT_EQ(face_name(5, false), "Semibold");
  EXPECT_EQ(face_name(6, true), "Bold Italic");
  EXPECT_EQ(face_name(8, false), "Black");
}

// Joins fields with 0x1F and records with 0x1E, writing each separator ahead of the next entry so
// that none trails.
std::string list(std::initializer_list<std::initializer_list<const char*>> records) {
  std::string out;
  for (auto record : records) {
    if (!out.empty()) out += '\x1E';
    bool first = true;
    for (const char* field : record) {
      if (!first) out += '\x1F';
      out += field;
      first = false;
    }
  }
  return out;
}

TEST(ParseFontFamilies, ReadsRecordsAndFaceTriples) {
  // A record is a family name followed by triples of face name, weight and italic flag. Names are
  // trimmed, an empty face name is filled in from the weight table, and a blank family is dropped.
  auto families = parse_font_families(list({
      {" DejaVu Sans ", "Book", "400", "false", "", " 700 ", "true", "Oblique", "+400", "1"},
      {"Mono Only"},
      {"   ", "Regular", "400", "0"},
      {"Noto", "A", "400", "0", "B", "450", "0", "C", "0", "TRUE", "D", "901", "yes", "E", "65536", "1",
       "F", "-1", "1", "G", "+", "1", "H", "", "1", "I", "4x0", "1", "J", "300"},
  }));
  const std::vector<FontFamily> expected = {
      {"DejaVu Sans", {{"Book", false, 3}, {"Bold Italic", true, 6}, {"Oblique", true, 3}}},
      {"Mono Only", {}},
      // 450 rounds up to index 4, so it does not collide with 400; TRUE and
      // yes are upright; the rest have unreadable weights or are incomplete.
      {"Noto", {{"A", false, 3}, {"B", false, 4}, {"C", false, 0}, {"D", false, 8}}},
  };
  EXPECT_EQ(families, expected);
}

TEST(ParseFontFamilies, FirstFaceOfAWeightAndSlantWins) {
  // 400 and 420 both round to index 3 upright, so "Two" is dropped; "Three" is italic and stays.
  auto families = parse_font_families(list({{"F", "One", "400", "0", "Two", "420", "false", "Three", "400", "1"}}));
  ASSERT_EQ(families.size(), 1u);
  EXPECT_EQ(families[0].faces, (std::vector<FontFace>{{"One", false, 3}, {"Three", true, 3}}));
  EXPECT_TRUE(parse_font_families("").empty());
  EXPECT_TRUE(parse_font_families("\x1E\x1E").empty());
}

TEST(EstimateTextMetrics, ScalesWithCharactersNotBytes) {
  EXPECT_EQ(estimate_text_metrics("", 10), (TextMetrics{0, 0, 0, 12, 0, 12, 9, 7}));
  // These 7 characters take 11 bytes in UTF-8; the width must be 0.6 * 7 * 10 = 42.
  TextMetrics accented = estimate_text_metrics("h\u00e9llo \U0001F600", 10);  // 7 characters
  EXPECT_DOUBLE_EQ(accented.layout_width, 0.6 * 7 * 10);
  EXPECT_DOUBLE_EQ(accented.ink_width, accented.layout_width);
  std::string long_text(40, 'a');
  long_text += "\u00e9";
  EXPECT_DOUBLE_EQ(estimate_text_metrics(long_text, 2).layout_width, 0.6 * 41 * 2);
}

}  // namespace
