// The seeds a model test runs, and how a failing one names itself.

#include "orv/testing/model_seeds.hpp"

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "orv/testing/scoped_env.hpp"

namespace orv::testing {
namespace {

using ::testing::HasSubstr;

// One row: the two settings and the seeds expected from a test that asks for first seed 5 and
// count 3. nullopt unsets the variable, which is a different input from setting it to an empty
// string.
struct SeedCase {
  std::optional<std::string> first_setting, count_setting;
  std::vector<std::uint64_t> seeds;
};

// The test's own first seed is 5 and count 3.
const SeedCase kSeedCases[] = {
    {std::nullopt, std::nullopt, {5, 6, 7}},
    {"40", std::nullopt, {40, 41, 42}},
    {std::nullopt, "1", {5}},
    {"0", "2", {0, 1}},
    {"9", "0", {}},
    {"18446744073709551615", "1", {18446744073709551615u}},
    {"", "", {5, 6, 7}},  // empty: as if unset
};

TEST(ForEachModelSeed, RunsTheTestsSeedsUnlessTheSettingsNameOthers) {
  for (const SeedCase& c : kSeedCases) {
    // Made anew for each row, so the settings of one row are put back before the next is tried.
    ScopedEnv env;
    c.first_setting ? env.set("MODEL_FIRST_SEED", *c.first_setting) : env.unset("MODEL_FIRST_SEED");
    c.count_setting ? env.set("MODEL_SEEDS", *c.count_setting) : env.unset("MODEL_SEEDS");
    std::vector<std::uint64_t> here, fresh;
    // The return value is the number of seeds run. With first "40" and no count the test's own 3
    // still holds, giving 40, 41, 42; with count "0" nothing runs and 0 comes back.
    EXPECT_EQ(for_each_model_seed(5, 3, [&](std::uint64_t seed) { here.push_back(seed); }), c.seeds.size());
    std::vector<std::thread::id> threads;
    EXPECT_EQ(for_each_model_seed_on_fresh_thread(5, 3,
                                                  [&](std::uint64_t seed) {
                                                    fresh.push_back(seed);
                                                    threads.push_back(std::this_thread::get_id());
                                                  }),
              c.seeds.size());
    EXPECT_EQ(here, c.seeds);
    EXPECT_EQ(fresh, c.seeds);
    // Each id is compared with the caller's only, not with the others: the id of a finished thread
    // may be given out again.
    for (std::thread::id thread : threads) EXPECT_NE(thread, std::this_thread::get_id());
  }
}

TEST(ForEachModelSeed, AFailureSaysHowToRunItsSeedAlone) {
  ScopedEnv env;
  // Settings from the surrounding run could leave seed 7 out, so both are cleared and the seeds
  // are 5, 6 and 7.
  env.unset("MODEL_FIRST_SEED").unset("MODEL_SEEDS");
  const auto fail_at_seven = [](std::uint64_t seed) {
    if (seed == 7) ADD_FAILURE() << "planted";
  };
  const std::string names_seven = "seed 7 (MODEL_FIRST_SEED=7 MODEL_SEEDS=1)";
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
    for_each_model_seed(5, 3, fail_at_seven);
    // Here the planted failure is raised on another thread, so the reporter has to intercept all
    // threads, not just this one.
    for_each_model_seed_on_fresh_thread(5, 3, fail_at_seven);
  }
  // One failure from each runner: seeds 5 and 6 pass and only 7 fails. Result 0 is the run on this
  // thread, result 1 the one on fresh threads.
  ASSERT_EQ(failures.size(), 2);
  EXPECT_THAT(failures.GetTestPartResult(0).message(), HasSubstr(names_seven));
  EXPECT_THAT(failures.GetTestPartResult(1).message(), HasSubstr(names_seven));
}

// A setting that is no whole number fails the test, naming it, and runs no
// seed in its place.
TEST(ForEachModelSeed, ASettingThatIsNoWholeNumberFailsTheTest) {
  // Words, exponents, signs, spaces and hex are all refused. The last value is 2^64, one more than
  // the largest seed accepted in kSeedCases.
  for (const char* bad : {"ten", "1e3", "-1", "+5", " 5", "5 ", "0x10", "18446744073709551616"}) {
    for (const char* name : {"MODEL_FIRST_SEED", "MODEL_SEEDS"}) {
      ScopedEnv env;
      // The other setting stays unset, so the single failure can only come from the one named
      // here.
      env.unset("MODEL_FIRST_SEED").unset("MODEL_SEEDS");
      env.set(name, bad);
      std::vector<std::uint64_t> seeds;
      ::testing::TestPartResultArray failures;
      {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        for_each_model_seed(5, 3, [&](std::uint64_t seed) { seeds.push_back(seed); });
      }
      // Checked once the reporter is gone; while it lives, a failure of these checks would be
      // intercepted too.
      ASSERT_EQ(failures.size(), 1) << name << "=" << bad;
      EXPECT_THAT(failures.GetTestPartResult(0).message(), HasSubstr(std::string(name) + "=" + bad))
          << "the failure names the setting";
      EXPECT_TRUE(seeds.empty()) << name << "=" << bad;
    }
  }
}

struct SharesCase {
  std::uint64_t ran, planned;
  bool tell;
};

// The rows pin both sides of the limit: 99 of 8000 is too few and 100 is enough, while a plan of
// 30 needs all 30.
const SharesCase kSharesCases[] = {
    {1, 8000, false},  // a failing seed run alone
    {3, 8000, false},
    {99, 8000, false},
    {100, 8000, true},
    {8000, 8000, true},
    {5000, 300, true},  // more seeds than the test's own
    {30, 30, true},     // a test that plans fewer holds its shares in its own run
    {29, 30, false},
};

TEST(SeedsTellShares, FromEnoughSeedsOrATestsOwnSmallerRun) {
  for (const SharesCase& c : kSharesCases) {
    EXPECT_EQ(seeds_tell_shares(c.ran, c.planned), c.tell) << c.ran << " of " << c.planned;
  }
  // Called without a planned count, the answer turns exactly at kSeedsForShares.
  EXPECT_FALSE(seeds_tell_shares(kSeedsForShares - 1));
  EXPECT_TRUE(seeds_tell_shares(kSeedsForShares));
}

}  // namespace
}  // namespace orv::testing
