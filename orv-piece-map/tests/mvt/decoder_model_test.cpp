// Random layers written as vector tiles and decoded back, against the plain
// model of what was written: names, extents, versions, ids, every value
// type, repeated keys, every geometry type with deltas across the whole
// 32-bit range.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>

#include "orv/piece_map/mvt/tile.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/proto_writer.hpp"

namespace {

using namespace orv_piece_map::mvt;
using namespace orv_piece_map::testing;

// What was written for one feature, in the form the decoder should return it. The map keeps one
// value per key text, and the parts hold absolute positions, not deltas.
struct ModelFeature {
  std::optional<std::uint64_t> id;
  std::map<std::string, ExprValue> properties;
  GeometryType type;
  std::vector<std::vector<TilePoint>> parts;
};

// The extent of 4096 stays for layers whose spec sets none, so it is also the default the decoder
// has to report.
struct ModelLayer {
  std::string name;
  std::uint32_t extent = 4096, version = 1;
  std::vector<ModelFeature> features;
};

TEST(MvtDecoderModel, RandomLayersDecodeToWhatWasWritten) {
  orv::testing::for_each_model_seed(1, 300, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    // Draws from 0 to n - 1. It needs n above 0, since 0 - 1 wraps to the largest 64-bit number
    // and the draw could then be any number.
    const auto below = [&](std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng); };
    const auto text = [&] {
      // Few pieces make equal texts likely, so keys repeat under several indexes; the others bring
      // in multi-byte UTF-8 and empty strings.
      static const char* const pieces[] = {"a", "name", "é", "東京", "🗺", " ", "=", "\\", ""};
      std::string s;
      for (auto n = below(5); n > 0; --n) s += pieces[below(std::size(pieces))];
      return s;
    };
    std::vector<Bytes> layers;
    std::vector<ModelLayer> model;
    for (auto l = below(4); l > 0; --l) {
      LayerSpec spec;
      ModelLayer layer;
      spec.name = layer.name = text();
      // Extent 0 is left out because the decoder refuses it; the draw is the uint32 maximum or 1
      // to 8192.
      if (below(2)) spec.extent = layer.extent = static_cast<std::uint32_t>(below(3) == 0 ? 0xFFFFFFFFu : 1 + below(8192));
      // The writer puts version 2 when none is given.
      layer.version = spec.version.value_or(2);
      if (below(2)) spec.version = layer.version = static_cast<std::uint32_t>(below(4));
      // Runs parallel to spec.values: each case below pushes once to both, so one tag index finds
      // the same value in the spec and in the model.
      std::vector<ExprValue> values;
      // At least one value, so the draw of a tag's value index below has a range to draw from.
      for (auto n = 1 + below(12); n > 0; --n) {
        switch (below(7)) {
          case 0: {
            const std::string s = text();
            spec.values.push_back(string_value(s)), values.emplace_back(s);
            break;
          }
          case 1: {
            // The number before scaling lies in -2^19 to 2^19 - 1 and the scale in 2^-100 to 2^99,
            // so the float is exact and finite, and widening it to double for the model loses
            // nothing.
            const float f = std::ldexp(static_cast<float>(below(1 << 20)) - (1 << 19), static_cast<int>(below(200)) - 100);
            spec.values.push_back(ProtoWriter().fixed32_field(2, f).out), values.emplace_back(static_cast<double>(f));
            break;
          }
          case 2: {
            // One draw in four is the largest finite double with either sign; the rest are whole
            // numbers under 2^52 scaled by a power of two, which a double holds exactly.
            const double d = below(4) == 0 ? std::numeric_limits<double>::max() * (below(2) ? 1 : -1)
                                           : std::ldexp(static_cast<double>(below(1ull << 52)), static_cast<int>(below(100)) - 50);
            spec.values.push_back(double_value(d)), values.emplace_back(d);
            break;
          }
          case 3: {
            const auto i = static_cast<std::int64_t>(rng());
            spec.values.push_back(ProtoWriter().varint_field(4, static_cast<std::uint64_t>(i)).out);
            // Numbers beyond 2^53 may round here. The decoded value is a double too, so the model
            // has to hold the rounded number and not the integer.
            values.emplace_back(static_cast<double>(i));
            break;
          }
          case 4: {
            // Half the draws use all 64 bits and half stay under 100, which fits a varint of one
            // byte.
            const std::uint64_t u = below(2) ? rng() : below(100);
            spec.values.push_back(ProtoWriter().varint_field(5, u).out), values.emplace_back(static_cast<double>(u));
            break;
          }
          case 5: {
            // The smallest int64 has the largest zigzag form, 2^64 - 1, so it is drawn often.
            const auto i = below(3) == 0 ? std::numeric_limits<std::int64_t>::min() : static_cast<std::int64_t>(rng());
            spec.values.push_back(sint_value(i)), values.emplace_back(static_cast<double>(i));
            break;
          }
          default: {
            const bool b = below(2);
            // True is written as any number from 1 to 1000, so a decoder that compares with 1 or
            // looks at the lowest bit alone would fail.
            spec.values.push_back(ProtoWriter().varint_field(7, b ? 1 + below(1000) : 0).out), values.emplace_back(b);
          }
        }
      }
      for (auto n = below(6); n > 0; --n) spec.keys.push_back(text());
      for (auto f = below(8); f > 0; --f) {
        ModelFeature feature;
        // Ids under 2^53 are exact as doubles; the full 64-bit ones test the rounding.
        if (below(2)) feature.id = below(2) ? below(1ull << 53) : rng();
        std::vector<std::uint32_t> tags;
        // With no keys there is no valid index, and below(0) would break its precondition.
        if (!spec.keys.empty())
          for (auto t = below(6); t > 0; --t) {
            const auto k = static_cast<std::uint32_t>(below(spec.keys.size())), v = static_cast<std::uint32_t>(below(values.size()));
            tags.insert(tags.end(), {k, v});
            // The later tag wins, also when two indexes hold the same text: with keys "a", "a",
            // the tags 0, 1, 1, 2 leave "a" with values[2].
            feature.properties.insert_or_assign(spec.keys[k], values[v]);
          }
        feature.type = static_cast<GeometryType>(1 + below(3));
        std::vector<std::uint32_t> geometry;
        // Declared outside the loop over parts because the cursor carries on from one part to the
        // next. The sums are 64-bit since two deltas of 2^31 - 1 already reach 4294967294, which
        // the decoder must not wrap.
        std::int64_t x = 0, y = 0;
        const auto delta = [&](std::vector<TilePoint>& part) {
          // One delta in four is any int32. Otherwise the unsigned difference wraps and the cast
          // brings it back: a draw of 1 gives 2^64 - 3, whose low 32 bits are -3, so the range is
          // -4 to 4.
          const auto dx = static_cast<std::int32_t>(below(4) == 0 ? rng() : below(9) - 4);
          const auto dy = static_cast<std::int32_t>(below(4) == 0 ? rng() : below(9) - 4);
          geometry.insert(geometry.end(), {zigzag32(dx), zigzag32(dy)});
          x += dx, y += dy;
          part.push_back({static_cast<double>(x), static_cast<double>(y)});
        };
        for (auto p = 1 + below(3); p > 0; --p) {
          if (feature.type == GeometryType::Point) {
            const auto n = static_cast<std::uint32_t>(1 + below(3));
            geometry.push_back(command(1, n));
            // Each point of a MoveTo with a count becomes a part of its own, so a fresh part goes
            // in for each delta.
            for (std::uint32_t i = 0; i < n; ++i) delta(feature.parts.emplace_back());
            continue;
          }
          // The reference stays valid because nothing is added to feature.parts until the next
          // round.
          auto& part = feature.parts.emplace_back();
          geometry.push_back(command(1, 1));
          delta(part);
          const auto n = static_cast<std::uint32_t>(1 + below(4));
          geometry.push_back(command(2, n));
          for (std::uint32_t i = 0; i < n; ++i) delta(part);
          if (feature.type == GeometryType::Polygon) {
            geometry.push_back(command(7, 1));
            // ClosePath carries no delta and leaves the cursor where it is, so x and y stay. The
            // first point is repeated only if the ring has not come back to it: (0,0), (2,0),
            // (0,0) stays at three points.
            if (!(part.back() == part.front())) part.push_back(part.front());
          }
        }
        // Has to come before the move below, which empties the feature it reads from.
        spec.features.push_back(feature_message(feature.id, tags, static_cast<int>(feature.type), geometry));
        layer.features.push_back(std::move(feature));
      }
      layers.push_back(layer_message(spec));
      model.push_back(std::move(layer));
    }

    const auto tile = decode_tile(tile_message(layers));
    ASSERT_TRUE(tile) << "seed " << seed << ": " << tile.error().to_string();
    // Has to stop here on a mismatch, as the loop below indexes both lists by the model's size.
    ASSERT_EQ(tile->size(), model.size()) << "seed " << seed;
    for (std::size_t l = 0; l < model.size(); ++l) {
      const TileLayer& got = (*tile)[l];
      const ModelLayer& want = model[l];
      EXPECT_EQ(got.name, want.name) << "seed " << seed;
      EXPECT_EQ(got.extent, want.extent) << "seed " << seed;
      EXPECT_EQ(got.version, want.version) << "seed " << seed;
      ASSERT_EQ(got.features.size(), want.features.size()) << "seed " << seed;
      for (std::size_t f = 0; f < want.features.size(); ++f) {
        const TileFeature& g = got.features[f];
        const ModelFeature& w = want.features[f];
        const std::string where = "seed " + std::to_string(seed) + " layer " + std::to_string(l) + " feature " + std::to_string(f);
        // Ids decode to doubles, so the written id is cast before comparing: 2^53 + 1 is expected
        // as 2^53.
        EXPECT_EQ(g.id, w.id ? std::optional<ExprValue>(static_cast<double>(*w.id)) : std::nullopt) << where;
        EXPECT_EQ(g.type, w.type) << where;
        // Equal sizes, together with each written key being found below, rule out extra
        // properties.
        EXPECT_EQ(g.properties.size(), w.properties.size()) << where;
        for (const auto& [key, value] : w.properties) {
          const ExprValue* found = g.properties.find(key);
          ASSERT_NE(found, nullptr) << where << " key " << key;
          EXPECT_EQ(*found, value) << where << " key " << key;
        }
        std::vector<std::vector<TilePoint>> parts;
        for (auto part : g.geometry.parts()) parts.emplace_back(part.begin(), part.end());
        EXPECT_EQ(parts, w.parts) << where;
      }
    }
  });
}

}  // namespace
