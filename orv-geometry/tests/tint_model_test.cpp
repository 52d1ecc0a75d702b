// The application tint on random texts, compared with the reading rule:
// split at the first "/", trim each side, and take only sides that begin
// with "#" and read as a colour; one colour gets the readable dark
// counterpart. Sides are read with parse_color, whose own model lives with
// its tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "orv/geometry/color_parse.hpp"
#include "orv/geometry/contrast.hpp"
#include "orv/geometry/tint.hpp"
#include "orv/testing/model_seeds.hpp"

namespace {

using orv_geometry::Rgba;
using orv_geometry::Tint;

std::string_view model_trim(std::string_view text) {
  static const std::string_view kWhiteSpace[] = {"\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0",
                                                 "\xE2\x80\x80", "\xE2\x80\xAF", "\xE3\x80\x80"};
  for (bool changed = true; changed;) {
    changed = false;
    for (std::string_view space : kWhiteSpace) {
      if (text.starts_with(space)) text.remove_prefix(space.size()), changed = true;
      if (text.ends_with(space)) text.remove_suffix(space.size()), changed = true;
    }
  }
  return text;
}

std::optional<Rgba> model_side(std::string_view side) {
  side = model_trim(side);
  if (side.empty() || side.front() != '#') return std::nullopt;
  std::optional<Rgba> color = orv_geometry::parse_color(side);
  if (color) color->a = 1;
  return color;
}

std::optional<Tint> model_tint(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    const auto light = model_side(text.substr(0, slash)), dark = model_side(text.substr(slash + 1));
    if (!light || !dark) return std::nullopt;
    return Tint{*light, *dark};
  }
  const auto light = model_side(text);
  if (!light) return std::nullopt;
  return Tint{*light, orv_geometry::ensure_contrast(*light, orv_geometry::kTintDarkBackground)};
}

TEST(TintModel, RandomTextsReadAsTheTintRuleSays) {
  static const std::string_view kPieces[] = {"#", "#", "/", "/", " ", "\t", "\xC2\xA0", "\xE3\x80\x80", "\xC2",
                                             "0", "f", "A", "9", "c", "1 0 0", "0.5", "-", "e", "x", "\xFF"};
  std::uint64_t accepted = 0;
  const std::uint64_t seeds = orv::testing::for_each_model_seed(1, 20000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    // A well-formed tint of one or two colours, then bent by a few pieces.
    const auto hex_colour = [&] {
      static const std::size_t kLengths[] = {3, 4, 6, 8, 5, 0};
      std::string colour = rng() % 8 ? "#" : "";
      for (std::size_t n = kLengths[rng() % std::size(kLengths)]; n > 0; --n) colour += "0123456789abcdefABCDEF"[rng() % 22];
      return colour;
    };
    const auto blank = [&] { return std::string(rng() % 2 ? kPieces[4 + rng() % 4] : ""); };
    std::string text = blank() + hex_colour() + blank();
    if (rng() % 2) text += "/" + blank() + hex_colour() + blank();
    for (std::size_t n = rng() % 3; n > 0; --n)
      text.insert(rng() % (text.size() + 1), kPieces[rng() % std::size(kPieces)]);
    const std::optional<Tint> got = orv_geometry::parse_tint(text);
    ASSERT_EQ(got, model_tint(text)) << "seed " << seed << ": \"" << text << "\"";
    if (got) {
      ++accepted;
      ASSERT_EQ(got->light.a, 1) << "seed " << seed;
      ASSERT_EQ(got->dark.a, 1) << "seed " << seed;
    }
  });
  if (orv::testing::seeds_tell_shares(seeds)) {
    EXPECT_GT(accepted, seeds / 100) << "the texts should often be tints";
  }
}

}  // namespace
