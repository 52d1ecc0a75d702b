// Runs the smoke program the way a user would and checks what it prints.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>

#include "orv/testing/program_run.hpp"

namespace {

using orv::testing::ProgramRun;
using orv::testing::run_program;

// The smoke program with only `settings` (and the sanitizers' settings of
// this run) in its environment.
std::string clean_run(const std::string& settings) {
  return "env -i " + orv::testing::sanitizer_settings() + settings + " " + SHELL_SMOKE_PATH;
}

// The summary's duration and memory figure vary from run to run: each
// summary line is checked by its shape and replaced by a marker.
std::string mark_summaries(const std::string& out, int& summaries) {
  static const std::regex summary(
      "INFO  orv_core::lifecycle: Clean exit for Shell smoke \\(release\\) after "
      "[0-9]{2}:[0-9]{2}:[0-9]{2}\\. Memory usage: ([0-9]+\\.[0-9]{2} MB|unknown)");
  std::istringstream lines(out);
  std::string marked;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, summary)) {
      ++summaries;
      line = "<termination summary>";
    }
    marked += line + "\n";
  }
  return marked;
}

TEST(ShellSmoke, StartsLaysOutOpensTheUrlOnceAutodrivesAndTerminatesOnce) {
  // Standard error joins standard output, so the summary's place shows too.
  const ProgramRun r = run_program(clean_run("ORV_WINDOW=800x600 ORV_OPEN_URL=orvtravel://trip/3 "
                                             "ORV_AUTODRIVE=go:tap ORV_LOG=info") +
                                   " 2>&1");
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  int summaries = 0;
  EXPECT_EQ(mark_summaries(r.out, summaries),
            "window 800x600\n"
            "root view built\n"
            "first layout done\n"
            "  set_view_frame(2, 16 16 120 32, still)\n"
            "native tree:\n"
            "window#1\n"
            "  orv.button#2\n"
            "\n"
            "opened URL orvtravel://trip/3\n"
            "tapped go at 800 ms\n"
            "loop ended at 800 ms with code 0\n"
            "<termination summary>\n"
            "terminated; a task spawned now gets id 0\n");
  EXPECT_EQ(summaries, 1) << "termination raised after the loop and again at exit logs once";
}

TEST(ShellSmoke, WithoutAutodriveNothingIsTappedAndTheLoopEndsAtOnce) {
  const ProgramRun r = run_program(clean_run("ORV_WINDOW=800x600 ORV_LOG=off"));
  EXPECT_EQ(r.out.find("tapped"), std::string::npos);
  EXPECT_NE(r.out.find("loop ended at 0 ms with code 0\n"), std::string::npos) << r.out;
}

TEST(ShellSmoke, MalformedWindowSizeKeepsTheConfiguredOne) {
  const ProgramRun r = run_program(clean_run("ORV_WINDOW=800X600 ORV_LOG=off"));
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "window 480x640");
  EXPECT_EQ(r.out.find("opened URL"), std::string::npos);
}

}  // namespace
