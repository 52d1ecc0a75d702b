#pragma once
// Test support: the platform tests' range server serving a directory on
// 127.0.0.1, and a client of the platform transport to reach it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "loopback.hpp"
#include "orv/http/client/client.hpp"

namespace orv_piece_map_canvas::testing {

// The server runs while this lives; its request log is removed when dropped.
class RangeServer {
 public:
  RangeServer(const std::filesystem::path& dir, bool ignore_range);
  ~RangeServer();
  RangeServer(const RangeServer&) = delete;
  RangeServer& operator=(const RangeServer&) = delete;

  std::string base() const { return process_.origin() + "/"; }
  bool running() const { return running_; }
  // The log lines ("GET /path range status") whose path begins with `prefix`.
  std::size_t requests_to(std::string_view prefix) const;

 private:
  std::string log_;
  orv_winhttp::testing::ServerProcess process_;
  bool running_ = false;
};

// A client of the platform transport: a slot without a simulation.
orv_part_http::client::HttpClient platform_client();

}  // namespace orv_piece_map_canvas::testing
