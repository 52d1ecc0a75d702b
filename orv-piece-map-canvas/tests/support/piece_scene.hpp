#pragma once
// Test support: the map view piece built into a tree on the recording
// backend, over the simulated network, with a frame clock the test moves.
// Construct it inside on_fresh_thread: shell state is per thread.

#include <functional>
#include <string>

#include "orv/piece_map_canvas/view/map_view_piece.hpp"
#include "orv/reactive/scope.hpp"
#include "support/view_harness.hpp"

namespace orv_piece_map_canvas::testing {

// Where a scene's map comes from: its style's address and the client that
// reaches it.
struct SceneSource {
  std::string style;
  orv_part_http::client::HttpClient client;
};

struct PieceScene {
  static constexpr double kWidth = 512, kHeight = 384;
  static constexpr double kFrame = 1.0 / 60;

  // Without a source the test map is served on the simulated network.
  // `made` runs in the scene's scope after the piece is made and before it
  // is built.
  explicit PieceScene(orv_piece_map::MapState state = orv_piece_map::MapState::create(0, 0, 0),
                      std::optional<SceneSource> source = std::nullopt,
                      const std::function<void(const view::MapViewPiece&)>& made = {});
  // Lets every task of the view end while posts still run.
  ~PieceScene();

  // Leaves the page, letting the view's tasks end, and shows a new one in a
  // scope of its own, with the same map state and source; false when the
  // tasks never ended.
  bool show_again();
  // Runs posts and fires one frame per step, moving the network clock on,
  // until `done` holds; answers false when it never does.
  bool settle(const std::function<bool()>& done);
  // Settles until the style is ready, no tile is pending and everything is
  // painted; on failure says what was left.
  ::testing::AssertionResult settle_painted();
  // Runs the backend's posts, then the effects they queued.
  void run_posted();
  // Fires `count` frames kFrame apart, running posts between them.
  void frames(int count);
  // Resizes the window, and with it the canvas, then draws one frame.
  void resize(double width, double height);
  // The items the canvas last sent to the backend.
  const std::vector<orv_spec::DrawItem>& items() const;
  std::shared_ptr<view::MapView> view() const { return built.view; }

  orv_pieces::testing::PieceHarness pieces;
  ViewHarness::Posts posts;
  MapNetwork net;
  orv_piece_map::MapState map;
  // The scope the piece is made and built in; disposing it cleans up.
  orv_reactive::Scope scope = orv_reactive::Scope::new_child();
  view::MapViewPiece built;
  orv_core::tree::NodeId root, canvas;
  double time = 0;

 private:
  void build(const std::function<void(const view::MapViewPiece&)>& made);
  SceneSource source_;
};

// Whether every raster the view keeps is painted, and the label image too,
// with no painting job running or waiting.
bool painted(const view::MapView& view);

// Counts from now on how often the view's frame summary turns complete or
// back; made in the scene's thread.
std::shared_ptr<int> count_complete_flips(const view::MapViewOptions& options);

// One line per item: its kind and the numbers that place it.
std::string dump_items(std::span<const orv_spec::DrawItem> items);

}  // namespace orv_piece_map_canvas::testing
