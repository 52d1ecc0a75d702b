// Evaluation speed of the two expression shapes styles use most: a zoom
// ramp and a match over a feature property.

#include <benchmark/benchmark.h>

#include <string>

#include "orv/json/parse.hpp"
#include "orv/piece_map/expression/property_expression.hpp"

namespace {

namespace ex = orv_piece_map::expression;

ex::PropertyExpression parse(const std::string& text) {
  auto json = orv_json::parse(text);
  auto parsed = ex::parse_expression(*json, std::nullopt);
  if (!parsed) std::abort();
  return std::move(*parsed);
}

void BM_ZoomInterpolation20Stops(benchmark::State& state) {
  std::string text = R"(["interpolate", ["exponential", 1.5], ["zoom"])";
  for (int i = 0; i < 20; ++i) text += ", " + std::to_string(i) + ", " + std::to_string(i * i);
  const ex::PropertyExpression p = parse(text + "]");
  ex::EvaluationContext ctx;
  double zoom = 0;
  for (auto _ : state) {
    ctx.zoom = zoom;
    zoom = zoom >= 19 ? 0 : zoom + 0.37;
    benchmark::DoNotOptimize(ex::evaluate(*p.expression, ctx));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZoomInterpolation20Stops);

void BM_Match50Branches(benchmark::State& state) {
  std::string text = R"(["match", ["get", "class"])";
  for (int i = 0; i < 50; ++i) text += R"(, "class)" + std::to_string(i) + R"(", )" + std::to_string(i);
  const ex::PropertyExpression p = parse(text + ", -1]");
  std::vector<orv_piece_map::mvt::TileFeature> features(64);
  for (std::size_t i = 0; i < features.size(); ++i) {
    features[i].properties.emplace("class", "class" + std::to_string(i % 60));  // some miss every label
    features[i].properties.emplace("name", "Feature " + std::to_string(i));
  }
  ex::EvaluationContext ctx;
  std::size_t i = 0;
  for (auto _ : state) {
    ctx.feature = &features[i++ % features.size()];
    benchmark::DoNotOptimize(ex::evaluate(*p.expression, ctx));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Match50Branches);

}  // namespace
