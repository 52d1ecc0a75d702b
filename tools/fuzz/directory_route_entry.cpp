// Fuzz entry for the simulated network's directory route: the URL's path
// under the route's prefix, the Range header, the method (GET when the line
// is missing) and an If-Range header (none when missing), one a line,
// answered from a small served folder. Besides "never crash": nothing
// outside the folder is ever served (a secret file beside it, a link to it
// inside), an answer with a body carries exactly the bytes of the file its
// Content-Range names, a range is answered to a GET without If-Range alone,
// a HEAD carries no body, and any other method is refused with a 405 that
// names the methods allowed.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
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

std::vector<std::uint8_t> request(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) (text += line) += '\n';
  text.pop_back();
  return {text.begin(), text.end()};
}

// The next line of `text`, taken off it; none when nothing is left.
std::optional<std::string_view> take_line(std::string_view& text, bool& more) {
  if (!more) return std::nullopt;
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  more = end != std::string_view::npos;
  text.remove_prefix(more ? end + 1 : text.size());
  return line;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      request({"a/data.bin", "bytes=2-5"}),
      request({"a/data.bin?v=1#top", "bytes=7-"}),
      request({"a/../a/data.bin", "bytes=0-0"}),
      request({"a/link.txt", ""}),
      request({"empty", "bytes=0-"}),
      request({"a/data.bin", "bytes=2-5", "HEAD"}),
      request({"a/data.bin", "bytes=2-5", "GET", "\"v1\""}),
      request({"a/data.bin", "bytes=2-5", "POST"}),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  bool more = true;
  const auto path = take_line(text, more), range = take_line(text, more), method = take_line(text, more),
             if_range = take_line(text, more);
  client::TransportRequest request;
  request.method = std::string(method.value_or("GET"));
  request.url = std::string(kPrefix) + std::string(*path);
  if (range) request.headers.push_back({"Range", std::string(*range)});
  if (if_range) request.headers.push_back({"If-Range", std::string(*if_range)});
  const simulation::SimResponse response = folder.route->answer(request);

  std::string body;
  for (const auto& chunk : response.body) body.append(chunk.begin(), chunk.end());
  if (body.find(kSecret) != std::string::npos) fail("served from outside the folder", request.url);
  if (request.method != "GET" && request.method != "HEAD") {
    if (response.status != 405 || !body.empty() || client::find_header(response.headers, "Allow") != "GET, HEAD")
      fail("another method not refused with the methods allowed", request.method);
    return 0;
  }
  if (request.method == "HEAD" && !body.empty()) fail("a HEAD answered with a body", request.url);
  if ((request.method == "HEAD" || if_range) && (response.status == 206 || response.status == 416))
    fail("a range answered to a HEAD or under an If-Range", request.url);
  if (response.status == 200 && !body.empty() && body != kData) fail("a whole file served in part", body);
  if (response.status == 206) {
    const auto content_range = client::find_header(response.headers, "Content-Range");
    unsigned long long first = 0, last = 0, length = 0;
    if (!content_range ||
        std::sscanf(std::string(*content_range).c_str(), "bytes %llu-%llu/%llu", &first, &last, &length) != 3 ||
        first > last || last >= length || length != kData.size() || body != kData.substr(first, last - first + 1))
      fail("a range answered with other bytes", content_range.value_or(""));
  }
  return 0;
}
