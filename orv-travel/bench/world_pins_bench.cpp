// One zoom tick of the world map, as each pinch frame gives it: the zoom
// written and drained, so the pins' effect relabels all 28 pins, against
// the same 28 pins built and stored in one list write. Both run above the
// label zoom, where every pin resolves its city's name.

#include <benchmark/benchmark.h>

#include <thread>
#include <utility>

#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/world_map.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

// Runs `body` on a thread of its own with the catalogues in English.
template <class F>
void in_scope(F body) {
  std::thread([&] {
    testing::use_app_locale("en-US");
    const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
    orv_reactive::with_scope(scope, body);
    scope.dispose();
  }).join();
}

double next_zoom(double zoom) { return zoom == 4.0 ? 4.01 : 4.0; }

void BM_ZoomTickRelabelsPins(benchmark::State& state) {
  in_scope([&] {
    const WorldMap world = create_world_map(NavigationPath::create({}));
    double zoom = 4.0;
    for (auto _ : state) {
      zoom = next_zoom(zoom);
      orv_reactive::batch([&] { world.state.zoom.set(zoom); });
      benchmark::DoNotOptimize(world.state.markers.get_untracked().size());
    }
  });
  state.SetItemsProcessed(state.iterations() * kCityCount);
}
BENCHMARK(BM_ZoomTickRelabelsPins)->Unit(benchmark::kMicrosecond);

void BM_SamePinsInOneWrite(benchmark::State& state) {
  in_scope([&] {
    const WorldMap world = create_world_map(NavigationPath::create({}));
    double zoom = 4.0;
    for (auto _ : state) {
      zoom = next_zoom(zoom);
      orv_piece_map::MarkerList list;
      list.reserve(world.world_marker_ids.size());
      for (std::size_t i = 0; i < world.world_marker_ids.size(); ++i)
        list.emplace_back(world.world_marker_ids[i], world_pin(i, zoom));
      orv_reactive::batch([&] { world.state.markers.set(std::move(list)); });
      benchmark::DoNotOptimize(world.state.markers.get_untracked().size());
    }
  });
  state.SetItemsProcessed(state.iterations() * kCityCount);
}
BENCHMARK(BM_SamePinsInOneWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv_travel
