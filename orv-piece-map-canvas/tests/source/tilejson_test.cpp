#include <gtest/gtest.h>

#include "orv/piece_map_canvas/source/template_source.hpp"

namespace orv_piece_map_canvas::source {
namespace {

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
  const Case cases[] = {
      {R"("bounds": [1, "x", 2, 3, 4], "minzoom": 14.7, "maxzoom": 42, "scheme": "tms", "attribution": "A")",
       {{"t"}, Bounds{1, 2, 3, 4}, 14, 30, "tms", "A"}},
      {R"("bounds": [1, 2, 3], "minzoom": -3, "maxzoom": "9", "scheme": 1, "attribution": null)",
       {{"t"}, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt}},
      {R"("bounds": {"w": 1}, "extra": true)", {{"t"}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    auto parsed = parse_tilejson(R"({"tiles": ["t"], )" + c.members + "}");
    ASSERT_TRUE(parsed) << c.members << ": " << parsed.error().to_string();
    EXPECT_EQ(*parsed, c.fields) << c.members;
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::source
