/*
 * Runs a Python range server as a child process over one directory, and counts requests by
 * rereading its log file on every call.
 */
#include "support/range_server.hpp"

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace orv_piece_map_canvas::testing {

RangeServer::RangeServer(const std::filesystem::path& dir, bool ignore_range) : log_(dir.string() + ".log") {
  std::vector<std::string> argv = {orv_winhttp::testing::kPython, ORV_RANGE_SERVER, "--root", dir.string(),
                                   "--log", log_};
  if (ignore_range) argv.push_back("--ignore-range");
  running_ = process_.start(argv);
}

RangeServer::~RangeServer() {
  // The process is stopped first, since it may still write to the log.
  process_.stop();
  std::remove(log_.c_str());
}

std::size_t RangeServer::requests_to(std::string_view prefix) const {
  std::ifstream log(log_);
  std::size_t n = 0;
  // The prefix needs its leading slash: "/a" counts "GET /a/b", "a" counts nothing. A log that
  // can't be opened gives 0.
  for (std::string line; std::getline(log, line);) n += line.starts_with("GET " + std::string(prefix));
  return n;
}

orv_part_http::client::HttpClient platform_client() {
  orv_part_http::client::ClientConfig config;
  config.simulation_slot = std::make_shared<orv_part_http::client::SimulationSlot>();
  return orv_part_http::client::HttpClient::from_config(std::move(config));
}

}  // namespace orv_piece_map_canvas::testing
