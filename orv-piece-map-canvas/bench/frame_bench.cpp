// One frame of a map whose rasters and label image are all painted: the
// frame only decides, blits and draws the overlays. Beside it, the floor: a
// list receiving the same blits and nothing else.

#include <benchmark/benchmark.h>

#include "orv/json/parse.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/piece_map_canvas/view/map_view.hpp"

namespace {

using namespace orv_piece_map_canvas::view;
using orv_piece_map::camera::TileId;

constexpr double kWidth = 1280, kHeight = 800, kZoom = 3.5;

// Stands in for a real tile source without any input or output: a fetch completes at once with no
// tile, so nothing loaded can come from here.
class StubSource : public orv_piece_map_canvas::source::TileSource {
 public:
  std::uint8_t min_zoom() const override { return 0; }
  std::uint8_t max_zoom() const override { return 14; }
  std::optional<orv_piece_map::source::Bounds> bounds() const override { return std::nullopt; }
  std::optional<std::string> attribution() const override { return std::nullopt; }
  orv_piece_map::Async<orv_piece_map_canvas::source::TileFetch> fetch(TileId) const override {
    co_return orv_piece_map_canvas::source::TileFetch(std::nullopt);
  }
};

orv_core::image::Image image(std::uint64_t id, double side) {
  const auto pixels = static_cast<std::uint32_t>(side);
  return orv_core::image::Image(id, orv_core::ImageInfo{pixels, pixels, 2, 255, true}, {});
}

// A view with a background style, one source whose tiles are all loaded,
// a painted raster for every display tile and a current label image.
std::shared_ptr<MapView> warm_view(const orv_piece_map::MapState& state) {
  auto view = MapView::create(MapViewOptions::create(state), orv_core::tree::NodeId::null());
  const auto json = orv_json::parse(R"({"version": 8, "sources": {}, "layers": [
      {"id": "land", "type": "background", "paint": {"background-color": "#eeeae0"}}]})");
  // Position, zoom and size must match the state made in BM_WarmFrame and the size given to
  // draw_frame. Otherwise the frame would cover tiles that were not warmed here.
  const Camera camera = Camera::make(10, 50, kZoom, 0, kWidth, kHeight);
  // This mutable borrow lasts until the function returns, so it has ended before the first frame
  // is drawn.
  auto in = view->inner.borrow_mut();
  in->style = std::make_shared<const orv_piece_map::style::MapStyle>(orv_piece_map::style::parse_style(*json).value());
  in->sources.emplace("base", std::make_shared<StubSource>());
  std::uint64_t id = 1;
  for (const auto& entry : camera.tile_cover(3)) {
    // The tile has no layers, which is enough because its raster is supplied ready-made below.
    auto tile = std::make_shared<const orv_piece_map::render::DecodedTile>(entry.tile, std::vector<orv_piece_map::mvt::TileLayer>{});
    in->tiles.emplace(TileKey{"base", entry.tile}, TileSlot::loaded(tile));
    RasterEntry raster;
    raster.source_tiles = {{"base", entry.tile}};
    // Ids count up from 1, one per raster, and the label image takes the next one, so no two
    // images share an id.
    raster.image = image(id++, 1024);
    in->rasters.insert_or_assign(entry.tile, std::move(raster));
  }
  in->label_image = image(id, kWidth * 2);
  // Records which camera and content generation the label image belongs to, so that it counts as
  // current.
  in->label_camera = camera;
  in->label_content = in->content_generation;
  return view;
}

void BM_WarmFrame(benchmark::State& bench) {
  const auto state = orv_piece_map::MapState::create(10, 50, kZoom);
  const auto view = warm_view(state);
  for (auto _ : bench) {
    orv_spec::DrawList list;
    MapView::draw_frame(view, list, kWidth, kHeight);
    benchmark::DoNotOptimize(list.size());
  }
  // Read after the timed loop, so it costs the measurement nothing; it allows a comparison with
  // the number of blits in the floor below.
  bench.counters["blits"] = static_cast<double>(view->options.stats.get_untracked().bitmaps);
}
BENCHMARK(BM_WarmFrame);

void BM_BlitsOnly(benchmark::State& bench) {
  const Camera camera = Camera::make(10, 50, kZoom, 0, kWidth, kHeight);
  // The same camera and cover as in warm_view give one blit per warmed raster; the label image is
  // not counted. The count is taken before timing starts.
  const std::size_t blits = camera.tile_cover(3).size();
  for (auto _ : bench) {
    orv_spec::DrawList list;
    list.save();
    for (std::size_t i = 0; i < blits; ++i) list.image(i + 1, {i * 1.0, 0, 362, 362});
    list.restore();
    benchmark::DoNotOptimize(list.size());
  }
}
BENCHMARK(BM_BlitsOnly);

}  // namespace
