// What the URL opener is handed: absolute URLs only, so that nothing it gets
// can be read as one of its options.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/shell.hpp"

namespace platform_os {
namespace {

TEST(LaunchUrl, OnlyAnAbsoluteUrlReachesTheOpener) {
  using namespace std::string_view_literals;
  testing::record_launches(true);
  struct Case {
    std::string_view url;
    bool launched;
  };
  for (const Case c : {Case{"https://orv.example/a?b=c", true},
                       {"mailto:someone@orv.example", true},
                       {"web+orv.x-1:thing", true},
                       {"--help", false},
                       {"-https://orv.example", false},
                       {"--manual=https://orv.example", false},
                       {"", false},
                       {":no-scheme", false},
                       {"1http://orv.example", false},
                       {"orv.example/path", false},
                       {"ht tp://orv.example", false},
                       // The opener's argument would stop at the NUL.
                       {"https://orv.example/a\0.evil.example"sv, false}}) {
    testing::reset_shell();
    EXPECT_EQ(launch_url(c.url), c.launched) << c.url;
    EXPECT_EQ(testing::launched_urls(), c.launched ? std::vector<std::string>{std::string(c.url)}
                                                   : std::vector<std::string>{})
        << c.url;
  }
  testing::record_launches(false);
}

}  // namespace
}  // namespace platform_os
