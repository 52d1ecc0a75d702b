// Runs the smoke program the way a user would and checks what it prints.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
  std::string out;
  int status = -1;
};

ProgramRun run_program(const std::string& command) {
  ProgramRun result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  result.status = ::pclose(pipe);
  return result;
}

TEST(ShellSmoke, StartsBuildsLaysOutOpensTheUrlOnceAndQuits) {
  const ProgramRun r = run_program(std::string("env -i ORV_WINDOW=800x600 ORV_OPEN_URL=orvtravel://trip/3 "
                                "ORV_AUTODRIVE=shot:/dev/null ORV_LOG=off ") +
                    SHELL_SMOKE_PATH);
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_EQ(r.out,
            "window 800x600\n"
            "root view built\n"
            "first layout done\n"
            "  set_view_frame(2, 16 16 120 32, still)\n"
            "native tree:\n"
            "window#1\n"
            "  orv.button#2\n"
            "\n"
            "opened URL orvtravel://trip/3\n"
            "loop ended at 800 ms with code 0\n"
            "terminated; a task spawned now gets id 0\n");
}

TEST(ShellSmoke, MalformedWindowSizeKeepsTheConfiguredOne) {
  const ProgramRun r = run_program(std::string("env -i ORV_WINDOW=800X600 ORV_LOG=off ") + SHELL_SMOKE_PATH);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "window 480x640");
  EXPECT_EQ(r.out.find("opened URL"), std::string::npos);
}

}  // namespace
