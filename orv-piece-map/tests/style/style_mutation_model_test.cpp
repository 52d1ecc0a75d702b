// A style holding every kind of value the reader takes
// (support/every_field_style.hpp), damaged by seed as parsed JSON (support/json_mutation.hpp), with its
// labels rewritten for a language or not, and as text (support/mutation.hpp):
// each must read as a style whose filters evaluate against real features,
// or fail with the reader's own error; never crash, read out of bounds (run
// under the sanitizers in CI) or run without end.

#include <gtest/gtest.h>

#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/piece_map/style/label_language.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/every_field_style.hpp"
#include "support/json_mutation.hpp"
#include "support/mutation.hpp"
#include "support/proto_writer.hpp"

namespace style_mutation {
namespace {

using namespace orv_piece_map;
using namespace orv_piece_map::testing;

// Tokens random bytes rarely make: they turn numbers, strings and brackets
// into one another.
constexpr std::string_view kTokens[] = {"[", "]", "{", "}", ",", ":", "\"", "1e309", "-0", "4294967296", "null",
                                        "\"zoom\"", "[\"get\",\"a\"]", "{\"stops\":[]}", "\\u0000", "\\ud800"};

std::string text_of(const orv_json::Value& document) {
  std::string out;
  return orv_json::write(document, out) ? out : "(not writable)";
}

bool is_reader_error(const MapError& error) {
  const std::string text = error.to_string();
  return text.size() > 9 && (text.starts_with("invalid: ") || text.starts_with("unsupported: "));
}

// Whether the document read.
bool expect_reads_or_refuses(const orv_json::Value& document, const std::vector<mvt::TileLayer>& tile) {
  const auto style = style::parse_style(document);
  if (!style) {
    EXPECT_TRUE(is_reader_error(style.error())) << style.error().to_string();
    return false;
  }
  for (const auto& layer : style->layers) {
    if (!layer.filter) continue;
    for (const double zoom : {0.0, 7.5, 30.0})
      for (const mvt::TileLayer& source_layer : tile)
        for (const auto& feature : source_layer.features) {
          expression::EvaluationContext ctx;
          ctx.zoom = zoom;
          ctx.feature = &feature;
          const auto decided = layer.filter->evaluate(ctx);
          if (!decided) {
            EXPECT_TRUE(is_reader_error(decided.error())) << decided.error().to_string();
          }
        }
  }
  return true;
}

TEST(StyleMutationModel, DamagedDocumentsReadOrFailWithTheReadersError) {
  const orv_json::Value style = orv_json::parse(kEveryFieldStyle).value();
  const auto tile = mvt::decode_tile(every_field_style_tile()).value();
  const auto sound = style::parse_style(style);
  ASSERT_TRUE(sound) << sound.error().to_string();
  ASSERT_EQ(sound->layers.size(), 8u);
  std::size_t read = 0;
  const auto ran = orv::testing::for_each_model_seed(1, 300, [&](std::uint64_t seed) {
    JsonMutator mutator(seed, kStyleOperatorNames);
    orv_json::Value damaged = mutator.mutate(style);
    SCOPED_TRACE(text_of(damaged));
    // As the view reads a style for a language: labels rewritten first.
    if (seed % 2) style::localize_text_fields(damaged, "de");
    read += expect_reads_or_refuses(damaged, tile);
  });
  // Both ends are reached: damage the reader takes and damage it refuses.
  if (orv::testing::seeds_tell_shares(ran)) {
    EXPECT_GT(read, ran / 10);
    EXPECT_LT(read, ran - ran / 10);
  }
}

TEST(StyleMutationModel, DamagedTextReadsOrFailsWithTheReadersError) {
  const auto tile = mvt::decode_tile(every_field_style_tile()).value();
  std::size_t documents = 0;
  const auto ran = orv::testing::for_each_model_seed(1, 1500, [&](std::uint64_t seed) {
    Mutator mutator(seed);
    const std::string damaged = mutator.mutate_text(kEveryFieldStyle, kTokens);
    SCOPED_TRACE(damaged);
    if (const auto document = orv_json::parse_lossy(damaged)) {
      ++documents;
      expect_reads_or_refuses(*document, tile);
    }
  });
  // Text damage that still parses is what reaches the reader: a few in a hundred.
  if (orv::testing::seeds_tell_shares(ran)) {
    EXPECT_GT(documents, ran / 40);
  }
}

}  // namespace
}  // namespace style_mutation
