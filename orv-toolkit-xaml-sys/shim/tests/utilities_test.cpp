// The shared routines as tables.

#include <cstring>
#include <limits>

#include <gmock/gmock.h>

#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using ::testing::ElementsAre;

// The four colour bytes pack from the lowest upwards: {255, 0, 0, 255} is expected as 0xFF0000FF,
// and {1, 2, 3, 4} as 0x04030201.
const ColorStop kRedToBlue[] = {{0.0f, {255, 0, 0, 255}}, {1.0f, {0, 0, 255, 255}}};
const ColorStop kTwinStops[] = {{0.5f, {1, 2, 3, 4}}, {0.5f, {9, 9, 9, 9}}};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Stops without positions, behind one the sampling must never reach.
const ColorStop kUnplaced[] = {{0.0f, {9, 9, 9, 9}}, {kNaN, {1, 2, 3, 4}}, {kNaN, {5, 6, 7, 8}}};
const ColorStop kLastUnplaced[] = {{0.2f, {1, 2, 3, 4}}, {kNaN, {5, 6, 7, 8}}};
// The green stop has no position, so past 0.5 the red one holds: sampling at 0.75 gives plain red,
// 0xFF0000FF, with no green mixed in.
const ColorStop kPlacedThenUnplaced[] = {
    {0.0f, {0, 0, 255, 255}}, {0.5f, {255, 0, 0, 255}}, {kNaN, {0, 255, 0, 255}}};

TEST(ColorStops, Sampling) {
  struct Case {
    std::span<const ColorStop> stops;
    double x;
    uint32_t expected;
  };
  // No stops at all give 0, and an x outside the stops takes the nearest end's colour: -1 gives
  // the first, 2 the last.
  const Case cases[] = {
      {{}, 0.5, 0},
      {kRedToBlue, -1, 0xFF0000FF},
      {kRedToBlue, 0.5, 0xFF800080},  // 127.5 rounds away from zero
      {kRedToBlue, 2, 0xFFFF0000},
      {kTwinStops, 0.5, 0x04030201},  // the first of two stops at x
      {kTwinStops, 0.6, 0x09090909},
      // Positions that are not numbers answer a stop's colour, never a
      // read before the first stop.
      {std::span(kUnplaced + 1, 2), 0.5, 0x04030201},
      {kRedToBlue, std::numeric_limits<double>::quiet_NaN(), 0xFF0000FF},
      // Beside placed stops, those without a place take no part.
      {kLastUnplaced, 0.5, 0x04030201},
      {kPlacedThenUnplaced, 0.75, 0xFF0000FF},
  };
  for (const Case& c : cases) EXPECT_EQ(sample_color_stops(c.stops, c.x), c.expected) << c.x;
}

TEST(ColorStops, PositionsAddInnerStops) {
  // Only the positions matter here, so the colours stay empty. They are out of order on purpose,
  // as the result must come back sorted.
  const ColorStop middle[] = {{0.5f, {}}, {0.3f, {}}, {1.0f, {}}};
  // Four steps give the quarters. The stop at 0.5 falls on one of them and is listed once.
  EXPECT_THAT(sample_positions(std::span(middle, 1), 4), ElementsAre(0, 0.25, 0.5, 0.75, 1));
  // The expected value is double(0.3f) because a float 0.3 widened to double is not equal to the
  // double 0.3.
  EXPECT_THAT(sample_positions(middle, 2), ElementsAre(0, double(0.3f), 0.5, 1));
}

TEST(Utf8Field, NeverCutsACharacter) {
  struct Case {
    const char* text;
    std::size_t size;
    const char* expected;
  };
  // The size counts the terminator: "a" and a two-byte character need 4, so with 3 the whole
  // character goes and "a" stays. A four-byte character in a field of 4 leaves an empty string.
  const Case cases[] = {
      {"a\xC3\xA9", 3, "a"},         {"a\xC3\xA9", 4, "a\xC3\xA9"},
      {"\xF0\x9F\x98\x80z", 4, ""},  {"abc", 1, ""},
      {"abc", 10, "abc"},
  };
  for (const Case& c : cases) {
    char field[16];
    // Filling the field with 'x' makes a missing terminator show up as trailing letters, where a
    // zeroed buffer would hide it.
    std::memset(field, 'x', sizeof field);
    copy_utf8_truncated(field, c.size, c.text);
    EXPECT_STREQ(field, c.expected) << c.text << " into " << c.size;
  }
}

TEST(Texts, UrlsLineBreaksAndListNames) {
  EXPECT_TRUE(is_http_url("https://example.org"));
  EXPECT_TRUE(is_http_url("http://x"));
  EXPECT_FALSE(is_http_url("HTTPS://example.org"));
  EXPECT_FALSE(is_http_url("ftp://x"));
  EXPECT_FALSE(is_http_url(nullptr));
  // Each break character turns into its own newline, so the pair \r\n becomes two, not one.
  EXPECT_EQ(normalize_line_breaks("a\r\nb\vc"), "a\n\nb\nc");
  EXPECT_EQ(list_safe_name("Noto\x1E" "Sans\x1F"), "Noto Sans ");
}

TEST(Cursors, KindsMapToTheTable) {
  using orv_ui::Cursor;
  // Kinds outside the table, 18 just past its end and -1 before its start, fall back to the arrow.
  const std::pair<int32_t, Cursor> cases[] = {{0, Cursor::arrow},  {1, Cursor::arrow},
                                              {2, Cursor::text},   {12, Cursor::hand},
                                              {16, Cursor::person}, {17, Cursor::hidden},
                                              {18, Cursor::arrow}, {-1, Cursor::arrow}};
  for (auto [kind, cursor] : cases) EXPECT_EQ(system_cursor(kind), cursor) << kind;
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
