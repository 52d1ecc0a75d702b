#include "orv/base/program_args.hpp"

#include <gtest/gtest.h>

#include <string>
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

std::expected<orv::ProgramArgs, std::string> read(std::vector<std::string> args) {
  args.insert(args.begin(), "program");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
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

}  // namespace
