// Tiles loading while the network delivers on a thread of its own, as a
// transport's callback threads do, tiles decode on the pool and the UI
// thread changes the style meanwhile: only the current style's tiles are
// kept, and every task ends.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "orv/testing/eventually.hpp"
#include "support/view_harness.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::MapStatus;
using orv_pieces::testing::on_fresh_thread;
using testing::MapFiles;
using testing::ViewHarness;
using State = TileSlot::State;
using namespace std::chrono_literals;

TEST(MapLoadingThreads, AStyleChangeWhileTheNetworkDeliversOnAnotherThreadKeepsOnlyTheNewTiles) {
  on_fresh_thread([] {
    ViewHarness h;
    MapFiles::write_a_and_b(h.net);
    // The network moves on a millisecond for each turn of the UI thread, so
    // that the style changes while answers of the old one are in flight.
    std::atomic<int> steps = 0;
    std::jthread network([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        if (steps > 0) {
          h.net.clock->advance(1ms);
          --steps;
        }
        std::this_thread::yield();
      }
    });
    // The UI thread runs what the network and the pool post to it, for as
    // long as a sanitizer-slowed pool on a loaded machine may take.
    const auto run_until = [&](const std::function<bool()>& done) {
      return orv::testing::eventually(
          [&] {
            ++steps;
            h.pieces.backend->run_posted();
            return done();
          },
          20s);
    };
    h.load("https://map.test/style-a.json");
    ASSERT_TRUE(run_until([&] { return h.status() == MapStatus::ready(); }));
    h.request_all();
    run_until([&] { return h.count(State::Loaded) >= 5; });  // some of style a's tiles are in

    h.load(std::string(MapFiles::kStyle), "de");
    ASSERT_TRUE(run_until([&] { return h.status() == MapStatus::ready(); }));
    h.request_all();
    ASSERT_TRUE(run_until([&] { return h.count(State::Pending) == 0; }));
    network.request_stop();
    network.join();
    EXPECT_EQ(h.count(State::Loaded), 42u);
    h.expect_tiles_of("-b");
  });
}

}  // namespace
}  // namespace orv_piece_map_canvas::view
