#pragma once
// Test support: the application with the real map view over the offline
// world map, headless on the FakeBackend in real time (the map's answers
// come from the timer thread), keeping every map view it made.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/piece_map_canvas/view/map_view.hpp"
#include "orv/testing/ui_loop.hpp"
#include "orv/travel/map_canvas.hpp"
#include "support/travel_run.hpp"

namespace orv_travel::testing {

namespace canvas = orv_piece_map_canvas;
using orv_spec::DrawItem;

// The application with the real map view, run in real time, keeping every
// view it made.
struct MapRun {
  orv::testing::UiLoop loop;  // outlives the application that posts to it
  TravelRun app;
  std::shared_ptr<std::vector<std::shared_ptr<canvas::view::MapView>>> views =
      std::make_shared<std::vector<std::shared_ptr<canvas::view::MapView>>>();

  explicit MapRun(const char* locale, std::chrono::milliseconds limit = std::chrono::seconds(20))
      : app(locale, loop, limit) {
    app.env.unset("ORV_MAP_STYLE_URL");
    // What a native canvas asks for when its column leaves the size open.
    app.backend.fake().native_sizes["orv.canvas"] = {800, 480};
    const auto installed = install_map_canvas(ORV_TRAVEL_WORLD_MAP);
    EXPECT_TRUE(installed) << installed.error();
    // The same client and route, watched.
    set_map_view_factory(map_canvas_view_factory({}, [views = views](const auto& view) { views->push_back(view); }));
  }
  ~MapRun() { set_map_view_factory({}); }

  // Starts the application and runs it until `done` holds and no map task
  // is left (checked every frame); false when the time limit came first.
  bool run_until(std::function<bool()> done) {
    auto reached = std::make_shared<bool>(false);
    auto check = std::make_shared<std::function<void()>>();
    *check = [this, done = std::move(done), reached, weak = std::weak_ptr(check)] {
      if (done() && canvas::view::live_map_tasks() == 0) {
        *reached = true;
        app.backend.fake().quit();
      } else if (const auto again = weak.lock()) {
        loop.post_delayed(std::chrono::milliseconds(16), [again] { (*again)(); });
      }
    };
    loop.post_delayed(std::chrono::milliseconds(16), [check] { (*check)(); });
    app.start();
    return *reached;
  }

  // The view whose camera is at `zoom`.
  const canvas::view::MapView* view_at(double zoom) const {
    for (const auto& view : *views)
      if (view->options.state.zoom.get_untracked() == zoom) return view.get();
    return nullptr;
  }
  std::string describe(const canvas::view::MapView* view) const {
    if (!view) return "no view";
    const auto status = view->options.state.status.get_untracked();
    return fmt::format("status {} '{}', {} pending, complete {}, {} tiles, {} map tasks, {} frames {}x{}",
                       static_cast<int>(status.kind), status.message, view->options.pending_tiles.get_untracked(),
                       view->options.frame_summary.get_untracked().complete, view->inner.borrow()->tiles.size(),
                       canvas::view::live_map_tasks(), view->inner.borrow()->frame_count, view->inner.borrow()->viewport_width, view->inner.borrow()->viewport_height);
  }
  // The items the backend last received for the view's canvas.
  const std::vector<DrawItem>& canvas_items(const canvas::view::MapView& view) {
    const auto handle =
        orv_core::shell::with_tree([&](orv_core::tree::NodeOps& tree) { return tree.native_view(view.node); });
    static const std::vector<DrawItem> none;
    auto& drawn = app.backend.fake().canvas_items;
    const auto found = handle ? drawn.find(*handle) : drawn.end();
    return found == drawn.end() ? none : found->second;
  }
};

}  // namespace orv_travel::testing
