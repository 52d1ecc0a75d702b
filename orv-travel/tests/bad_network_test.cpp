// The application with its maps on a bad network: slow, failing, offline
// and stalled answers of the map's requests, steered through the simulated
// network on a manual clock, with the window in virtual time.

#include <gtest/gtest.h>

#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/texts.hpp"
#include "support/net_run.hpp"

namespace orv_travel {
namespace {

using orv_piece_map::MapStatus;
using testing::NetRun;
using testing::on_fresh_thread;
using testing::plain;
using namespace std::chrono_literals;

std::string shown(std::string_view id) { return plain(message(id).resolve()); }

TEST(TravelBadNetwork, OfflineMapsSayTheyAreUnavailableAndComeBackWhenTheirPageIsOpenedAgain) {
  on_fresh_thread([] {
    NetRun run("en");
    run.network->set_offline(true);
    run.run([&] {
      EXPECT_TRUE(run.app.shows(shown("map_loading")));

      ASSERT_TRUE(run.settle([&] { return run.app.shows(shown("map_unavailable")); }, 5s))
          << run.describe(run.latest_view());
      EXPECT_FALSE(run.app.shows(shown("map_loading")));
      EXPECT_FALSE(run.app.find("map_ready"));

      // The trip screen's map fails the same way, and the form still works.
      run.app.go({AppRoute::city_page(3)});
      ASSERT_TRUE(run.settle([&] { return run.app.shows(shown("city_map_unavailable")); }, 5s))
          << run.describe(run.latest_view());
      EXPECT_TRUE(run.app.find("city_map_pending"));
      run.app.press("save_trip");
      EXPECT_TRUE(run.app.state->trip.saved_trip.get_untracked().has_value());

      // Back online, a page built again loads its map.
      run.network->set_offline(false);
      run.app.go({});
      EXPECT_TRUE(run.app.shows(shown("map_loading"))) << "the earlier failure is not shown again";
      EXPECT_FALSE(run.app.shows(shown("map_unavailable")));
      ASSERT_TRUE(run.settle([&] { return run.app.find("map_ready").has_value(); }))
          << run.describe(run.latest_view());
      EXPECT_FALSE(run.app.shows(shown("map_unavailable")));
      run.app.go({AppRoute::city_page(4)});
      ASSERT_TRUE(run.settle([&] { return run.app.find("city_map_ready").has_value(); }))
          << run.describe(run.latest_view());
      EXPECT_FALSE(run.app.shows(shown("city_map_unavailable")));
    });
  });
}

TEST(TravelBadNetwork, AStalledMapEndsInUnavailableOnceTheRequestTimesOut) {
  on_fresh_thread([] {
    NetRun run("en");
    run.network->set_stalled(true);
    run.run([&] {
      run.pass(20s);
      EXPECT_TRUE(run.app.shows(shown("map_loading"))) << "still within the operation time-out";
      ASSERT_TRUE(run.settle([&] { return run.app.shows(shown("map_unavailable")); }, 15s))
          << run.describe(run.latest_view());
      EXPECT_FALSE(run.app.shows(shown("map_loading")));
      EXPECT_EQ(run.app.state->world.state.status.get_untracked().kind, MapStatus::Kind::Failed);
    });
  });
}

TEST(TravelBadNetwork, ASlowCityMapLeftBehindNeverReachesTheCityOpenedAfterIt) {
  on_fresh_thread([] {
    NetRun run("en");
    run.run([&] {
      ASSERT_TRUE(run.settle([&] { return run.app.find("map_ready").has_value(); }));

      run.network->set_latency(3s);
      run.app.go({AppRoute::city_page(3)});
      const auto* first = run.latest_view();
      run.pass(500ms);
      run.network->set_latency(50ms);
      run.app.go({AppRoute::city_page(4)});
      const auto* second = run.latest_view();
      ASSERT_NE(first, second);
      ASSERT_TRUE(run.settle([&] { return run.app.find("city_map_ready").has_value(); }))
          << run.describe(second);

      // The first page's answers arrive later and change nothing shown.
      ASSERT_TRUE(run.settle([] { return orv_piece_map_canvas::view::live_map_tasks() == 0; }));
      EXPECT_EQ(first->inner.borrow()->style, nullptr) << "a page gone takes no style";
      EXPECT_TRUE(run.app.find("city_map_ready"));
      EXPECT_EQ(run.app.text("trip_title"), plain(city_name_key(4).resolve()));
    });
  });
}

// Pages left while the network stalls take their waiting requests with them:
// only the page on show still waits, so a long session on a bad network
// neither piles up requests nor keeps the pages it left in memory.
TEST(TravelBadNetwork, PagesLeftWhileTheNetworkStallsLeaveNoRequestWaiting) {
  on_fresh_thread([] {
    NetRun run("en");
    run.network->set_stalled(true);
    run.run([&] {
      for (std::uint64_t city = 0; city < 10; ++city) {
        run.app.go({AppRoute::city_page(city)});
        run.pass(100ms);
      }
      EXPECT_TRUE(run.app.shows(shown("map_loading")));
      EXPECT_EQ(orv_piece_map_canvas::view::live_map_tasks(), 1u) << "the style request of the page on show";
    });
  });
}

TEST(TravelBadNetwork, TilesThatFailLeaveGapsButNoEndlessLoading) {
  on_fresh_thread([] {
    NetRun run("en");
    run.run([&] {
      ASSERT_TRUE(run.settle([&] { return run.app.find("map_ready").has_value(); }));
      // From here on half the requests fail, the same ones on every run.
      run.network->set_seed(7);
      run.network->set_failure_rate(0.5);
      run.app.press("map_zoom_in");
      run.app.press("map_zoom_in");
      const auto* world = run.latest_view();
      // The style is there: once every tile has come or failed the map
      // shows its hint again and nothing says it is still loading.
      ASSERT_TRUE(run.settle([&] {
        return world->options.pending_tiles.get_untracked() == 0 && orv_piece_map_canvas::view::live_map_tasks() == 0 &&
               run.app.find("map_ready").has_value();
      })) << run.describe(world);
      std::size_t failed = 0;
      for (const auto& [key, slot] : world->inner.borrow()->tiles)
        failed += slot.state == orv_piece_map_canvas::view::TileSlot::State::Failed;
      EXPECT_GT(failed, 0u);
      EXPECT_EQ(run.app.state->world.state.status.get_untracked(), MapStatus::ready());
      EXPECT_FALSE(run.app.shows(shown("map_loading")));
      EXPECT_FALSE(run.app.shows(shown("map_unavailable")));
    });
  });
}

// Whichever requests fail, each map ends in one clear state: ready with its
// hint, or unavailable; never still loading, never both.
TEST(TravelBadNetwork, AnyPatternOfFailedRequestsEndsInOneClearState) {
  for (std::uint64_t seed = 0; seed < 16; ++seed) {
    SCOPED_TRACE(seed);
    on_fresh_thread([seed] {
      NetRun run("en");
      run.network->set_seed(seed);
      run.network->set_failure_rate(0.3);
      run.run([&] {
        const auto idle = [] { return orv_piece_map_canvas::view::live_map_tasks() == 0; };
        ASSERT_TRUE(run.settle([&] { return idle() && run.app.backend.fake().pending_frames() == 0; }));
        const bool world_ready = run.app.state->world.state.status.get_untracked() == MapStatus::ready();
        EXPECT_EQ(run.app.find("map_ready").has_value(), world_ready);
        EXPECT_EQ(run.app.shows(shown("map_unavailable")), !world_ready);
        EXPECT_FALSE(run.app.shows(shown("map_loading")));

        run.app.go({AppRoute::city_page(seed)});
        ASSERT_TRUE(run.settle([&] { return idle() && run.app.backend.fake().pending_frames() == 0; }));
        const bool city_ready = run.app.find("city_map_ready").has_value();
        EXPECT_NE(city_ready, run.app.find("city_map_pending").has_value());
        EXPECT_EQ(run.app.shows(shown("city_map_unavailable")), !city_ready);
        EXPECT_FALSE(run.app.shows(shown("map_loading")));
      });
    });
  }
}

}  // namespace
}  // namespace orv_travel
