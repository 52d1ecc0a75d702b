#include "orv/http/simulation/directory_route.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "orv/testing/temp_folder.hpp"
#include "simulation_fixture.hpp"

namespace orv_part_http::simulation::testing {
namespace {

namespace fs = std::filesystem;

// A served directory with one file "a/data.bin" of the ten bytes 0123456789,
// and a secret file beside it that links from inside must not reach.
struct DirectoryRouteTest : SimulationTest {
  DirectoryRouteTest() {
    fs::create_directories(base / "served/a");
    std::ofstream(base / "served/a/data.bin") << "0123456789";
    std::ofstream(base / "served/a/two words é.txt") << "named";
    std::ofstream(base / "secret.txt") << "secret";
    fs::create_symlink(base / "secret.txt", base / "served/a/link.txt");
    route = DirectoryRoute::create(base / "served", "https://files.test/");
  }

  SimResponse get(std::string url, std::optional<std::string> range = std::nullopt, std::string method = "GET") {
    TransportRequest r = request(std::move(url), std::move(method));
    if (range) r.headers.push_back({"Range", *range});
    return route->answer(r);
  }

  const orv::testing::TempFolder base{"orv-directory-route"};
  std::shared_ptr<DirectoryRoute> route;
};

std::string body_of(const SimResponse& response) {
  std::string out;
  for (const auto& chunk : response.body) out.append(chunk.begin(), chunk.end());
  return out;
}

TEST_F(DirectoryRouteTest, AnswersRangesWholeFilesAndMisses) {
  struct Case {
    std::string url;
    std::optional<std::string> range;
    std::uint16_t status;
    std::string body;
    std::optional<std::string> content_range;
  };
  const Case cases[] = {
      {"https://files.test/a/data.bin", std::nullopt, 200, "0123456789", std::nullopt},
      {"https://files.test/a/data.bin?v=2", std::nullopt, 200, "0123456789", std::nullopt},
      {"https://files.test/a/data.bin", "bytes=2-4", 206, "234", "bytes 2-4/10"},
      {"https://files.test/a/data.bin", "bytes=8-100", 206, "89", "bytes 8-9/10"},
      {"https://files.test/a/data.bin", "bytes=7-", 206, "789", "bytes 7-9/10"},
      {"https://files.test/a/data.bin", "bytes=10-12", 416, "", "bytes */10"},
      {"https://files.test/a/data.bin", "bytes=4-2", 416, "", "bytes */10"},
      {"https://files.test/a/data.bin", "bytes=x-2", 416, "", "bytes */10"},
      {"https://files.test/a/data.bin", "Bytes=2-4", 206, "234", "bytes 2-4/10"},
      // Ranges the route does not serve are ignored, never refused: a unit
      // it does not know, a suffix, several ranges.
      {"https://files.test/a/data.bin", "items=2-4", 200, "0123456789", std::nullopt},
      {"https://files.test/a/data.bin", "2-4", 200, "0123456789", std::nullopt},
      {"https://files.test/a/data.bin", "bytes=-3", 200, "0123456789", std::nullopt},
      {"https://files.test/a/data.bin", "bytes=0-1, 5-6", 200, "0123456789", std::nullopt},
      {"https://files.test/a/missing.bin", std::nullopt, 404, "", std::nullopt},
      {"https://files.test/a", std::nullopt, 404, "", std::nullopt},
      {"https://files.test/a/../../secret.txt", std::nullopt, 404, "", std::nullopt},
      {"https://files.test/a//data.bin", std::nullopt, 404, "", std::nullopt},
      {"https://files.test/a/link.txt", std::nullopt, 404, "", std::nullopt},
      // Escapes are decoded per segment, as a URL serialises names that need them.
      {"https://files.test/a/two%20words%20%C3%A9.txt", std::nullopt, 200, "named", std::nullopt},
      {"https://files.test/%61/data%2Ebin", std::nullopt, 200, "0123456789", std::nullopt},
      {"https://files.test/a/%2e%2E/%2E%2e/secret.txt", std::nullopt, 404, "", std::nullopt},
      {"https://files.test/a%2F..%2F..%2Fsecret.txt", std::nullopt, 404, "", std::nullopt},
      {"https://files.test/a%2Fdata.bin", std::nullopt, 404, "", std::nullopt},
      {"https://files.test/a/data.bin%00", std::nullopt, 404, "", std::nullopt},
      {"https://files.test/a/data%2.bin", std::nullopt, 404, "", std::nullopt},
  };
  for (const Case& c : cases) {
    const SimResponse response = get(c.url, c.range);
    EXPECT_EQ(response.status, c.status) << c.url << " " << c.range.value_or("");
    EXPECT_EQ(body_of(response), c.body) << c.url << " " << c.range.value_or("");
    const auto content_range = client::find_header(response.headers, "Content-Range");
    EXPECT_EQ(content_range ? std::optional<std::string>(*content_range) : std::nullopt, c.content_range) << c.url;
  }
  EXPECT_EQ(get("https://files.test/a/data.bin", std::nullopt, "POST").status, 405);
  EXPECT_EQ(route->request_count(), std::size(cases) + 1);
  EXPECT_EQ(route->requests()[2], (ServedRequest{"https://files.test/a/data.bin", "bytes=2-4", 206}));
}

// A range is served to a GET alone, and not under an If-Range: the route
// sends no validator, so whatever the If-Range names cannot match.
TEST_F(DirectoryRouteTest, ServesRangesOnlyToAPlainGet) {
  struct Case {
    std::string method, range;
    std::optional<std::string> if_range;
    std::uint16_t status;
    std::string body;
    std::optional<std::string> content_range;
  };
  const Case cases[] = {
      {"GET", "bytes=2-4", std::nullopt, 206, "234", "bytes 2-4/10"},
      {"HEAD", "bytes=2-4", std::nullopt, 200, "", std::nullopt},
      {"HEAD", "bytes=10-12", std::nullopt, 200, "", std::nullopt},
      {"GET", "bytes=2-4", "\"v1\"", 200, "0123456789", std::nullopt},
      {"GET", "bytes=2-4", "Sun, 06 Nov 1994 08:49:37 GMT", 200, "0123456789", std::nullopt},
      {"GET", "bytes=10-12", "\"v1\"", 200, "0123456789", std::nullopt},
  };
  for (const Case& c : cases) {
    TransportRequest r = request("https://files.test/a/data.bin", c.method);
    r.headers.push_back({"Range", c.range});
    if (c.if_range) r.headers.push_back({"If-Range", *c.if_range});
    const SimResponse response = route->answer(r);
    const std::string label = c.method + " " + c.range + " " + c.if_range.value_or("");
    EXPECT_EQ(response.status, c.status) << label;
    EXPECT_EQ(body_of(response), c.body) << label;
    const auto content_range = client::find_header(response.headers, "Content-Range");
    EXPECT_EQ(content_range ? std::optional<std::string>(*content_range) : std::nullopt, c.content_range) << label;
  }
}

TEST_F(DirectoryRouteTest, OtherMethodsAreRefusedNamingTheAllowedOnes) {
  const SimResponse response = get("https://files.test/a/data.bin", std::nullopt, "PUT");
  EXPECT_EQ(response.status, 405);
  EXPECT_EQ(client::find_header(response.headers, "Allow"), "GET, HEAD");
}

TEST_F(DirectoryRouteTest, IgnoringRangesSendsTheWholeFile) {
  route->set_honour_ranges(false);
  const SimResponse response = get("https://files.test/a/data.bin", "bytes=2-4");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(body_of(response), "0123456789");
}

TEST_F(DirectoryRouteTest, InstalledRoutesAnswerOverTheNetwork) {
  route->install(*network);
  EXPECT_TRUE(network->intercepts("GET", "https://files.test/a/data.bin"));
  EXPECT_FALSE(network->intercepts("GET", "https://other.test/a/data.bin"));
  TransportRequest r = request("https://files.test/a/data.bin");
  r.headers.push_back({"Range", "bytes=0-1"});
  auto sink = recorder();
  auto handle = network->start_request(std::move(r), sink);
  handle->grant(4);
  clock->run_all();
  EXPECT_EQ(sink->lines(), (std::vector<std::string>{"Head 206 2", "Chunk 01", "End"}));
}

}  // namespace
}  // namespace orv_part_http::simulation::testing
