// The map of the loading tests once more, served by a real HTTP server on
// 127.0.0.1 through the platform transport: a ranged server, then one that
// ignores ranges. Skipped while the platform has no transport.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "orv/http/client/client.hpp"
#include "support/view_harness.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::MapStatus;
using orv_pieces::testing::on_fresh_thread;
using testing::MapFiles;
using testing::ViewHarness;

// tests/support/range_server.py serving a directory; stopped when dropped.
class RangeServer {
 public:
  RangeServer(const std::filesystem::path& dir, bool ignore_range) : log_(dir.string() + ".log") {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      std::vector<const char*> argv = {"python3", ORV_RANGE_SERVER, dir.c_str(), "--log", log_.c_str()};
      if (ignore_range) argv.push_back("--ignore-range");
      argv.push_back(nullptr);
      execvp("python3", const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(out[1]);
    FILE* port = fdopen(out[0], "r");
    if (port && std::fscanf(port, "%d", &port_) != 1) port_ = 0;
    if (port) std::fclose(port);
  }
  ~RangeServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::remove(log_.c_str());
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  bool running() const { return port_ > 0; }
  // The log lines ("GET /path range status") whose path begins with `prefix`.
  std::size_t requests_to(std::string_view prefix) const {
    std::ifstream log(log_);
    std::size_t n = 0;
    for (std::string line; std::getline(log, line);) n += line.starts_with("GET " + std::string(prefix));
    return n;
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A client of the platform transport: a slot without a simulation.
orv_part_http::client::HttpClient platform_client() {
  orv_part_http::client::ClientConfig config;
  config.simulation_slot = std::make_shared<orv_part_http::client::SimulationSlot>();
  return orv_part_http::client::HttpClient::from_config(std::move(config));
}

TEST(MapLoopback, TheMapLoadsOverTheRealTransport) {
  for (const bool ignore_range : {false, true}) {
    on_fresh_thread([&] {
      ViewHarness h(platform_client());
      RangeServer server(h.net.dir, ignore_range);
      ASSERT_TRUE(server.running());
      MapFiles::write(h.net, "a", server.base());
      h.load(server.base() + "style.json");
      ASSERT_TRUE(h.settle([&] { return h.status().kind != MapStatus::Kind::Loading; }));
      if (h.status().message.find("not supported on this platform") != std::string::npos)
        GTEST_SKIP() << "the platform has no HTTP transport yet";

      EXPECT_EQ(h.status(), MapStatus::ready());
      EXPECT_EQ(h.map.attribution.get_untracked(), "© OpenStreetMap contributors · Roads a");
      EXPECT_EQ(server.requests_to("/world-a.pmtiles"), 1u);
      h.request_all();
      ASSERT_TRUE(h.settle_tiles());
      EXPECT_EQ(h.count(TileSlot::State::Loaded), 42u);
      EXPECT_EQ(h.view->options.pending_tiles.get_untracked(), 0u);
      EXPECT_EQ(server.requests_to("/world-a.pmtiles"), ignore_range ? 1u : 1u + 21u + 6u)
          << "a server that ignores ranges sends the archive once";
    });
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::view
