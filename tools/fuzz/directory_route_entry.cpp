// Fuzz entry for the simulated network's directory route: the URL's path
// under the route's prefix and the Range header of a request, on their first
// and second lines, answered from a
// small served folder. Besides "never crash": nothing outside the folder is
// ever served (a secret file beside it, a link to it inside), and an answer
// with a body carries exactly the bytes of the file its Content-Range names.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/http/simulation/directory_route.hpp"

using namespace orv_part_http;
namespace fs = std::filesystem;

namespace {

using orv_fuzz::fail;

constexpr std::string_view kPrefix = "https://files.test/";
constexpr std::string_view kData = "0123456789";
constexpr std::string_view kSecret = "secret";

// The served folder, made once per process and removed at its end:
//   served/a/data.bin  "0123456789"
//   served/a/link.txt  → secret.txt beside the folder
//   served/empty       no bytes
struct Folder {
  Folder() : base(fs::temp_directory_path() / ("orv-fuzz-directory-route-" + std::to_string(::getpid()))) {
    fs::create_directories(base / "served/a");
    std::ofstream(base / "served/a/data.bin") << kData;
    std::ofstream(base / "served/empty");
    std::ofstream(base / "secret.txt") << kSecret;
    fs::create_symlink(base / "secret.txt", base / "served/a/link.txt");
    route = simulation::DirectoryRoute::create(base / "served", std::string(kPrefix));
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
  fs::path base;
  std::shared_ptr<simulation::DirectoryRoute> route;
};

std::vector<std::uint8_t> request(std::string_view path, std::string_view range) {
  std::string text(path);
  text += '\n';
  text += range;
  return {text.begin(), text.end()};
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      request("a/data.bin", "bytes=2-5"),
      request("a/data.bin?v=1#top", "bytes=7-"),
      request("a/../a/data.bin", "bytes=0-0"),
      request("a/link.txt", ""),
      request("empty", "bytes=0-"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t line = text.find('\n');
  client::TransportRequest request;
  request.method = "GET";
  request.url = std::string(kPrefix) + std::string(text.substr(0, line));
  if (line != std::string_view::npos) request.headers.push_back({"Range", std::string(text.substr(line + 1))});
  const simulation::SimResponse response = folder.route->answer(request);

  std::string body;
  for (const auto& chunk : response.body) body.append(chunk.begin(), chunk.end());
  if (body.find(kSecret) != std::string::npos) fail("served from outside the folder", request.url);
  if (response.status == 200 && !body.empty() && body != kData) fail("a whole file served in part", body);
  if (response.status == 206) {
    const auto range = client::find_header(response.headers, "Content-Range");
    unsigned long long first = 0, last = 0, length = 0;
    if (!range || std::sscanf(std::string(*range).c_str(), "bytes %llu-%llu/%llu", &first, &last, &length) != 3 ||
        first > last || last >= length || length != kData.size() || body != kData.substr(first, last - first + 1))
      fail("a range answered with other bytes", range.value_or(""));
  }
  return 0;
}
