// Random expressions built from every operator name and awkward literals:
// parsing and evaluating them must give values or errors, never a crash
// (run under the sanitizers in CI).

#include <gtest/gtest.h>

#include <random>

#include "orv/piece_map/expression/compound.hpp"
#include "orv/piece_map/expression/property_expression.hpp"

namespace {

namespace ex = orv_piece_map::expression;
using orv_json::Value;

// Names the generator can put first in an array. The remaining operators come from compound_name,
// by number.
const char* const kNames[] = {
    "literal", "array", "boolean", "number", "string", "object", "to-boolean", "to-color", "to-number",
    "to-string", "==", "!=", "<", ">", "<=", ">=", "at", "in", "index-of", "slice", "length", "let", "var",
    "case", "coalesce", "match", "step", "interpolate", "interpolate-hcl", "interpolate-lab", "collator",
    "number-format", "format", "image", "global-state", "semiliteral", "within", "linear", "exponential",
    "cubic-bezier"};

// Builds random JSON shaped like expressions. The seed fixes the sequence, so with the same
// standard library a failing run can be repeated.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  // Depth falls by one per nested call and 0 forces a scalar, which bounds the recursion. Above
  // that, a quarter of the calls still stop early.
  Value expression(int depth) {
    if (depth == 0 || pick(4) == 0) return scalar();
    orv_json::Array a;
    // Picks past the end of kNames become the numbers 0 to 44 for compound_name: with 40 names, 40
    // gives 0 and 84 gives 44.
    const std::size_t op = pick(std::size(kNames) + 45);
    a.emplace_back(op < std::size(kNames) ? std::string(kNames[op]) : std::string(ex::compound_name(
                                                                          static_cast<std::uint8_t>(op - std::size(kNames)))));
    const std::size_t args = pick(6);
    for (std::size_t i = 0; i < args; ++i) a.push_back(pick(5) == 0 ? options() : expression(depth - 1));
    return a;
  }

 private:
  // The distribution includes both ends, hence n - 1. n must be at least 1, as 0 would wrap to the
  // largest size.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  // Mixes null, small integers from -2 to 4, huge numbers and strings with short get and zoom
  // expressions, so that leaves also read the feature and the zoom.
  Value scalar() {
    switch (pick(10)) {
      case 0: return nullptr;
      case 1: return pick(2) == 0;
      case 2: return static_cast<double>(pick(7)) - 2;
      case 3: return 1e300 * (pick(2) ? 1 : -1);
      case 4: return 0.5;
      case 5: return "a";
      case 6: return pick(2) ? "red" : "";
      case 7: return "zoom";
      case 8: return orv_json::Array{Value("get"), Value(pick(2) ? "a" : "s")};
      default: return orv_json::Array{Value("zoom")};
    }
  }

  // Each key appears with a chance of one in four and takes any scalar, often of a kind that does
  // not suit it.
  Value options() {
    orv_json::Object o;
    for (const char* key : {"case-sensitive", "locale", "currency", "unit", "min-fraction-digits",
                            "max-fraction-digits", "font-scale", "text-font", "text-color", "vertical-align"})
      if (pick(4) == 0) o.emplace(key, scalar());
    return o;
  }

  std::mt19937 rng_;
};

TEST(RobustnessTest, RandomExpressionsParseAndEvaluateWithoutCrashing) {
  Generator gen(1234);
  orv_piece_map::mvt::TileFeature feature;
  // The two names that scalar() asks for, one holding a number and one a string.
  feature.properties.emplace("a", 3.0);
  feature.properties.emplace("s", "text");
  ex::EvaluationContext ctx;
  ctx.zoom = 4.5;
  ctx.feature = &feature;
  int parsed = 0;
  for (int i = 0; i < 8000; ++i) {
    const Value json = gen.expression(4);
    auto p = ex::parse_expression(json, std::nullopt);
    if (!p) {
      EXPECT_FALSE(p.error().detail().empty());
      continue;
    }
    ++parsed;
    // A value or an error are both fine ("error" may even carry an empty message).
    (void)ex::evaluate(*p->expression, ctx);
  }
  EXPECT_GT(parsed, 400);  // the generator reaches the evaluator, not only the parser's errors
}

}  // namespace
