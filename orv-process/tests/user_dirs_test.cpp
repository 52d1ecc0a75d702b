#include <gtest/gtest.h>

#include "orv/process/identity.hpp"
#include "orv/process/user_dirs.hpp"
#include "orv/testing/scoped_env.hpp"

namespace orv_process {
namespace {

constexpr const char* kVariables[] = {"ORV_DATA_DIR", "ORV_CACHE_DIR", "XDG_DATA_HOME",
                                      "XDG_CONFIG_HOME", "HOME"};

struct DirsCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;  // every other variable unset
  std::optional<std::string> data, cache, config;
};

std::optional<std::string> as_text(const std::optional<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  return path->string();
}

TEST(UserDirs, ChoosesEachKindsDirectoryFromTheEnvironment) {
  const std::vector<DirsCase> cases = {
      {"home only", {{"HOME", "/home/u"}},
       "/home/u/.local/share/id", "/home/u/.local/share/id/cache", "/home/u/.config/id"},
      {"xdg bases", {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}},
       "/d/id", "/d/id/cache", "/c/id"},
      {"data dir wins, no id under it", {{"ORV_DATA_DIR", "/srv/app"}, {"XDG_CONFIG_HOME", "/c"}},
       "/srv/app", "/srv/app/cache", "/srv/app/config"},
      {"cache dir first", {{"ORV_DATA_DIR", "/srv/app"}, {"ORV_CACHE_DIR", "/tmp/cache"}},
       "/srv/app", "/tmp/cache", "/srv/app/config"},
      {"relative data dir ignored", {{"ORV_DATA_DIR", "rel/dir"}, {"XDG_CONFIG_HOME", "/c"}},
       std::nullopt, std::nullopt, "/c/id"},
      {"empty and relative bases", {{"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", "d"}, {"HOME", "/h"}},
       "/h/.local/share/id", "/h/.local/share/id/cache", "/h/.config/id"},
      {"relative home", {{"XDG_CONFIG_HOME", "c:"}, {"HOME", "h"}},
       std::nullopt, std::nullopt, std::nullopt},
      {"nothing at all", {}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const DirsCase& c : cases) {
    orv::testing::ScopedEnv env;
    for (const char* variable : kVariables) env.unset(variable);
    for (const auto& [name, value] : c.env) env.set(name, value);
    EXPECT_EQ(as_text(user_dirs(DirKind::Data, "id")), c.data) << c.name;
    EXPECT_EQ(as_text(user_dirs(DirKind::Cache, "id")), c.cache) << c.name;
    EXPECT_EQ(as_text(user_dirs(DirKind::Config, "id")), c.config) << c.name;
  }
}

TEST(UserDirs, AnIdentifierNeverLeavesItsBaseDirectory) {
  orv::testing::ScopedEnv env;
  for (const char* variable : kVariables) env.unset(variable);
  env.set("XDG_CONFIG_HOME", "/c");
  EXPECT_EQ(as_text(user_dirs(DirKind::Config, "/etc")), "/c/_etc");
  EXPECT_EQ(as_text(user_dirs(DirKind::Config, "..")), "/c/orv-app");
}

TEST(AppConfigDir, UsesTheCleanedApplicationIdentifier) {
  orv::testing::ScopedEnv env;
  for (const char* variable : kVariables) env.unset(variable);
  env.set("XDG_CONFIG_HOME", "/tmp/c").set("ORV_APP_ID", "a:b");
  EXPECT_EQ(as_text(app_config_dir()), "/tmp/c/a_b");
  env.set("ORV_APP_ID", "../../x");
  EXPECT_EQ(as_text(app_config_dir()), "/tmp/c/.._.._x");
}

}  // namespace
}  // namespace orv_process
