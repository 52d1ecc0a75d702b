#include "orv/core/shield/shield.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orv_core::shield
