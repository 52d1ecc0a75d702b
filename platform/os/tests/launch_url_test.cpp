// What the URL opener is handed: absolute URLs only, so that nothing it gets
// can be read as one of its options, no descriptor of the application
// beyond the standard streams, and none of its signal state.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/os/shell.hpp"
#include "reaper_thread.hpp"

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

// Launches "https://orv.example/a" through an "xdg-open" found first on
// PATH, a shell script whose `body` writes what it finds to "$ORV_TEST_REPORT"
// (the URL is its $1), and answers that report's lines; none when the
// launch failed or the script never reported.
std::vector<std::string> report_of_fake_opener(std::string_view body) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "orv-launch-url-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  const fs::path folder = pattern;
  const fs::path report = folder / "report";
  {
    std::ofstream opener(folder / "xdg-open");
    opener << "#!/bin/sh\n{\n"
           << body << "\n} > \"$ORV_TEST_REPORT.part\" && mv \"$ORV_TEST_REPORT.part\" \"$ORV_TEST_REPORT\"\n";
  }
  fs::permissions(folder / "xdg-open", fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  ::setenv("PATH", (folder.string() + ":" + old_path).c_str(), 1);
  ::setenv("ORV_TEST_REPORT", report.c_str(), 1);
  testing::record_launches(false);
  const bool launched = launch_url("https://orv.example/a");
  for (int wait = 0; launched && wait < 200 && !fs::exists(report); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::setenv("PATH", old_path.c_str(), 1);
  ::unsetenv("ORV_TEST_REPORT");
  std::vector<std::string> lines;
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  fs::remove_all(folder);
  return lines;
}

// An opener that is not closed on exec stays open in this process only.
TEST(LaunchUrl, TheOpenerInheritsNoDescriptorButTheStandardStreams) {
  // A descriptor a library might hold, deliberately not closed on exec.
  const int held = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 0);
  const int high = ::fcntl(held, F_DUPFD, 40);
  ::close(held);
  ASSERT_GE(high, 40);
  ::setenv("ORV_TEST_HELD_FD", std::to_string(high).c_str(), 1);
  const std::vector<std::string> report = report_of_fake_opener(
      "if [ -e /proc/$$/fd/$ORV_TEST_HELD_FD ]; then echo inherited $1; else echo closed $1; fi");
  ::unsetenv("ORV_TEST_HELD_FD");
  ::close(high);
  EXPECT_EQ(report, std::vector<std::string>{"closed https://orv.example/a"});
}

// A system that refuses the thread that waits for the opener, for want of a
// thread or of memory, has still started the opener: the launch says so,
// and the caller sees no fault.
TEST(LaunchUrl, AReaperThreadRefusedStillReportsTheLaunch) {
  struct Restored {
    ~Restored() { reaper_thread_starter = start_reaper_thread; }
  } restored;
  static std::atomic<int> asked;  // counted by the starters, which capture nothing
  const struct {
    const char* name;
    ReaperThreadStarter starter;
  } cases[] = {
      {"no thread",
       [](pid_t) {
         ++asked;
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
       }},
      {"no memory",
       [](pid_t) {
         ++asked;
         throw std::bad_alloc();
       }},
  };
  for (const auto& c : cases) {
    asked = 0;
    reaper_thread_starter = c.starter;
    std::vector<std::string> report;
    EXPECT_NO_THROW(report = report_of_fake_opener("echo opened $1")) << c.name;
    EXPECT_EQ(asked, 1) << c.name;
    EXPECT_EQ(report, std::vector<std::string>{"opened https://orv.example/a"}) << c.name;
  }
}

// An ignored signal stays ignored across exec, and so does the blocked set
// of the thread that spawns: a browser started with SIGPIPE ignored would
// not end when its reader goes, one with SIGTERM blocked not when asked to.
TEST(LaunchUrl, TheOpenerStartsWithDefaultSignalDispositionsAndNoneBlocked) {
  const auto old_pipe = std::signal(SIGPIPE, SIG_IGN);
  sigset_t term, old_mask;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &old_mask), 0);
  // Read by the shell itself: one that forks a reader blocks every signal
  // until the reader has started.
  const std::vector<std::string> report = report_of_fake_opener(
      "while read -r name mask; do case $name in SigIgn:|SigBlk:) echo $name $mask;; esac; done < /proc/$$/status");
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  std::signal(SIGPIPE, old_pipe);
  ASSERT_EQ(report.size(), 2u);
  const auto mask = [&](std::string_view name) {
    const auto line = std::ranges::find_if(report, [&](const std::string& l) { return l.starts_with(name); });
    return line == report.end() ? ~std::uint64_t{0} : std::stoull(line->substr(name.size() + 1), nullptr, 16);
  };
  EXPECT_EQ(mask("SigIgn") & (std::uint64_t{1} << (SIGPIPE - 1)), 0u) << "SIGPIPE ignored";
  EXPECT_EQ(mask("SigBlk") & (std::uint64_t{1} << (SIGTERM - 1)), 0u) << "SIGTERM blocked";
}

}  // namespace
}  // namespace platform_os
