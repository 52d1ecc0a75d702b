#include "support/range_server.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace orv_piece_map_canvas::testing {

RangeServer::RangeServer(const std::filesystem::path& dir, bool ignore_range) : log_(dir.string() + ".log") {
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
  // The server prints its port once it listens.
  FILE* port = fdopen(out[0], "r");
  if (port && std::fscanf(port, "%d", &port_) != 1) port_ = 0;
  if (port) std::fclose(port);
}

RangeServer::~RangeServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::remove(log_.c_str());
}

std::size_t RangeServer::requests_to(std::string_view prefix) const {
  std::ifstream log(log_);
  std::size_t n = 0;
  for (std::string line; std::getline(log, line);) n += line.starts_with("GET " + std::string(prefix));
  return n;
}

orv_part_http::client::HttpClient platform_client() {
  orv_part_http::client::ClientConfig config;
  config.simulation_slot = std::make_shared<orv_part_http::client::SimulationSlot>();
  return orv_part_http::client::HttpClient::from_config(std::move(config));
}

}  // namespace orv_piece_map_canvas::testing
