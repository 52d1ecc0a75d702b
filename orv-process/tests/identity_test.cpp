#include <gtest/gtest.h>

#include "orv/process/identity.hpp"
#include "orv/testing/scoped_env.hpp"

namespace orv_process {
namespace {

TEST(SanitizeAppId, ReplacesPathCharactersAndControlsThenTrimsWhiteSpace) {
  struct Case {
    std::string_view input, output;
  };
  constexpr Case kCases[] = {
      {"dev.orv.travel", "dev.orv.travel"},
      {"a:b/c|d", "a_b_c_d"},
      {"\"*<>?\\", "______"},
      {"../../etc", ".._.._etc"},
      {"\tapp", "_app"},                  // a tab is a control: replaced, not trimmed
      {"\xC2\xA0" "app\xE3\x80\x80", "app"},  // no-break and ideographic spaces are trimmed
      {"\xC2\x85x", "_x"},                // U+0085 is a control
      {"\x7F", "_"},
      {"my app", "my app"},               // interior spaces stay
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"   ", "orv-app"},
      {"", "orv-app"},
      {".", "orv-app"},
      {"..", "orv-app"},
      {"...", "..."},
      {" .. ", "orv-app"},
  };
  for (auto [input, output] : kCases) EXPECT_EQ(sanitize_app_id(input), output) << input;
}

TEST(AppIdentity, TakesOrvAppIdOnlyWhenSetValidAndNotEmpty) {
  struct Case {
    std::optional<std::string> value;
    std::string identity;
  };
  const std::string builtin(builtin_app_id());
  const Case cases[] = {
      {std::nullopt, builtin},
      {"", builtin},
      {"bad\xFF", builtin},
      {"   ", "orv-app"},
      {"..", "orv-app"},
      {"a:b", "a_b"},
      {"com.example.Notes", "com.example.Notes"},
  };
  for (const Case& c : cases) {
    orv::testing::ScopedEnv env;
    if (c.value)
      env.set("ORV_APP_ID", *c.value);
    else
      env.unset("ORV_APP_ID");
    EXPECT_EQ(app_identity(), c.identity) << c.value.value_or("<unset>");
  }
}

TEST(AppIdentity, TheBuiltInIdentifierIsReverseDomainAndAlreadyClean) {
  EXPECT_EQ(sanitize_app_id(builtin_app_id()), builtin_app_id());
  EXPECT_NE(builtin_app_id().find('.'), std::string_view::npos);
}

}  // namespace
}  // namespace orv_process
