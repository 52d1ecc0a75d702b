#pragma once
// Test support: a simulated network on a manual clock with a directory of
// files served at "https://map.test/" (ranges honoured), a client of its
// own slot, and the map data the loading tests share: a vector tile, an
// archive of such tiles, a TileJSON document, a sprite and a style naming
// them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "orv/http/client/client.hpp"
#include "orv/http/simulation/directory_route.hpp"
#include "orv/http/simulation/manual_clock.hpp"
#include "orv/piece_map/async.hpp"
#include "orv/testing/temp_folder.hpp"
#include "support/proto_writer.hpp"

namespace orv_piece_map_canvas::testing {

using orv_piece_map::testing::Bytes;
using namespace std::chrono_literals;

inline constexpr std::string_view kBase = "https://map.test/";

// A tile with one layer of that name holding one square polygon with the
// property "kind" set to `kind`.
Bytes square_tile(const std::string& layer, const std::string& kind);

class MapNetwork {
 public:
  MapNetwork();
  MapNetwork(const MapNetwork&) = delete;
  MapNetwork& operator=(const MapNetwork&) = delete;

  // Writes a file below the served directory (folders made as needed).
  void write(const std::string& path, const Bytes& bytes);
  void write(const std::string& path, std::string_view text);

  // Polls until ready, moving the clock 10 ms between polls; fails the
  // test after a bounded number of steps.
  template <class T>
  T run(orv_piece_map::Async<T> future) {
    for (int step = 0; step < 2000; ++step) {
      auto poll = future.poll(orv_async::Waker{});
      if (poll.is_ready()) return std::move(poll.value());
      clock->advance(10ms);
      if (step > 100) std::this_thread::sleep_for(1ms);
    }
    ADD_FAILURE() << "the future never completed";
    std::abort();
  }

  std::shared_ptr<orv_part_http::simulation::ManualClock> clock;
  std::shared_ptr<orv_part_http::simulation::SimulatedNetwork> network;
  std::shared_ptr<orv_part_http::client::SimulationSlot> slot;
  orv_part_http::client::HttpClient client;
  const orv::testing::TempFolder folder{"orv-map-network"};
  const std::filesystem::path dir = folder.path();  // served at kBase
  std::shared_ptr<orv_part_http::simulation::DirectoryRoute> files;
};

// The map the loading tests load: sources "base" (an archive of 21 tiles,
// zooms 0..2, leaves of 4 entries, tile data past the first 16 KiB) and
// "roads" (a TileJSON document with templates), both credited, and a sprite.
struct MapFiles {
  static constexpr std::string_view kStyle = "https://map.test/style.json";
  // Writes the files for serving at `base`; `tag` goes into every tile's
  // "kind" and every layer name's suffix, so tiles of two versions of the
  // map differ.
  static void write(MapNetwork& net, const std::string& tag = "a", std::string_view base = kBase);
  // The style document (also written as style.json).
  static std::string style(const std::string& tag = "a", std::string_view base = kBase);
  // Two versions of the map, for a change of style under way: the files of
  // "a" and "b", style.json naming b's and style-a.json naming a's.
  static void write_a_and_b(MapNetwork& net);
};

}  // namespace orv_piece_map_canvas::testing
