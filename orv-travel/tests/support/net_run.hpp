#pragma once
// Test support: the application with the real map view over the offline
// world map, served by a simulated network on a manual clock, headless on
// the FakeBackend in virtual time. The test steers the network (latency,
// offline, stalled, failure rate) and moves both clocks itself.

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "orv/http/client/client.hpp"
#include "orv/http/simulation/manual_clock.hpp"
#include "orv/http/simulation/network.hpp"
#include "orv/piece_map_canvas/source/offline_map.hpp"
#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/piece_map_canvas/view/map_view.hpp"
#include "orv/travel/map_canvas.hpp"
#include "support/travel_run.hpp"

namespace orv_travel::testing {

namespace canvas = orv_piece_map_canvas;
using namespace std::chrono_literals;

struct NetRun {
  TravelRun app;
  const std::shared_ptr<orv_part_http::simulation::ManualClock> clock =
      std::make_shared<orv_part_http::simulation::ManualClock>();
  const std::shared_ptr<orv_part_http::simulation::SimulatedNetwork> network =
      orv_part_http::simulation::SimulatedNetwork::create(clock);
  const std::shared_ptr<orv_part_http::client::SimulationSlot> slot =
      std::make_shared<orv_part_http::client::SimulationSlot>();
  std::shared_ptr<std::vector<std::shared_ptr<canvas::view::MapView>>> views =
      std::make_shared<std::vector<std::shared_ptr<canvas::view::MapView>>>();

  // One answer the network gives in place of the map data's, to the next
  // request whose URL holds `part`; requests run on several threads.
  using Answer = std::expected<orv_part_http::simulation::SimResponse, orv_part_http::client::HttpError>;
  struct Spoiler {
    std::mutex mutex;
    std::string part;
    std::optional<Answer> answer;
    int given = 0;
  };
  const std::shared_ptr<Spoiler> spoiler = std::make_shared<Spoiler>();
  void spoil_next(std::string part, Answer answer) {
    const std::lock_guard lock(spoiler->mutex);
    spoiler->part = std::move(part);
    spoiler->answer = std::move(answer);
  }
  void unspoil() {
    const std::lock_guard lock(spoiler->mutex);
    spoiler->answer.reset();
  }
  int spoiled_answers() const {
    const std::lock_guard lock(spoiler->mutex);
    return spoiler->given;
  }

  explicit NetRun(const char* locale) : app(locale) {
    app.env.unset("ORV_MAP_STYLE_URL");
    app.backend.fake().native_sizes["orv.canvas"] = {800, 480};
    slot->install(network);
    network->set_latency(50ms);
    // Ahead of the map data's routes, so that it answers first while armed.
    network->add_route(
        [spoiler = spoiler](std::string_view, std::string_view url) {
          const std::lock_guard lock(spoiler->mutex);
          return spoiler->answer && url.find(spoiler->part) != std::string_view::npos;
        },
        [spoiler = spoiler](const orv_part_http::client::TransportRequest&) -> Answer {
          const std::lock_guard lock(spoiler->mutex);
          if (!spoiler->answer) return std::unexpected(orv_part_http::client::HttpError::connect_failed());
          Answer answer = std::move(*spoiler->answer);
          spoiler->answer.reset();
          ++spoiler->given;
          return answer;
        });
    const auto served = canvas::source::serve_offline_map(ORV_TRAVEL_WORLD_MAP, slot);
    EXPECT_TRUE(served) << served.error();
    orv_part_http::client::ClientConfig config;
    config.simulation_slot = slot;
    set_map_view_factory(map_canvas_view_factory(orv_part_http::client::HttpClient::from_config(std::move(config)),
                                                 [views = views](const auto& view) { views->push_back(view); }));
  }
  ~NetRun() { set_map_view_factory({}); }

  // Starts the application and plays `scenario` inside its loop. Then
  // the network heals and the maps finish their work, so that no task or
  // frame request outlives the backend, and the loop ends.
  void run(std::function<void()> scenario) {
    auto& fake = app.backend.fake();
    fake.post_delayed(0, [this, &fake, scenario = std::move(scenario)] {
      scenario();
      network->set_stalled(false);
      network->set_offline(false);
      EXPECT_TRUE(settle([&] { return canvas::view::live_map_tasks() == 0 && fake.pending_frames() == 0; }))
          << "the maps never went idle";
      fake.quit();
    });
    app.start();
  }

  // One frame of the window and `step` of network time.
  void step(std::chrono::milliseconds step = 16ms) {
    auto& fake = app.backend.fake();
    fake.run_posted();
    clock->advance(step);
    fake.run_posted();
    fake.advance_ms(static_cast<std::uint64_t>(step.count()));
    fake.fire_frames(static_cast<double>(fake.now_ms()) / 1000.0);
    fake.run_posted();
  }
  // Steps until `done` holds, within `limit` of network time; tile decodes
  // on the pool finish meanwhile on their own threads.
  bool settle(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    for (std::chrono::milliseconds spent{}; spent <= limit; spent += 16ms) {
      if (done()) return true;
      step();
      for (int spin = 0; spin < 200 && app.backend.fake().run_posted() == 0 && !done(); ++spin)
        std::this_thread::yield();
    }
    return done();
  }
  // Lets `span` of network time pass, frame by frame.
  void pass(std::chrono::milliseconds span) {
    for (std::chrono::milliseconds spent{}; spent < span; spent += 16ms) step();
  }

  // The view made last; describe() reads its state's signals, so only
  // while its page is shown.
  const canvas::view::MapView* latest_view() const { return views->empty() ? nullptr : views->back().get(); }
  std::string describe(const canvas::view::MapView* view) const {
    if (!view) return "no view";
    const auto status = view->options.state.status.get_untracked();
    return fmt::format("status {} '{}', {} pending, complete {}, {} tiles, {} map tasks",
                       static_cast<int>(status.kind), status.message, view->options.pending_tiles.get_untracked(),
                       view->options.frame_summary.get_untracked().complete, view->inner.borrow()->tiles.size(),
                       canvas::view::live_map_tasks());
  }
};

}  // namespace orv_travel::testing
