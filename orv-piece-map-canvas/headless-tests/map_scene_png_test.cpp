// The map view piece's scene, framed over a served map until everything is
// painted, then drawn for real: every picture it painted is painted again
// by the WinUI backend over the real shim (headless), its canvas items go
// to a canvas filling a window of the scene's size, and the window's
// picture is compared with a golden PNG (ORV_UPDATE_GOLDEN=1 rewrites it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "headless_fixture.hpp"
#include "orv/ui/png.hpp"
#include "orv/testing/file_contents.hpp"
#include "support/piece_scene.hpp"
#include "support/range_server.hpp"

namespace orv_piece_map_canvas {
namespace {

namespace fs = std::filesystem;
using orv_pieces::testing::on_fresh_thread;
using testing::PieceScene;

// What the scene drew: the canvas's items and each picture they show.
struct Scene {
  struct Picture {
    std::uint64_t id;
    orv_core::ImageInfo info;
    std::vector<orv_spec::DrawItem> items;
  };
  std::vector<orv_spec::DrawItem> items;
  std::vector<Picture> pictures;
};

// The offline world map of the build, its style pointed at `base`.
void write_world_map(const fs::path& dir, const std::string& base) {
  const fs::path world = ORV_WORLD_MAP_DIR;
  fs::copy_file(world / "world.pmtiles", dir / "world.pmtiles");
  std::string style = orv::testing::file_contents(world / "style.json");
  const std::string reserved = "https://map.orv.invalid/";
  for (auto at = style.find(reserved); at != std::string::npos; at = style.find(reserved, at))
    style.replace(at, reserved.size(), base);
  std::ofstream(dir / "style.json") << style;
}

Scene frame_served_world_map() {
  Scene scene;
  on_fresh_thread([&] {
    testing::MapNetwork files;
    testing::RangeServer server(files.dir, false);
    ASSERT_TRUE(server.running());
    write_world_map(files.dir, server.base());
    PieceScene piece(orv_piece_map::MapState::create(0, 20, 1),
                     testing::SceneSource{server.base() + "style.json", testing::platform_client()});
    ASSERT_TRUE(piece.settle_painted());
    piece.frames(3);
    scene.items = piece.items();
    const auto& backend = *piece.pieces.backend;
    for (const auto& item : scene.items)
      if (const auto* image = std::get_if<orv_spec::DrawItem::Image>(&item.value)) {
        const auto info = piece.pieces.backend->image_record(image->image_id);
        ASSERT_TRUE(info && backend.rendered_items.contains(image->image_id)) << "an image not painted";
        scene.pictures.push_back({image->image_id, *info, backend.rendered_items.at(image->image_id)});
      }
  });
  return scene;
}

// The mean absolute difference per channel, in 0..255.
double mean_difference(const orv_ui::Bitmap& a, const orv_ui::Bitmap& b) {
  long long total = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 4; ++c) total += std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c]));
  return double(total) / (double(a.width) * a.height * 4);
}

TEST(MapScenePng, TheServedWorldMapDrawnByTheRealShimMatchesTheGolden) {
  const Scene scene = frame_served_world_map();
  if (HasFatalFailure()) return;
  ASSERT_FALSE(scene.pictures.empty());

  orv_toolkit_winui::headless::fresh_shim();
  orv_toolkit_winui::set_event_sink([](auto, auto) {});
  orv_toolkit_winui::WinuiBackend backend{{}};
  backend.main_window = orv_xaml_window_new("Map", int(PieceScene::kWidth), int(PieceScene::kHeight), 0, 0, nullptr);
  ASSERT_NE(backend.main_window, nullptr);
  for (const auto& picture : scene.pictures)
    backend.render_drawing(0, picture.id, picture.items, picture.info.pixel_width / picture.info.scale,
                           picture.info.pixel_height / picture.info.scale, picture.info.scale);
  const auto root = orv_toolkit_winui::handle_of(orv_xaml_window_root(backend.main_window));
  const auto canvas = backend.create_view("orv.canvas", orv_core::AnyValue(), 1);
  backend.attach_native(root, canvas, 0);
  backend.set_view_frame(canvas, {0, 0, PieceScene::kWidth, PieceScene::kHeight}, {});
  backend.set_canvas_commands(canvas, scene.items, PieceScene::kWidth, PieceScene::kHeight);
  const orv_core::PngResult png = backend.snapshot_view();
  for (const auto& picture : scene.pictures) backend.release_image(picture.id);
  backend.dispose_view(canvas);
  orv_xaml_destroy_element(orv_toolkit_winui::element_of(root));
  orv_toolkit_winui::set_event_sink(std::nullopt);
  orv_toolkit_winui::headless::close_shim();
  ASSERT_TRUE(png.has_value()) << png.error();

  const fs::path golden = fs::path(ORV_MAP_GOLDEN_DIR) / "world_map_scene.png";
  if (const char* update = std::getenv("ORV_UPDATE_GOLDEN"); update && std::string_view(update) == "1") {
    std::ofstream(golden, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    GTEST_SKIP() << "wrote " << golden;
  }
  const auto expected = orv_ui::read_png_file(golden);
  ASSERT_TRUE(expected) << expected.error().message;
  const auto actual = orv_ui::decode_png(*png);
  ASSERT_TRUE(actual);
  ASSERT_EQ(actual->width, expected->width);
  ASSERT_EQ(actual->height, expected->height);
  // Another font rasteriser may move an edge pixel of a label; the map may not move.
  EXPECT_LT(mean_difference(*actual, *expected), 1.0);
}

}  // namespace
}  // namespace orv_piece_map_canvas
