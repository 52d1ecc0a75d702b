/*
 * Sets up environments variable by variable and compares the directories `user_dirs` and
 * `app_config_dir` choose with expected paths. Fixed tables cover the precedence between
 * variables, and `DirsModel` restates the same rules in plain string operations so that random
 * environments can be checked too. Each environment has to start with the variables in
 * `kVariables` either set or explicitly unset, since values inherited from the shell would change
 * the outcome.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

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
  // `nullopt` means no directory can be chosen, which differs from an empty path.
  std::optional<std::string> data, cache, config;
};

// Compares as text because `std::filesystem::path` equality works by component and would let a
// doubled separator pass unnoticed.
std::optional<std::string> as_text(const std::optional<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  return path->string();
}

// Two rows show the precedence. With `ORV_DATA_DIR` at `/srv/app`, config becomes
// `/srv/app/config` even though `XDG_CONFIG_HOME` is `/c`. With `ORV_DATA_DIR` at `rel/dir` it
// counts as unset, so config falls back to `/c/id`, while data and cache have no base left and
// give `nullopt`.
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
    // Clears first, then applies the row, so a variable the row leaves out is truly absent.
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
  // Joined uncleaned, an absolute identifier would replace the base altogether, as `path`'s `/`
  // operator does; the slash becomes `_` first.
  EXPECT_EQ(as_text(user_dirs(DirKind::Config, "/etc")), "/c/_etc");
  EXPECT_EQ(as_text(user_dirs(DirKind::Config, "..")), "/c/orv-app");
}

TEST(AppConfigDir, UsesTheCleanedApplicationIdentifier) {
  orv::testing::ScopedEnv env;
  for (const char* variable : kVariables) env.unset(variable);
  env.set("XDG_CONFIG_HOME", "/tmp/c").set("ORV_APP_ID", "a:b");
  EXPECT_EQ(as_text(app_config_dir()), "/tmp/c/a_b");
  // Only the slashes are replaced; the dots stay but no longer form a `..` component.
  env.set("ORV_APP_ID", "../../x");
  EXPECT_EQ(as_text(app_config_dir()), "/tmp/c/.._.._x");
}

// Random environments kept against the table: every variable unset,
// empty, relative, absolute, with "..", not UTF-8 or very long, and
// identifiers that try to leave their base. The directory is the table's,
// and whatever a base contributes, the identifier stays one component in it.
struct DirsModel {
  // Needs an entry for every variable that is looked up, with `nullopt` for unset ones: `at`
  // throws on a missing key.
  std::map<std::string, std::optional<std::string>> env;

  // Unset, empty and relative values all come out as `nullopt`, so callers fall through to the
  // next choice.
  std::optional<std::string> absolute(const char* name) const {
    const auto& value = env.at(name);
    if (!value || !value->starts_with('/')) return std::nullopt;
    return value;
  }
  // A relative XDG value does not end the search; `HOME` is still tried.
  std::optional<std::string> base(DirKind kind) const {
    const bool config = kind == DirKind::Config;
    if (auto dir = absolute(config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME")) return dir;
    if (auto home = absolute("HOME")) return join(*home, config ? ".config" : ".local/share");
    return std::nullopt;
  }
  // Adds a separator only when one is missing, so `/abs/` and `id` give `/abs/id`, not `/abs//id`.
  static std::string join(const std::string& dir, const std::string& name) {
    return dir.ends_with('/') ? dir + name : dir + "/" + name;
  }
  // The first absolute value wins: the cache variable (for cache only), then `ORV_DATA_DIR`, then
  // the base. The identifier is added only under the base: with `XDG_DATA_HOME` at `/d` and
  // identifier `id`, cache is `/d/id/cache`, whereas `ORV_DATA_DIR` at `/srv/app` gives
  // `/srv/app/cache`.
  std::optional<std::string> dir(DirKind kind, const std::string& clean_id) const {
    if (kind == DirKind::Cache) {
      if (auto cache = absolute("ORV_CACHE_DIR")) return cache;
    }
    if (auto data = absolute("ORV_DATA_DIR")) {
      if (kind == DirKind::Data) return data;
      return join(*data, kind == DirKind::Cache ? "cache" : "config");
    }
    auto under = base(kind);
    if (!under) return std::nullopt;
    std::string dir = join(*under, clean_id);
    return kind == DirKind::Cache ? join(dir, "cache") : dir;
  }
};

TEST(UserDirs, RandomEnvironmentsGiveTheTablesDirectoryAndKeepTheIdentifierInsideIt) {
  // `nullopt` is listed twice to make unset variables more frequent, 2 in 14. Values such as
  // `/a/../../etc` are expected back unnormalized.
  const std::vector<std::optional<std::string>> kValues = {
      std::nullopt, std::nullopt, "", "rel/dir", ".", "~/x", " /lead", "/abs", "/abs/", "//two",
      "/a/../../etc", "/x\xFF\xFE", "/" + std::string(5000, 'd'), "/tmp/\xE2\x80\x80sp"};
  const std::vector<std::string> kIds = {"dev.orv.travel", "..", ".", "", "../../etc", "/etc", "a/b\\c",
                                         "\xFF", " .. ", "x\n", std::string(300, 'i'), "\xC2\xA0id"};
  // Each round has its own seed, so the seed in a failure message is enough to rebuild that
  // environment; the loop stops after the first failing round.
  for (std::uint64_t seed = 1; seed <= 400 && !HasFailure(); ++seed) {
    std::mt19937_64 random(seed);
    DirsModel model;
    orv::testing::ScopedEnv env;
    for (const std::string name : kVariables) {
      model.env[name] = kValues[random() % kValues.size()];
      if (model.env[name])
        env.set(name, *model.env[name]);
      else
        env.unset(name);
    }
    const std::string id = kIds[random() % kIds.size()];
    // The model receives the identifier already cleaned by the real function, so this test judges
    // where it is placed; the two assertions below check that it is a single ordinary component.
    const std::string clean = sanitize_app_id(id);
    ASSERT_EQ(clean.find('/'), std::string::npos) << id;
    ASSERT_TRUE(clean != "." && clean != ".." && !clean.empty()) << id;
    for (DirKind kind : {DirKind::Data, DirKind::Cache, DirKind::Config}) {
      EXPECT_EQ(as_text(user_dirs(kind, id)), model.dir(kind, clean))
          << "seed " << seed << ", kind " << int(kind) << ", id \"" << id << '"';
    }
  }
}

}  // namespace
}  // namespace orv_process
