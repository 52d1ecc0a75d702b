// Fuzz entry for what the running instance does with a command line that
// another process of the user forwards to it: any bytes. The input is split
// at NUL bytes as the backend splits the payload (invalid UTF-8 repaired) and
// handled as a forwarded command line, in a folder that holds a file, a
// folder and a link to the file. Properties:
//   - what comes out, links and paths alike, are arguments of the input in
//     their order, and none is empty;
//   - without an open option nothing that begins with "-" comes out, and
//     neither the folder nor the link does: options of the program are not
//     taken from another process, and a bare name is taken only as a file;
//   - a link has a URL scheme and is neither a "file:" URL nor an absolute
//     path, and no path is such a link;
//   - the link left to route is one the input named: a text without "://"
//     as it is, else what follows the application's scheme and "://", never
//     a URL of another scheme;
//   - the window is raised once.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/base/ascii.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/documents/opened_files.hpp"
#include "orv/core/urls/deep_links.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/process/deep_link.hpp"

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;
namespace documents = orv_core::documents;
namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

struct Received {
  Arguments links;
  Arguments paths;
};

// The working folder with "trip.txt", the folder "sub" and the link
// "link.txt" to the file; the URL handler and the opened-files handler only
// record what reaches them (the handler takes no URL, so each one is left to
// route).
Received& received() {
  static Received* got = [] {
    std::string pattern = (fs::temp_directory_path() / "orv-fuzz-forwarded-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) fail("cannot make a temporary directory");
    const fs::path folder = pattern;
    std::ofstream(folder / "trip.txt") << "x";
    fs::create_directory(folder / "sub");
    fs::create_symlink("trip.txt", folder / "link.txt");
    fs::current_path(folder);
    std::atexit([] {
      const fs::path here = fs::current_path();
      fs::current_path("/");
      std::error_code ignored;
      fs::remove_all(here, ignored);
    });
    ::setenv("ORV_APP_SCHEME", "travel", 1);
    // Links of another scheme are refused with a warning, by the thousand.
    orv_fuzz::silence_logs();
    auto* made = new Received;
    orv_core::urls::add_url_handler([made](std::string_view url) {
      made->links.emplace_back(url);
      return false;
    });
    documents::set_opened_files_handler([made](const Arguments& batch) {
      made->paths.insert(made->paths.end(), batch.begin(), batch.end());
    });
    return made;
  }();
  return *got;
}

Arguments split_at_nul(std::string_view bytes) {
  Arguments pieces;
  for (std::size_t start = 0;;) {
    const std::size_t nul = bytes.find('\0', start);
    pieces.push_back(orv::utf8::sanitize(bytes.substr(start, nul - start)));
    if (nul == std::string_view::npos) return pieces;
    start = nul + 1;
  }
}

bool is_subsequence(const Arguments& part, const Arguments& whole) {
  auto at = whole.begin();
  for (const std::string& piece : part) {
    at = std::find(at, whole.end(), piece);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

bool is_link(std::string_view text) {
  return orv_core::urls::has_url_scheme(text) && !text.starts_with("file:") &&
         !orv_core::urls::is_absolute_path(text);
}

// What a link leaves to route, when anything.
std::optional<std::string> route_named(std::string_view link) {
  const std::size_t separator = link.find("://");
  if (separator == std::string_view::npos) return std::string(link);
  if (!orv::ascii::equals_ignoring_case(link.substr(0, separator), "travel")) return std::nullopt;
  return std::string(link.substr(separator + 3));
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  using namespace std::string_view_literals;
  return {
      bytes_of("trip.txt\0--orv-open-file\0missing.txt\0travel://trip/3\0--bogus"sv),
      bytes_of("--orv-open-url\0https://example.org/a\0--orv-open-url\0travel://city-3?x=%00"sv),
      bytes_of("--orv-open-files\0-x\0sub\0link.txt\0file:///tmp/a%20b.txt?q=1\0"sv),
      bytes_of("sub\0link.txt\0../trip.txt\0\xff\xfe\0TRAVEL://../..%2f\0mailto:a@b\0C:\\x.txt"sv),
      bytes_of("\0\0\0"sv),
      {},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Received& got = received();
  got = {};
  const Arguments arguments = split_at_nul(std::string_view(reinterpret_cast<const char*>(data), size));
  int raised = 0;
  documents::handle_forwarded_args(arguments, [&] { ++raised; });
  orv_core::urls::drain_open_urls();
  documents::deliver_opened_files();
  const std::optional<std::string> left_to_route = orv_process::pending_deep_link_take();

  if (raised != 1) fail("the window is not raised once");
  for (const Arguments* out : {&got.links, &got.paths}) {
    if (!is_subsequence(*out, arguments)) fail("something came out that the input did not hold in that order");
    if (std::ranges::any_of(*out, &std::string::empty)) fail("an empty argument came out");
  }
  const bool open_option = std::ranges::any_of(arguments, [](const std::string& a) {
    return a == "--orv-open-url" || a == "--orv-open-file" || a == "--orv-open-files";
  });
  if (!open_option) {
    for (const Arguments* out : {&got.links, &got.paths})
      for (const std::string& taken : *out)
        if (taken.starts_with('-') || taken == "sub" || taken == "link.txt")
          fail("an option, a folder or a link was taken without an open option", taken);
  }
  for (const std::string& link : got.links)
    if (!is_link(link)) fail("a path was routed as a link", link);
  for (const std::string& path : got.paths)
    if (is_link(path)) fail("a link was opened as a file", path);
  if (left_to_route &&
      std::ranges::none_of(got.links, [&](const std::string& link) { return route_named(link) == left_to_route; }))
    fail("the link left to route is none the input named", *left_to_route);
  return 0;
}
