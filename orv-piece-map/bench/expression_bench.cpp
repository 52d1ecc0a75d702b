// Evaluation speed of the two expression shapes styles use most, a zoom ramp
// and a match over a feature property, each beside the C++ one would write by
// hand for it: the evaluator's own cost is the ratio between the two. Last,
// the availability look-up of "image" on a small and a large sprite sheet.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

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

constexpr int kStops = 20;

// The zooms visited, the same for both sides.
double next_zoom(double zoom) { return zoom >= 19 ? 0 : zoom + 0.37; }

void BM_ZoomInterpolation20Stops(benchmark::State& state) {
  std::string text = R"(["interpolate", ["exponential", 1.5], ["zoom"])";
  for (int i = 0; i < kStops; ++i) text += ", " + std::to_string(i) + ", " + std::to_string(i * i);
  const ex::PropertyExpression p = parse(text + "]");
  ex::EvaluationContext ctx;
  double zoom = 0;
  for (auto _ : state) {
    ctx.zoom = zoom;
    zoom = next_zoom(zoom);
    benchmark::DoNotOptimize(ex::evaluate(*p.expression, ctx));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZoomInterpolation20Stops);

// The same ramp by hand: a binary search over the stops and the same
// exponential curve.
void BM_ZoomInterpolation20StopsByHand(benchmark::State& state) {
  std::vector<double> stops, outputs;
  for (int i = 0; i < kStops; ++i) stops.push_back(i), outputs.push_back(i * i);
  const double base = 1.5;
  double zoom = 0;
  for (auto _ : state) {
    const double x = zoom;
    zoom = next_zoom(zoom);
    double result;
    if (x <= stops.front()) {
      result = outputs.front();
    } else if (x >= stops.back()) {
      result = outputs.back();
    } else {
      const std::size_t i = static_cast<std::size_t>(std::upper_bound(stops.begin(), stops.end(), x) - stops.begin()) - 1;
      const double d = stops[i + 1] - stops[i];
      const double t = (std::pow(base, x - stops[i]) - 1) / (std::pow(base, d) - 1);
      result = outputs[i] + t * (outputs[i + 1] - outputs[i]);
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZoomInterpolation20StopsByHand);

constexpr int kLabels = 50;

std::vector<orv_piece_map::mvt::TileFeature> class_features() {
  std::vector<orv_piece_map::mvt::TileFeature> features(64);
  for (std::size_t i = 0; i < features.size(); ++i) {
    features[i].properties.emplace("name", "Feature " + std::to_string(i));
    features[i].properties.emplace("class", "class" + std::to_string(i % 60));  // some miss every label
  }
  return features;
}

void BM_Match50Branches(benchmark::State& state) {
  std::string text = R"(["match", ["get", "class"])";
  for (int i = 0; i < kLabels; ++i) text += R"(, "class)" + std::to_string(i) + R"(", )" + std::to_string(i);
  const ex::PropertyExpression p = parse(text + ", -1]");
  const auto features = class_features();
  ex::EvaluationContext ctx;
  std::size_t i = 0;
  for (auto _ : state) {
    ctx.feature = &features[i++ % features.size()];
    benchmark::DoNotOptimize(ex::evaluate(*p.expression, ctx));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Match50Branches);

// The same match by hand: the feature's property, then a hash look-up.
void BM_Match50BranchesByHand(benchmark::State& state) {
  std::unordered_map<std::string, double> labels;
  for (int i = 0; i < kLabels; ++i) labels.emplace("class" + std::to_string(i), i);
  const auto features = class_features();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& feature = features[i++ % features.size()];
    double result = -1;
    if (const ex::ExprValue* v = feature.properties.find("class"))
      if (const std::string* s = v->as_string())
        if (const auto it = labels.find(*s); it != labels.end()) result = it->second;
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Match50BranchesByHand);

// A per-feature "image" against a sheet of `range(0)` names: a look-up of
// the name must not grow with the sheet (the two sizes' ratio near 1).
void BM_ImageOfAFeatureAmongSheetNames(benchmark::State& state) {
  const ex::PropertyExpression p = parse(R"(["image", ["get", "class"]])");
  ex::ImageNames names;
  for (std::int64_t i = 0; i < state.range(0); ++i) names.insert("sheet-image-" + std::to_string(i));
  const auto features = class_features();
  ex::EvaluationContext ctx;
  ctx.available_images = &names;
  std::size_t i = 0;
  for (auto _ : state) {
    ctx.feature = &features[i++ % features.size()];
    benchmark::DoNotOptimize(ex::evaluate(*p.expression, ctx));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImageOfAFeatureAmongSheetNames)->Arg(2)->Arg(2000);

}  // namespace
