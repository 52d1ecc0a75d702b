// What the URL opener is handed: absolute URLs only, so that nothing it gets
// can be read as one of its options, and no descriptor of the application
// beyond the standard streams.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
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

// An opener that is not closed on exec stays open in this process only: an
// "xdg-open" found first on PATH reports whether it holds such a descriptor.
TEST(LaunchUrl, TheOpenerInheritsNoDescriptorButTheStandardStreams) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "orv-launch-url-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const fs::path report = folder / "report";
  {
    std::ofstream opener(folder / "xdg-open");
    opener << "#!/bin/sh\n"
              "if [ -e /proc/$$/fd/$ORV_TEST_HELD_FD ]; then kept=inherited; else kept=closed; fi\n"
              "echo \"$kept $1\" > \"$ORV_TEST_REPORT.part\" && mv \"$ORV_TEST_REPORT.part\" \"$ORV_TEST_REPORT\"\n";
  }
  fs::permissions(folder / "xdg-open", fs::perms::owner_all);
  // A descriptor a library might hold, deliberately not closed on exec.
  const int held = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 0);
  const int high = ::fcntl(held, F_DUPFD, 40);
  ::close(held);
  ASSERT_GE(high, 40);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  ::setenv("PATH", (folder.string() + ":" + old_path).c_str(), 1);
  ::setenv("ORV_TEST_HELD_FD", std::to_string(high).c_str(), 1);
  ::setenv("ORV_TEST_REPORT", report.c_str(), 1);

  testing::record_launches(false);
  const bool launched = launch_url("https://orv.example/a");
  std::string line;
  for (int wait = 0; launched && wait < 200 && line.empty(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream(report) >> line;
  }
  ::setenv("PATH", old_path.c_str(), 1);
  ::unsetenv("ORV_TEST_HELD_FD");
  ::unsetenv("ORV_TEST_REPORT");
  ::close(high);
  EXPECT_TRUE(launched);
  EXPECT_EQ(line, "closed");
  std::string rest;
  std::ifstream in(report);
  std::getline(in, rest);
  EXPECT_EQ(rest, "closed https://orv.example/a");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace platform_os
