#include "orv/pieces/sources/binding_signal.hpp"

#include <gtest/gtest.h>

#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"

namespace orv_pieces::sources {
namespace {

using orv_reactive::Signal;

TEST(BindingSignal, ReadsThroughTheHolderFollowTheBoundSignalAndASwapRebinds) {
  testing::on_fresh_thread([] {
    auto first = Signal<IndexPair>::create({1, 2});
    auto second = Signal<IndexPair>::create({7, 8});
    const auto holder = pair_binding_signal(first);
    std::vector<IndexPair> seen;
    orv_reactive::Effect::create([&] { seen.push_back(holder.get_untracked()->get()); });
    testing::PieceHarness::write(first, IndexPair{3, 4});
    holder.get_untracked()->set({5, 6});
    orv_reactive::batch([] {});
    EXPECT_EQ(seen, (std::vector<IndexPair>{{1, 2}, {3, 4}, {5, 6}}));

    holder.set(std::make_shared<const SignalBinding<IndexPair>>(second));
    EXPECT_EQ(seen.size(), 3u) << "the holder is read untracked";
    EXPECT_EQ(holder.get_untracked()->get_untracked(), (IndexPair{7, 8}));

    const auto keys = Signal<KeySet>::create({"a"});
    const auto key_holder = key_set_binding_signal(keys);
    EXPECT_TRUE(key_set_source_contains(key_holder, "a"));
    key_set_source_set_member(key_holder, true, "b");
    EXPECT_EQ(keys.get_untracked(), (KeySet{"a", "b"}));
  });
}

}  // namespace
}  // namespace orv_pieces::sources
