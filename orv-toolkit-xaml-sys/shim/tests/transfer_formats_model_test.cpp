// What other applications drop, damaged by seeded mutation: payload
// containers and the file-URI lines inside them. A container reads to what
// its bytes hold, within the limits, or to its error; a drag filled from
// any payload still carries that payload whole; a URI that reads to an
// absolute path is the one that path writes. On a failure the test names
// the seed (MODEL_FIRST_SEED=<seed> MODEL_SEEDS=1 runs it alone).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "orv/testing/model_seeds.hpp"
#include "orv/testing/mutations.hpp"
#include "transfer_formats.hpp"

namespace orv_toolkit_xaml_sys::shim::transfer_formats_model {
namespace {

orv_ui::Bytes bytes(std::string_view s) { return orv_ui::Bytes(s.begin(), s.end()); }
std::string text(const orv_ui::Bytes& b) { return std::string(b.begin(), b.end()); }

const std::string kUris =
    "# dropped files\r\n"
    "file:///proc/self/status\r\n"
    "file://localhost/proc/self/stat\r\n"
    "file:///C:/My%20Docs/caf%C3%A9.txt\r\n"
    "https://example.org/x?y#z\r\n";

const std::string kPayload = text(encode_payload(std::vector<Representation>{
    {"text/uri-list", bytes("file:///proc/self/status\r\n")},
    {"text/plain", bytes("caf\xC3\xA9")},
    {"image/png", bytes("\x89PNG\r\n\x1A\n")},
    {"application/x-orv-route", bytes("/trips/7")}}));

const std::vector<std::string> kTokens = {"%", "%00", "%2F", "%C3%A9", "%ZZ", "file:", "//", "/", ":", "?", "#",
                                          "\\", "\r\n", "localhost", "text/uri-list"};

bool absolute(const std::string& path) {
  const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  return path.starts_with('/') || drive;
}

void check_payload(const std::string& payload) {
  const orv_ui::Bytes input = bytes(payload);
  const auto read = read_payload(input);
  if (read) {
    ASSERT_LE(read->size(), kMaxRepresentations);
    // Nothing is read that the bytes do not hold, in the order they hold it.
    const orv_ui::Bytes again = encode_payload(*read);
    ASSERT_LE(again.size(), input.size());
    EXPECT_TRUE(std::equal(again.begin() + 16, again.end(), input.begin() + 16));
    for (const Representation& r : *read) EXPECT_LE(r.name.size(), kMaxTypeName);
  } else {
    EXPECT_TRUE(read.error() == "truncated transfer" || read.error() == "invalid transfer") << read.error();
  }
  orv_ui::DataPackage package;
  const auto filled = fill_package(package, input);
  if (!read) {
    ASSERT_FALSE(filled);
    EXPECT_EQ(filled.error(), read.error());
  }
  const auto back = read_package(package);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, input);
  current_drag_identifier().clear();
}

void check_uri(const std::string& uri) {
  const auto path = path_of_uri(uri);
  if (!path || path->empty()) return;
  ASSERT_TRUE(absolute(*path)) << uri;
  // Every separator of the path stands raw in the URI: escapes add none.
  ASSERT_LE(std::ranges::count(*path, '/'), std::ranges::count(uri, '/')) << uri;
  if (path->find('\\') != std::string::npos) return;
  std::string line = file_uri_line(*path);
  line.resize(line.size() - 2);
  const auto again = path_of_uri(line);
  ASSERT_TRUE(again) << line;
  EXPECT_EQ(*again, *path) << line;
}

TEST(TransferFormatsModel, MutatedPayloadsReadToTheirBytesOrTheirError) {
  orv::testing::for_each_model_seed(1, 300, [](std::uint64_t seed) {
    orv::testing::Mutator mutate(seed, kTokens);
    std::string payload = kPayload;
    for (int step = 0; step < 8 && !::testing::Test::HasFailure(); ++step) {
      payload = mutate(mutate.below(3) == 0 ? kPayload : payload);
      SCOPED_TRACE(::testing::Message() << "step " << step);
      check_payload(payload);
    }
  });
}

TEST(TransferFormatsModel, PayloadsCutAtEveryLengthReadToTheirBytesOrTheirError) {
  for (std::size_t n = 0; n <= kPayload.size() && !HasFailure(); ++n) {
    SCOPED_TRACE(::testing::Message() << "cut at " << n);
    check_payload(kPayload.substr(0, n));
  }
}

TEST(TransferFormatsModel, MutatedUrisReadToPathsThatWriteBackToThem) {
  orv::testing::for_each_model_seed(1, 300, [](std::uint64_t seed) {
    orv::testing::Mutator mutate(seed, kTokens, 4096);
    std::string uris = kUris;
    for (int step = 0; step < 8 && !::testing::Test::HasFailure(); ++step) {
      uris = mutate(mutate.below(3) == 0 ? kUris : uris);
      SCOPED_TRACE(::testing::Message() << "step " << step);
      std::size_t start = 0;
      while (start <= uris.size()) {
        const std::size_t end = std::min(uris.find('\n', start), uris.size());
        check_uri(uris.substr(start, end - start));
        start = end + 1;
      }
      // The list as one representation of a drop.
      check_payload(text(encode_payload(std::vector<Representation>{{"text/uri-list", bytes(uris)}})));
    }
  });
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::transfer_formats_model
