// Variables removed by their names' beginning, and what a run set on top,
// are all put back as they were.

#include "orv/testing/scoped_env.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace orv::testing {
namespace {

std::optional<std::string> value_of(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedEnv, VariablesRemovedByTheirBeginningComeBackAfterwards) {
  ScopedEnv outer;
  outer.set("SCOPED_ENV_TEST_A", "a=1").set("SCOPED_ENV_TEST_B", "").set("SCOPED_ENV_TESTX", "kept");
  outer.unset("SCOPED_ENV_TEST_C");
  {
    ScopedEnv env;
    env.unset_all_starting_with("SCOPED_ENV_TEST_").set("SCOPED_ENV_TEST_B", "b").set("SCOPED_ENV_TEST_C", "c");
    EXPECT_EQ(value_of("SCOPED_ENV_TEST_A"), std::nullopt);
    EXPECT_EQ(value_of("SCOPED_ENV_TEST_B"), "b");
    EXPECT_EQ(value_of("SCOPED_ENV_TEST_C"), "c");
    EXPECT_EQ(value_of("SCOPED_ENV_TESTX"), "kept");
  }
  EXPECT_EQ(value_of("SCOPED_ENV_TEST_A"), "a=1");
  EXPECT_EQ(value_of("SCOPED_ENV_TEST_B"), "");
  EXPECT_EQ(value_of("SCOPED_ENV_TEST_C"), std::nullopt);
  EXPECT_EQ(value_of("SCOPED_ENV_TESTX"), "kept");
}

}  // namespace
}  // namespace orv::testing
