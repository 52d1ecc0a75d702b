// What the URL opener is handed: absolute URLs only, so that nothing it gets
// can be read as one of its options.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/shell.hpp"

namespace platform_os {
namespace {

TEST(LaunchUrl, OnlyAnAbsoluteUrlReachesTheOpener) {
  testing::record_launches(true);
  struct Case {
    const char* url;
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
                       {"ht tp://orv.example", false}}) {
    testing::reset_shell();
    EXPECT_EQ(launch_url(c.url), c.launched) << c.url;
    EXPECT_EQ(testing::launched_urls(), c.launched ? std::vector<std::string>{c.url}
                                                   : std::vector<std::string>{})
        << c.url;
  }
  testing::record_launches(false);
}

}  // namespace
}  // namespace platform_os
