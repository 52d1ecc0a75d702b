#include "orv/core/shield/shield.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "orv/reactive/effect.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::shield {
namespace {

TEST(Shield, ReadersFollowRaiseAndLower) {
  orv_core::testing::on_fresh_thread([] {
    std::vector<bool> seen;
    orv_reactive::Effect::create([&] { seen.push_back(shield_active()); });
    const std::uint64_t a = raise_shield();
    orv_reactive::Runtime::current().drain();
    const std::uint64_t b = raise_shield();
    lower_shield(a);
    orv_reactive::Runtime::current().drain();
    lower_shield(b);
    lower_shield(b);  // unknown now: nothing
    orv_reactive::Runtime::current().drain();
    EXPECT_EQ(seen, (std::vector<bool>{false, true, true, false}));
  });
}

// Shields raised and lowered out of order, lowered twice, lowered under ids
// never handed out, and readers that arrive late, against a plain model: the
// shield is up while any raised one is still up, and every reader runs again
// at the next drain after a raise, or a lower that removed one, since it
// last ran.
TEST(Shield, RandomRaisesAndLowersKeepReadersInStepWithAModel) {
  for (unsigned seed = 1; seed <= 200 && !::testing::Test::HasFailure(); ++seed) {
    orv_core::testing::on_fresh_thread([seed] {
      std::mt19937 random(seed);
      std::vector<std::uint64_t> handed_out;
      std::set<std::uint64_t> up;
      std::vector<std::vector<bool>> seen, want;
      std::vector<bool> notified;  // per reader, since its last run
      const auto notify = [&] { notified.assign(notified.size(), true); };
      for (int turn = 0; turn < 80; ++turn) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", turn " << turn);
        switch (random() % 5) {
          case 0:
          case 1:
            handed_out.push_back(raise_shield());
            ASSERT_TRUE(up.insert(handed_out.back()).second) << "an id is handed out once";
            notify();
            break;
          case 2: {
            const std::uint64_t id = handed_out.empty() || random() % 4 == 0
                                         ? random() % 8
                                         : handed_out[random() % handed_out.size()];
            lower_shield(id);
            if (up.erase(id) > 0) notify();
            break;
          }
          case 3:
            if (seen.size() < 4) {
              seen.emplace_back();
              want.push_back({!up.empty()});
              notified.push_back(false);
              orv_reactive::Effect::create([&seen, i = seen.size() - 1] { seen[i].push_back(shield_active()); });
            }
            break;
          case 4:
            orv_reactive::Runtime::current().drain();
            for (std::size_t i = 0; i < want.size(); ++i)
              if (notified[i]) want[i].push_back(!up.empty());
            notified.assign(notified.size(), false);
            break;
        }
        ASSERT_EQ(shield_active(), !up.empty());
        ASSERT_EQ(seen, want);
      }
    });
  }
}

}  // namespace
}  // namespace orv_core::shield
