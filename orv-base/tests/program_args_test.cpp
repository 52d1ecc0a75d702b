#include "orv/base/program_args.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using orv::OptionSpec;

constexpr OptionSpec kOptions[] = {{"--zoom", true}, {"--yaml", false}};

struct Case {
  std::vector<std::string> args;
  std::string error;  // empty when the arguments fit
  std::vector<std::string> operands;
  std::vector<std::pair<std::string, std::string>> options;
  bool help = false;
};

std::vector<char*> argv_of(std::vector<std::string>& args) {
  args.insert(args.begin(), "program");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return argv;
}

std::expected<orv::ProgramArgs, std::string> read(std::vector<std::string> args) {
  std::vector<char*> argv = argv_of(args);
  return orv::read_program_args(static_cast<int>(argv.size()), argv.data(), kOptions);
}

TEST(ProgramArgs, ReadsOptionsAndOperandsTheUsualWay) {
  const Case cases[] = {
      {{"a", "--zoom", "3", "b", "--yaml"}, "", {"a", "b"}, {{"--zoom", "3"}, {"--yaml", ""}}},
      {{"--x", "a"}, "unknown option --x"},
      {{"-q"}, "unknown option -q"},
      {{"a", "--zoom"}, "--zoom needs a value"},
      // The value is taken as it is, even when it starts with '-'.
      {{"--zoom", "-2", "a"}, "", {"a"}, {{"--zoom", "-2"}}},
      {{"--", "-x", "--zoom"}, "", {"-x", "--zoom"}},
      {{"-", "-1", "-.5"}, "", {"-", "-1", "-.5"}},
      {{"a", "--help", "--x"}, "", {"a"}, {}, true},
      {{"-h"}, "", {}, {}, true},
      {{"--", "--help"}, "", {"--help"}},
      // "--name=value" gives the value like "--name value"; only the first '=' splits.
      {{"--zoom=3", "a"}, "", {"a"}, {{"--zoom", "3"}}},
      {{"--zoom=", "a"}, "", {"a"}, {{"--zoom", ""}}},
      {{"--zoom=a=b"}, "", {}, {{"--zoom", "a=b"}}},
      {{"--zoom=-2"}, "", {}, {{"--zoom", "-2"}}},
      {{"--yaml=1"}, "--yaml takes no value"},
      {{"--help=1"}, "--help takes no value"},
      {{"--x=1"}, "unknown option --x"},
      {{"--", "--zoom=3"}, "", {"--zoom=3"}},
  };
  for (const Case& c : cases) {
    const auto args = read(c.args);
    const std::string where = testing::PrintToString(c.args);
    if (!c.error.empty()) {
      ASSERT_FALSE(args) << where;
      EXPECT_EQ(args.error(), c.error) << where;
      continue;
    }
    ASSERT_TRUE(args) << where << ": " << args.error();
    EXPECT_EQ(args->operands, c.operands) << where;
    EXPECT_EQ(args->options, c.options) << where;
    EXPECT_EQ(args->help, c.help) << where;
  }
}

TEST(ProgramArgs, TheLastValueGivenCounts) {
  const auto args = read({"--zoom", "1", "--zoom", "2"});
  ASSERT_TRUE(args);
  EXPECT_EQ(args->value("--zoom"), "2");
  EXPECT_FALSE(args->has("--yaml"));
  EXPECT_EQ(args->value("--yaml"), std::nullopt);
}

TEST(ProgramArgs, HelpAndUsageErrorsEndTheProgramWithTheirStatus) {
  constexpr std::string_view kUsage = "usage: program [--zoom Z] FILE\n";
  const struct {
    std::vector<std::string> args;
    std::optional<int> status;  // none: the program goes on
    std::string out, err;
  } cases[] = {
      {{"a", "--zoom", "2"}, std::nullopt, "", ""},
      {{"a", "--help"}, 0, std::string(kUsage), ""},
      {{"-h", "--x"}, 0, std::string(kUsage), ""},
      {{"--x"}, 2, "", "tool: unknown option --x\n" + std::string(kUsage)},
      {{"--zoom"}, 2, "", "tool: --zoom needs a value\n" + std::string(kUsage)},
  };
  for (auto c : cases) {
    const std::string where = testing::PrintToString(c.args);
    std::vector<char*> argv = argv_of(c.args);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto args =
        orv::read_program_args_or_status("tool", kUsage, static_cast<int>(argv.size()), argv.data(), kOptions);
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, c.out) << where;
    EXPECT_EQ(err, c.err) << where;
    if (!c.status) {
      ASSERT_TRUE(args) << where << ": status " << args.error();
      EXPECT_EQ(args->operands, std::vector<std::string>{"a"}) << where;
      EXPECT_EQ(args->value("--zoom"), "2") << where;
    } else {
      ASSERT_FALSE(args) << where;
      EXPECT_EQ(args.error(), *c.status) << where;
    }
  }
}

}  // namespace
