// The world map scene at the app's camera, pictured by the real shim,
// headless: the application runs on the FakeBackend until its world map is
// ready, then what it sent is played onto the shim (each tile painting by
// its image id, then the canvas's items) and the window's picture is
// compared with the one kept beside this test. Fonts are the repository's,
// so the picture is the same on every machine up to anti-aliasing; the
// comparison allows for that and nothing more: one pin missing is more
// than it allows.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv/ui/png.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "orv_xaml.h"
#include "support/map_run.hpp"
#include "support/picture_compare.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

namespace fs = std::filesystem;
using orv_spec::DrawItem;
using testing::differing_share;

// What the world map sent once ready: the canvas's items and every painting
// they show, with its size.
struct Scene {
  std::vector<DrawItem> items;
  struct Painting {
    std::vector<DrawItem> items;
    orv_core::ImageInfo info;
  };
  std::map<std::uint64_t, Painting> paintings;
};

Scene world_map_scene() {
  Scene scene;
  testing::on_fresh_thread([&] {
    testing::MapRun run("en");
    ASSERT_TRUE(run.run_until([&] { return run.app.find("map_ready").has_value(); }));
    const auto* world = run.view_at(0.7);
    ASSERT_TRUE(world);
    scene.items = run.canvas_items(*world);
    const auto in = world->inner.borrow();
    auto keep = [&](const orv_core::image::Image& image) {
      const auto found = run.app.backend.fake().rendered_items.find(image.id());
      if (found != run.app.backend.fake().rendered_items.end())
        scene.paintings[image.id()] = {found->second, image.info()};
    };
    for (const auto& [tile, entry] : in->rasters)
      if (entry.image) keep(*entry.image);
    if (in->label_image) keep(*in->label_image);
  });
  return scene;
}

TEST(TravelWorldMapPicture, TheWorldMapDrawsOfflineAsKept) {
  const Scene scene = world_map_scene();
  ASSERT_FALSE(scene.items.empty());
  ASSERT_FALSE(scene.paintings.empty());

  namespace shim = orv_toolkit_xaml_sys::shim::testing;
  orv::testing::ScopedEnv env;
  env.set("ORV_DISPLAY_DRIVER", "headless").set("FONTCONFIG_FILE", ORV_UI_FONTS_CONF).unset("ORV_THEME");
  shim::reset();
  orv_toolkit_winui::WinuiBackend backend{{}};
  backend.main_window = orv_xaml_window_new("Orv Travel", 800, 480, 0, 0, nullptr);
  ASSERT_NE(backend.main_window, nullptr);
  const auto root = orv_toolkit_winui::handle_of(orv_xaml_window_root(backend.main_window));
  std::uint64_t request = 1;
  for (const auto& [id, painting] : scene.paintings)
    backend.render_drawing(request++, id, painting.items, painting.info.pixel_width / painting.info.scale,
                           painting.info.pixel_height / painting.info.scale, painting.info.scale);
  const auto view = backend.create_view("orv.canvas", orv_core::AnyValue(), 0);
  backend.attach_native(root, view, 0);
  backend.set_view_frame(view, {0, 0, 800, 480}, {});
  backend.set_canvas_commands(view, scene.items, 800, 480);
  const orv_core::PngResult png = backend.snapshot_view();
  backend.dispose_view(view);
  orv_xaml_destroy_element(orv_toolkit_winui::element_of(root));
  shim::loop().advance(std::chrono::milliseconds(0));
  shim::reset();
  ASSERT_TRUE(png.has_value()) << png.error();

  // Named after the process, so that suites running side by side do not
  // overwrite or remove each other's picture.
  const fs::path taken = fs::temp_directory_path() / fmt::format("orv-travel-world-map-{}.png", ::getpid());
  std::ofstream(taken, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  const auto picture = orv_ui::read_png_file(taken);
  ASSERT_TRUE(picture);
  const auto kept = orv_ui::read_png_file(ORV_TRAVEL_KEPT_PICTURE);
  ASSERT_TRUE(kept) << "no picture kept at " << ORV_TRAVEL_KEPT_PICTURE << "; the one taken is at " << taken;
  ASSERT_EQ(std::pair(picture->width, picture->height), std::pair(kept->width, kept->height));
  EXPECT_LE(differing_share(*picture, *kept, 16), 0.001) << "the picture taken is at " << taken;
  if (!HasFailure()) fs::remove(taken);
}

}  // namespace
}  // namespace orv_travel
