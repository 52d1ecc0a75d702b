/*
 * Serves a map folder over a simulated network, so that the usual HTTP client can load it, and
 * returns the URL of its style. The folder is checked first, so one without a style file leaves
 * the slot unchanged. A simulated network already in the slot is kept and gets the new route as
 * well.
 */
#include "orv/piece_map_canvas/source/offline_map.hpp"

#include <chrono>

#include "orv/async/timer.hpp"
#include "orv/http/simulation/directory_route.hpp"
#include "orv/http/simulation/network.hpp"

namespace orv_piece_map_canvas::source {
namespace {

using orv_part_http::client::Duration;
using orv_part_http::simulation::DirectoryRoute;
using orv_part_http::simulation::SimulatedNetwork;

// Real time for a simulated network in a running application: answers are
// delivered from the process timer thread, as a real transport's arrive
// from its own threads.
class MonotonicClock final : public orv_part_http::client::Clock {
 public:
  Duration now() override {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
  }
  void schedule(Duration delay, std::move_only_function<void()> callback) override {
    orv_async::schedule_async_timer(delay, std::move(callback));
  }
};

}  // namespace

std::expected<std::string, std::string> serve_offline_map(
    const std::filesystem::path& folder, const std::shared_ptr<orv_part_http::client::SimulationSlot>& slot) {
  std::error_code error;
  // With the error code, a file system failure does not throw and counts as a missing file.
  if (!std::filesystem::is_regular_file(folder / "style.json", error))
    return std::unexpected("offline map: no style.json in " + folder.string());
  // The cast gives null for an empty slot and for another kind of simulation, so the slot is asked
  // again to tell them apart.
  auto network = std::dynamic_pointer_cast<SimulatedNetwork>(slot->simulation());
  if (slot->simulation() && !network)
    return std::unexpected(std::string("offline map: the slot holds another kind of simulation"));
  if (!network) {
    network = SimulatedNetwork::create(std::make_shared<MonotonicClock>());
    slot->install(network);
  }
  DirectoryRoute::create(folder, std::string(kOfflineMapBase))->install(*network);
  return std::string(kOfflineMapStyleUrl);
}

}  // namespace orv_piece_map_canvas::source
