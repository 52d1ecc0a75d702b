/*
 * Sets or unsets one environment variable for each case and compares what env_text reads with the
 * expected optional.
 */
#include "orv/base/env_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "orv/testing/scoped_env.hpp"

namespace {

TEST(EnvText, AValueNotValidUtf8CountsAsUnset) {
  struct Case {
    const char* what;
    std::optional<std::string> value;  // nullopt: unset
    std::optional<std::string> read;
  };
  // A variable set to nothing reads as an empty string, not as unset. The overlong case spells
  // U+002F in two bytes, which UTF-8 forbids.
  const Case cases[] = {
      {"unset", std::nullopt, std::nullopt},
      {"empty", "", ""},
      {"text", "Grüße", "Grüße"},
      {"a stray continuation byte", "ab\x80", std::nullopt},
      {"an overlong slash", "\xC0\xAF", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    orv::testing::ScopedEnv env;
    if (c.value)
      env.set("ORV_ENV_TEXT_TEST", *c.value);
    else
      env.unset("ORV_ENV_TEXT_TEST");
    EXPECT_EQ(orv::env_text("ORV_ENV_TEXT_TEST"), c.read);
  }
}

}  // namespace
