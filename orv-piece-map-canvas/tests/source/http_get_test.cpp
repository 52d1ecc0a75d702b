// The map's HTTP step over the simulated network.

#include <gtest/gtest.h>

#include "orv/piece_map_canvas/source/http_get.hpp"
#include "orv/http/simulation/network.hpp"
#include "support/map_network.hpp"

namespace orv_piece_map_canvas::source {
namespace {

// A network that reports itself metered or saving data still serves maps.
TEST(MapHttpGet, LoadsOnExpensiveAndConstrainedNetworks) {
  testing::MapNetwork net;
  net.write("style.json", std::string_view(R"({"version": 8})"));
  for (const auto& [expensive, constrained] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
    net.network->set_network_status(expensive, constrained);
    const HttpResult result = net.run(map_http_get(HttpRequest::get("https://map.test/style.json"), net.client));
    ASSERT_TRUE(result.has_value()) << expensive << constrained << ": " << result.error().to_string();
    EXPECT_EQ(result->status, 200);
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::source
