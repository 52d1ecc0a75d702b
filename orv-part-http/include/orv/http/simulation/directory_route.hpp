#pragma once
// A simulated static file server: the files of one directory under one URL
// prefix, with single byte ranges ("Range: bytes=a-b" or "bytes=a-") answered
// 206 and requests without a range answered 200, as an ordinary web server
// does; a Range it does not serve (another unit, a suffix, several ranges),
// one on a HEAD and one under an If-Range (the route sends no validator, so
// none matches) is ignored and the whole file sent. It serves the map's
// offline data and the tests that load maps.
//
//   auto files = DirectoryRoute::create("/data/map", "https://map.example/");
//   files->install(*network);
//   ... files->requests() lists what was asked.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orv/http/simulation/network.hpp"

namespace orv_part_http::simulation {

struct ServedRequest {
  std::string url;
  std::optional<std::string> range;  // the Range header as sent
  std::uint16_t status = 0;
  friend bool operator==(const ServedRequest&, const ServedRequest&) = default;
};

class DirectoryRoute : public std::enable_shared_from_this<DirectoryRoute> {
 public:
  // Serves `root`'s files at `prefix` + their relative path, percent-escapes
  // decoded ("a%20b.bin" is "a b.bin"). URLs whose path has an empty, "." or
  // ".." segment (escaped or not), a segment holding an escaped "/", or that
  // lead outside the directory (through a link), are answered 404 like
  // missing files.
  static std::shared_ptr<DirectoryRoute> create(std::filesystem::path root, std::string prefix);

  // Adds the route to the network; the network keeps the route alive.
  void install(SimulatedNetwork& network);

  // While false, the Range header is ignored and every file is sent whole.
  void set_honour_ranges(bool honour);

  // Every request answered so far; the log keeps the latest 4096.
  std::uint64_t request_count() const;
  std::vector<ServedRequest> requests() const;
  void clear_requests();

  // The answer to a GET or HEAD of `url` (other methods: 405).
  SimResponse answer(const TransportRequest& request);

 private:
  DirectoryRoute(std::filesystem::path root, std::string prefix);
  std::optional<std::filesystem::path> file_for(std::string_view url) const;
  void log(const TransportRequest& request, std::uint16_t status);

  const std::filesystem::path root_;
  const std::string prefix_;
  mutable std::mutex mutex_;
  bool honour_ranges_ = true;
  std::uint64_t count_ = 0;
  std::deque<ServedRequest> log_;
};

inline constexpr std::size_t kServedRequestLogSize = 4096;

}  // namespace orv_part_http::simulation
