/*
 * Checks that tile templates come back as strings in their given order and that an empty list is
 * valid.
 */
#include "orv/piece_map/source/tilejson_templates.hpp"

#include <gtest/gtest.h>

namespace {

using orv_piece_map::source::tilejson_tile_templates;

TEST(TileJsonTemplates, CopiesTextsAndRefusesOtherItems) {
  EXPECT_EQ(tilejson_tile_templates({"https://a/{z}/{x}/{y}.mvt", "https://b/{z}/{x}/{y}.mvt"}).value(),
            (std::vector<std::string>{"https://a/{z}/{x}/{y}.mvt", "https://b/{z}/{x}/{y}.mvt"}));
  EXPECT_TRUE(tilejson_tile_templates({}).value().empty());
  // One item of another type fails the whole list, even between valid templates.
  EXPECT_EQ(tilejson_tile_templates({"a", 5, "b"}).error().to_string(), "invalid: TileJSON: tile template not a string");
}

}  // namespace
