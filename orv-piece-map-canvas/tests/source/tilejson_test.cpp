/*
 * Checks how TileJSON text becomes SourceFields: which faults reject a document, and which members
 * are dropped or brought into range instead. The last test damages a full document by seed and
 * passes whatever still reads on to build_template_source and expand_tile_url, so the steps after
 * the parser are tried with odd input too. The damaged text is put in the trace of a failure.
 */
#include <gtest/gtest.h>

#include "orv/piece_map_canvas/source/template_source.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/mutation.hpp"

namespace orv_piece_map_canvas::source {
namespace {

// The faults go from the outside in: the text must be JSON, then an object, then have a tiles
// array, and then that array must hold strings and not be empty.
TEST(TileJson, ErrorsComeInOrder) {
  const std::pair<std::string, std::string> cases[] = {
      {"{", "invalid: TileJSON: not JSON: EOF while parsing an object at line 1 column 1"},
      {"[]", "invalid: TileJSON: not an object"},
      {"{}", "invalid: TileJSON: no tiles array"},
      {R"({"tiles": "a/{z}"})", "invalid: TileJSON: no tiles array"},
      {R"({"tiles": ["a", 3]})", "invalid: TileJSON: tile template not a string"},
      {R"({"tiles": []})", "invalid: TileJSON: tiles array is empty"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(parse_tilejson(text).error().to_string(), error) << text;
}

TEST(TileJson, FieldsOfTheRightKindAreRead) {
  struct Case {
    std::string members;
    SourceFields fields;
  };
  // Members other than tiles never reject the document here. Zooms are cut to whole numbers and
  // held to 0..30, so 14.7 gives 14, 42 gives 30 and -3 gives 0, while the string "9" is dropped.
  // Bounds skip what is not a number before counting: [1, "x", 2, 3, 4] gives four values and is
  // kept, but three or five numbers give no bounds.
  const Case cases[] = {
      {R"("bounds": [1, "x", 2, 3, 4], "minzoom": 14.7, "maxzoom": 42, "scheme": "tms", "attribution": "A")",
       {{"t"}, Bounds{1, 2, 3, 4}, 14, 30, "tms", "A"}},
      {R"("bounds": [1, 2, 3], "minzoom": -3, "maxzoom": "9", "scheme": 1, "attribution": null)",
       {{"t"}, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt}},
      {R"("bounds": [1, 2, 3, 4, 5])", {{"t"}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {R"("bounds": {"w": 1}, "extra": true)", {{"t"}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    auto parsed = parse_tilejson(R"({"tiles": ["t"], )" + c.members + "}");
    ASSERT_TRUE(parsed) << c.members << ": " << parsed.error().to_string();
    EXPECT_EQ(*parsed, c.fields) << c.members;
  }
}

// A document with every field, damaged by seed: it reads, or fails with a
// TileJSON error; the templates it gives expand for any tile to a URL no
// more than a few times their length.
TEST(TileJsonMutationModel, DamagedDocumentsReadOrFailWithATileJsonError) {
  constexpr std::string_view kDocument =
      R"({"tilejson": "3.0.0", "tiles": ["https://a.invalid/{z}/{x}/{y}.pbf", "https://b.invalid/{z}/{x}/{-y}"],)"
      R"( "bounds": [-180, -85.05, 180, 85.05], "minzoom": 0, "maxzoom": 14, "scheme": "xyz",)"
      R"( "attribution": "<a href=\"https://x.invalid\">&copy; X</a>"})";
  // Placeholders and JSON punctuation, with values at the edges: 1e309 is too large for a double,
  // 4294967296 is one past the largest 32-bit number, and the last token escapes half of a
  // surrogate pair.
  constexpr std::string_view kTokens[] = {"{z}", "{x}", "{y}", "{-y}", "{", "}", "[", "]", ",", "\"", "1e309",
                                          "-1", "4294967296", "null", "\\u0000", "\\ud800"};
  // The undamaged document has to read, or the failures below would say nothing about the damage.
  ASSERT_TRUE(parse_tilejson(kDocument));
  const HttpClient client;
  std::size_t read = 0;
  const auto ran = orv::testing::for_each_model_seed(1, 2000, [&](std::uint64_t seed) {
    orv_piece_map::testing::Mutator mutator(seed);
    const std::string damaged = mutator.mutate_text(kDocument, kTokens);
    SCOPED_TRACE(damaged);
    auto parsed = parse_tilejson(damaged);
    if (!parsed) {
      EXPECT_TRUE(parsed.error().to_string().starts_with("invalid: TileJSON: ")) << parsed.error().to_string();
      // Ends this seed only, as the return leaves the lambda; a rejected document has no templates
      // to expand.
      return;
    }
    ++read;
    // Measured before the fields are moved into the source.
    std::size_t longest = 0;
    for (const std::string& t : parsed->tiles) longest = std::max(longest, t.size());
    const auto source = build_template_source(client, std::move(*parsed)).value();
    // The first tile and two at the edge of their zoom. At zoom 30 the column 1073741823 has ten
    // digits and replaces a placeholder of three characters, a growth of 10/3, which stays below
    // the factor of 4.
    for (const TileId tile : {TileId{0, 0, 0}, TileId{14, 16383, 0}, TileId{30, (1u << 30) - 1, (1u << 30) - 1}})
      EXPECT_LE(expand_tile_url(*source, tile).size(), 4 * longest);
  });
  // More than one in a hundred still reads, however many seeds ran.
  if (orv::testing::seeds_tell_shares(ran)) {
    // With 2000 seeds more than 20 documents must read; otherwise the check on expanded URLs would
    // have run on almost nothing.
    EXPECT_GT(read, ran / 100);
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::source
