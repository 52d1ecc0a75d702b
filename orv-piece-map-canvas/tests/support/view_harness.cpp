/*
 * Drives a map view step by step from the test's thread: work posted to the shell waits in the
 * backend's queue until it is drained. Loading, waiting for tiles and teardown all go through
 * settle(), which alternates draining with moving the simulated clock. The counting helpers only
 * read the view's inner state under a borrow.
 */
#include "support/view_harness.hpp"

#include <thread>

#include "orv/core/shell/posters.hpp"
#include "orv/piece_map_canvas/view/loading.hpp"

namespace orv_piece_map_canvas::testing {

namespace shell = orv_core::shell;

// Posts go to the recording backend's queue, which settle() runs.
ViewHarness::Posts::Posts(orv::testing::FakeBackend* backend) {
  // The lambdas keep the raw backend pointer, so the backend has to outlive the posts; the harness
  // declares pieces before posts for that.
  shell::set_ui_loop_post({
      .post_main = [backend](orv_reactive::OneShot call) { backend->post_main(std::move(call)); },
      .post_delayed = [backend](std::uint32_t ms, orv_reactive::OneShot call) {
        backend->post_delayed(ms, std::move(call));
      },
  });
  shell::install_main_poster();
  shell::install_delayed_poster();
  shell::install_flush_waker();
}

ViewHarness::Posts::~Posts() { shell::clear_ui_loop_post(); }

ViewHarness::ViewHarness(std::optional<orv_part_http::client::HttpClient> client)
    : posts(pieces.backend),
      map(orv_piece_map::MapState::create(0, 0, 0)),
      view(view::MapView::create(view::MapViewOptions::create(map), pieces.root, client.value_or(net.client))) {}

ViewHarness::~ViewHarness() {
  view->alive = false;
  if (!settle([] { return view::live_map_tasks() == 0; })) ADD_FAILURE() << "map tasks never ended";
}

bool ViewHarness::settle(const std::function<bool()>& done) {
  // At most 3000 steps, which is 30 s on the simulated clock; from step 51 on each also sleeps.
  for (int step = 0; step < 3000; ++step) {
    pieces.backend->run_posted();
    // Checked before the clock moves too, so a condition that already holds costs no simulated
    // time.
    if (done()) return true;
    net.clock->advance(10ms);
    pieces.backend->run_posted();
    if (done()) return true;
    if (step > 50) std::this_thread::sleep_for(1ms);  // pool threads decode meanwhile
  }
  return false;
}

bool ViewHarness::settle_tiles() {
  return settle([&] { return count(view::TileSlot::State::Pending) == 0; });
}

void ViewHarness::load(std::string style, std::optional<std::string> language) {
  view->reset();
  view->load_style(std::move(style), std::move(language));
}

bool ViewHarness::load_test_map() {
  MapFiles::write(net);
  load(std::string(MapFiles::kStyle));
  return settle([&] { return status() == orv_piece_map::MapStatus::ready(); });
}

void ViewHarness::request_all(std::uint8_t max_zoom) {
  // With max_zoom 2 that is 1 + 4 + 16 = 21 tiles a source, 42 requests in all.
  for (const char* source : {"base", "roads"})
    for (std::uint8_t z = 0; z <= max_zoom; ++z)
      for (std::uint32_t x = 0; x < (1u << z); ++x)
        for (std::uint32_t y = 0; y < (1u << z); ++y) view->request_tile(source, {z, x, y});
}

std::size_t ViewHarness::count(view::TileSlot::State state) const {
  const auto in = view->inner.borrow();
  std::size_t n = 0;
  for (const auto& [key, slot] : in->tiles) n += slot.state == state;
  return n;
}

void ViewHarness::expect_tiles_of(std::string_view suffix) const {
  const auto in = view->inner.borrow();
  // Each slot's tile is dereferenced, so every slot must hold one by now, with at least one layer.
  for (const auto& [key, slot] : in->tiles)
    EXPECT_TRUE(slot.tile->layers().at(0).name.ends_with(suffix)) << key.source << " " << key.tile.debug_text();
}

std::size_t ViewHarness::slots() const { return view->inner.borrow()->tiles.size(); }

}  // namespace orv_piece_map_canvas::testing
