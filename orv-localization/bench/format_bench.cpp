// Formatting cost of a typical message: two placeables and a plural select,
// directly on a bundle and through the whole lookup chain. Items per second
// are messages per second.

#include <benchmark/benchmark.h>

#include "orv/fluent/bundle.hpp"
#include "orv/fluent/parser.hpp"
#include "orv/localization/fluent_functions.hpp"
#include "orv/localization/lookup.hpp"

namespace {

using namespace orv_localization;

// With nights at 1 the select yields "one night" without printing the number; 3 falls to the
// default branch, which formats the number as well.
constexpr std::string_view kFtl = R"(trip = { $traveller } stays { $nights ->
    [one] one night
   *[other] { $nights } nights
} in { $city }.
plain = Cancel
)";

constexpr Catalog kCatalogs[] = {{"en", kFtl}};

void BM_BundleTwoPlaceablesAndPlural(benchmark::State& state) {
  orv::fluent::Bundle bundle("en");
  // Installs the number formatter and functions by hand, since this bundle is not made by
  // build_bundles.
  configure_bundle(bundle);
  bundle.add_resource(std::make_shared<orv::fluent::Resource>(orv::fluent::parse_resource(kFtl)));
  // Parsing and finding the pattern stay outside the timed loop, so only formatting is counted.
  const orv::fluent::Pattern* pattern = bundle.find_pattern("trip");
  orv::fluent::FluentArgs args;
  args.set("traveller", "Ada");
  args.set("city", "Kyoto");
  double nights = static_cast<double>(state.range(0));
  args.set("nights", nights);
  std::vector<orv::fluent::FluentError> errors;
  for (auto _ : state) {
    std::string text = bundle.format_pattern(*pattern, &args, errors);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BundleTwoPlaceablesAndPlural)->Arg(1)->Arg(3);

void BM_LookupTwoPlaceablesAndPlural(benchmark::State& state) {
  // Installed once before the loop, so an iteration covers the lookup and the formatting but not
  // the installation.
  install_app_catalogs("en", kCatalogs);
  Arguments args = {{"traveller", std::string("Ada")}, {"nights", 3.0}, {"city", std::string("Kyoto")}};
  for (auto _ : state) {
    std::string text = translate_with_args("en", "trip", args);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupTwoPlaceablesAndPlural);

// With no arguments and no placeables, what remains is mostly the cost of the lookup itself.
void BM_LookupPlainMessage(benchmark::State& state) {
  install_app_catalogs("en", kCatalogs);
  for (auto _ : state) {
    std::string text = translate_with_args("en", "plain", {});
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupPlainMessage);

void BM_BuildCoreBundles(benchmark::State& state) {
  for (auto _ : state) {
    // The map is destroyed at the end of the loop body, so its teardown is timed along with the
    // building.
    BundleMap bundles = build_bundles(core_catalogs());
    benchmark::DoNotOptimize(bundles);
  }
}
BENCHMARK(BM_BuildCoreBundles)->Unit(benchmark::kMillisecond);

}  // namespace
