// The map view piece on the recording backend over the simulated network:
// frames until everything is painted, the order of a frame's items, the
// readiness values, and clean-up.

#include "orv/piece_map_canvas/view/map_view_piece.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/pieces/decorators/node_decorators.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/reactive/runtime.hpp"
#include "support/piece_scene.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::MapStatus;
using orv_pieces::testing::on_fresh_thread;
using testing::PieceScene;

TEST(MapViewPiece, FramesUntilEveryTileAndRasterIsPaintedInTheFrameOrder) {
  on_fresh_thread([] {
    PieceScene scene;
    const auto flips = testing::count_complete_flips(scene.view()->options);
    const auto& options = scene.view()->options;
    ASSERT_TRUE(scene.settle_painted());
    scene.frames(3);
    EXPECT_EQ(*flips, 1) << "complete turns true once and stays";
    EXPECT_FALSE(options.interacted.get_untracked());
    EXPECT_EQ(testing::dump_items(scene.items()),
              "save\n"
              "clip\n"
              "save\n"  // the style's background layer
              "clip\n"
              "fill\n"
              "restore\n"
              "save\n"  // the raster grid
              "image 0 -64 512 512\n"
              "restore\n"
              "save\n"  // the label image
              "transform\n"
              "image 0 0 512 384\n"
              "restore\n"
              "restore\n");
    EXPECT_EQ(options.stats.get_untracked().bitmaps, 1u);
  });
}

TEST(MapViewPiece, WithoutAStyleOnlyTheBlankBackgroundIsDrawn) {
  on_fresh_thread([] {
    auto state = orv_piece_map::MapState::create(0, 0, 0);
    state.add_marker({.title = "pin"});
    PieceScene scene(state);
    ASSERT_EQ(scene.items().size(), 1u);
    const auto* fill = std::get_if<orv_spec::DrawItem::Fill>(&scene.items()[0].value);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->shape, orv_spec::Shape(orv_spec::Shape::Rect{0, 0, PieceScene::kWidth, PieceScene::kHeight}));
  });
}

// The label an application gives the map it places names the canvas, the
// control that takes the keyboard's focus, and not the container that lays
// the attribution over it.
TEST(MapViewPiece, ALabelGivenToThePieceNamesItsCanvas) {
  on_fresh_thread([] {
    PieceScene scene;
    orv_core::tree::NodeId container;
    orv_reactive::with_scope(scene.scope, [&] {
      MapViewPiece made = map_view_piece(std::string(testing::MapFiles::kStyle),
                                         MapViewOptions::create(scene.map), scene.net.client);
      container = scene.pieces.build(orv_pieces::PieceWrapper(orv_pieces::decorators::accessibility_label(
          orv_pieces::sources::TextSource("Map of Paris")))(std::move(made.piece)));
    });
    const auto labels = orv_core::shell::with_tree([&](orv_core::tree::NodeOps& ops) {
      auto& tree = dynamic_cast<orv_core::tree::Tree&>(ops);
      std::vector<std::pair<std::string, std::string>> out;
      std::function<void(orv_core::tree::NodeId)> walk = [&](orv_core::tree::NodeId id) {
        const auto* node = tree.node(id);
        if (!node) return;
        if (node->props.label) out.emplace_back(node->kind, std::string(node->props.label->view()));
        for (const auto child : node->children) walk(child);
      };
      walk(container);
      return out;
    });
    EXPECT_EQ(labels, (std::vector<std::pair<std::string, std::string>>{{"orv.canvas", "Map of Paris"}}));
  });
}

// Where `fit_bounds(10, 10, 20, 20, 0)` flies the camera: into the box, at
// the zoom that fits it into the canvas as drawn.
void expect_centred_in_the_fitted_box(const orv_piece_map::MapState& state) {
  const auto centre = state.center.get_untracked();
  EXPECT_NEAR(centre.lon, 15, 1e-6);
  EXPECT_GT(centre.lat, 10);
  EXPECT_LT(centre.lat, 20);
  const auto fitted = orv_piece_map::camera::Camera::fit(10, 10, 20, 20, PieceScene::kWidth, PieceScene::kHeight, 0);
  EXPECT_NEAR(state.zoom.get_untracked(), fitted.zoom, 1e-9);
}

TEST(MapViewPiece, OnlyCameraRequestsMadeAfterThePieceAreApplied) {
  on_fresh_thread([] {
    auto state = orv_piece_map::MapState::create(0, 0, 2);
    state.fit_bounds(10, 10, 20, 20, 0);
    PieceScene scene(state);
    scene.frames(30);
    EXPECT_EQ(state.center.get_untracked(), (orv_piece_map::LonLat{0, 0})) << "the request present at making";
    state.fit_bounds(10, 10, 20, 20, 0);
    scene.frames(80);
    expect_centred_in_the_fitted_box(state);
  });
}

TEST(MapViewPiece, ACameraRequestMadeBetweenMakingAndBuildingIsFlownOnceBuilt) {
  on_fresh_thread([] {
    auto state = orv_piece_map::MapState::create(0, 0, 2);
    PieceScene scene(state, std::nullopt, [&](const MapViewPiece&) {
      state.fit_bounds(10, 10, 20, 20, 0);
      orv_reactive::Runtime::current().drain();  // a turn passes before the build
    });
    scene.frames(80);
    expect_centred_in_the_fitted_box(state);
  });
}

// Later changes of the camera are committed too: the first one set before
// the build does not hold the commit back for good.
TEST(MapViewPiece, ACameraSetBetweenMakingAndBuildingIsCommittedOnceBuilt) {
  on_fresh_thread([] {
    auto state = orv_piece_map::MapState::create(0, 0, 2);
    PieceScene scene(state, std::nullopt, [](const MapViewPiece& made) {
      made.view->set_camera(orv_piece_map::camera::Camera::make(30, 20, 4, 0, PieceScene::kWidth,
                                                                PieceScene::kHeight));
    });
    scene.frames(2);
    EXPECT_NEAR(state.center.get_untracked().lon, 30, 1e-9);
    EXPECT_NEAR(state.zoom.get_untracked(), 4, 1e-9);
    scene.built.view->set_camera(
        orv_piece_map::camera::Camera::make(-40, 10, 5, 0, PieceScene::kWidth, PieceScene::kHeight));
    scene.frames(2);
    EXPECT_NEAR(state.center.get_untracked().lon, -40, 1e-9);
    EXPECT_NEAR(state.zoom.get_untracked(), 5, 1e-9);
  });
}

TEST(MapViewPiece, DisposingTheScopeStopsMotionAndLetsResultsGo) {
  on_fresh_thread([] {
    PieceScene scene;
    const auto view = scene.view();
    ASSERT_TRUE(scene.settle([&] { return view->options.state.status.get_untracked() == MapStatus::ready(); }));
    view->fling(3000, 0);
    ASSERT_TRUE(view->inner.borrow()->motion.inertia.has_value());
    const auto centre = view->options.state.center.get_untracked();
    scene.scope.dispose();
    EXPECT_FALSE(view->alive);
    EXPECT_FALSE(view->inner.borrow()->motion.inertia.has_value());
    scene.frames(5);
    EXPECT_EQ(view->options.state.center.get_untracked(), centre) << "no inertia after disposal";
  });
}

// A page left while its map still waits on the network lets the wait go: no
// task of its view is left holding the view and a request's place until the
// network answers.
TEST(MapViewPiece, DisposingTheScopeDropsTheRequestsItsViewWaitsOn) {
  on_fresh_thread([] {
    PieceScene scene;
    scene.net.network->set_stalled(true);
    scene.frames(10);
    ASSERT_EQ(scene.view()->options.state.status.get_untracked(), MapStatus::loading());
    ASSERT_GT(live_map_tasks(), 0U) << "the style's task waits on the stalled network";
    scene.scope.dispose();
    EXPECT_EQ(live_map_tasks(), 0U);
    EXPECT_EQ(scene.built.view.use_count(), 1) << "only the scene holds the view";
    scene.net.network->set_stalled(false);
  });
}

TEST(MapViewPiece, DisposedWhileTilesLoadItsTasksEndWithoutTouchingItAndLetItGo) {
  on_fresh_thread([] {
    PieceScene scene;
    const auto view = scene.view();
    ASSERT_TRUE(scene.settle([&] { return view->options.pending_tiles.get_untracked() > 0; }));
    const auto loaded = [&] {
      const auto in = view->inner.borrow();
      return std::ranges::count_if(in->tiles, [](const auto& e) { return e.second.state == TileSlot::State::Loaded; });
    };
    const auto loaded_before = loaded();
    scene.scope.dispose();
    // Fetches answer and decodes finish on the pool after the view has gone.
    ASSERT_TRUE(scene.settle([] { return live_map_tasks() == 0; }));
    // The view's own signals went with its scope.
    EXPECT_FALSE(view->options.pending_tiles.try_with([](std::uint64_t n) { return n; }));
    EXPECT_EQ(loaded(), loaded_before);
    // Only the scene's handle and this one are left: no task, handler,
    // effect or frame callback keeps the view.
    EXPECT_EQ(view.use_count(), 2);
  });
}

std::size_t thread_count() {
  std::size_t count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task"); it != std::filesystem::directory_iterator(); ++it)
    ++count;
  return count;
}

// A page with a map shown until painted, flung, and left, hundreds of times
// over: once the bounded records (activity logs) have filled, what the
// process keeps between pages (the tree, the runtime, pool threads, the
// heap) stays as it was.
TEST(MapViewPiece, APageWithAMapShownAndLeftManyTimesLeavesNothingBehind) {
  on_fresh_thread([] {
    PieceScene scene;
    struct Kept {
      std::size_t heap, threads, tree_nodes, reactive_nodes;
    };
    // Each of the simulated network's time-outs still to fall due holds its
    // ended request's memory, and how many there are follows how many clock
    // steps the pages took, which the pool's timing decides: by up to a MiB.
    // They fall due before each reading. The least the heap then held over
    // a batch's last pages is what the pages keep, and a leak raises that too.
    const auto pages = [&](int count) {
      std::size_t heap = SIZE_MAX;
      for (int i = 0; i < count && !::testing::Test::HasFailure(); ++i) {
        EXPECT_TRUE(scene.show_again()) << "map tasks never ended";
        EXPECT_TRUE(scene.settle_painted());
        scene.view()->fling(800, 300);
        EXPECT_TRUE(scene.settle_painted());
        if (i >= count - 20) {
          scene.net.clock->advance(std::chrono::minutes(1));
          scene.run_posted();
          heap = std::min(heap, mallinfo2().uordblks);
        }
      }
      return Kept{heap, thread_count(), orv_core::shell::with_tree([](orv_core::tree::NodeOps& t) {
                    return dynamic_cast<orv_core::tree::Tree&>(t).node_count();
                  }),
                  orv_reactive::Runtime::current().node_count()};
    };
    const Kept at300 = pages(300);
    const Kept at1300 = pages(1000);
    EXPECT_EQ(at1300.tree_nodes, at300.tree_nodes);
    EXPECT_EQ(at1300.reactive_nodes, at300.reactive_nodes);
    // The blocking pool starts threads as the load asks, up to 32, and lets
    // idle ones go, so on a busy machine it may hold more now than then; a
    // thread left behind by each page would add a thousand.
    EXPECT_LE(at1300.threads, at300.threads + 32);
    // Within what the pool's timing moves the heap by (a few hundred KiB),
    // far below half a KiB a page.
    EXPECT_LT(at1300.heap, at300.heap + 512 * 1024) << "from " << at300.heap;
  });
}

}  // namespace
}  // namespace orv_piece_map_canvas::view
