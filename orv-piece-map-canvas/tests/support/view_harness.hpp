#pragma once
// Test support: a map view over the simulated network, on a shell with a
// recording backend. Construct it inside on_fresh_thread: shell state is
// per thread.

#include <functional>
#include <memory>
#include <string_view>

#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/piece_map_canvas/view/map_view.hpp"
#include "support/map_network.hpp"

namespace orv_piece_map_canvas::testing {

struct ViewHarness {
  // The view's client: the simulated network's, or the one given.
  explicit ViewHarness(std::optional<orv_part_http::client::HttpClient> client = std::nullopt);
  // Lets every task of the view end, stale ones included, while posts still run.
  ~ViewHarness();

  // Runs the UI thread's posted work and moves the clock in 10 ms steps
  // until `done` holds (pool jobs finish on their own threads meanwhile);
  // answers false when it never does.
  bool settle(const std::function<bool()>& done);
  // Settles until no tile is Pending and no task is left to run.
  bool settle_tiles();
  // Resets the view and loads the style, as the piece's style effect does.
  void load(std::string style, std::optional<std::string> language = std::nullopt);
  // Writes the test map's files, loads its style and settles until Ready.
  bool load_test_map();
  // Asks for every tile of zooms 0..max_zoom of both sources.
  void request_all(std::uint8_t max_zoom = 2);

  std::size_t count(view::TileSlot::State state) const;
  // Fails the test for every tile held whose first layer's name does not
  // end in `suffix`: a tile of another style's version.
  void expect_tiles_of(std::string_view suffix) const;
  std::size_t slots() const;
  orv_piece_map::MapStatus status() const { return map.status.get_untracked(); }

  struct Posts {
    explicit Posts(orv::testing::FakeBackend* backend);
    ~Posts();
  };

  orv_pieces::testing::PieceHarness pieces;
  Posts posts;
  MapNetwork net;
  orv_piece_map::MapState map;
  std::shared_ptr<view::MapView> view;
};

}  // namespace orv_piece_map_canvas::testing
