#pragma once
// Test support: tests/support/range_server.py serving a directory on
// 127.0.0.1, and a client of the platform transport to reach it.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "orv/http/client/client.hpp"

namespace orv_piece_map_canvas::testing {

// The server runs while this lives; its request log is removed when dropped.
class RangeServer {
 public:
  RangeServer(const std::filesystem::path& dir, bool ignore_range);
  ~RangeServer();
  RangeServer(const RangeServer&) = delete;
  RangeServer& operator=(const RangeServer&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  bool running() const { return port_ > 0; }
  // The log lines ("GET /path range status") whose path begins with `prefix`.
  std::size_t requests_to(std::string_view prefix) const;

 private:
  std::string log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A client of the platform transport: a slot without a simulation.
orv_part_http::client::HttpClient platform_client();

}  // namespace orv_piece_map_canvas::testing
