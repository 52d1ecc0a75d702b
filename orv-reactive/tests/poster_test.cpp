// The process-wide posters over a UiLoop standing in for the UI thread.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/reactive/reactive.hpp"
#include "orv/testing/ui_loop.hpp"
#include "timer_list.hpp"

namespace orv_reactive {
namespace {

using namespace std::chrono_literals;
using orv::testing::UiLoop;

// The posters can be filled only once per process, so they forward to
// whichever loop the running test made current.
std::atomic<UiLoop*> g_loop{nullptr};

void install_forwarding_posters() {
  MainPoster::install([](OneShot callback) { g_loop.load()->post(std::move(callback)); });
  DelayedPoster::install([](std::uint32_t delay_ms, OneShot callback) {
    g_loop.load()->post_delayed(std::chrono::milliseconds(delay_ms), std::move(callback));
  });
}

class Posters : public ::testing::Test {
 protected:
  Posters() {
    install_forwarding_posters();
    g_loop = &loop;
  }
  ~Posters() override { g_loop = nullptr; }
  UiLoop loop;
};

// Run in a fresh process, where nothing has filled the posters yet.
TEST(PostersMissing, PostingBeforeInstallFaultsWithTheirTexts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto report = [](auto post) {
    try {
      post();
    } catch (const orv::Panic& fault) {
      std::fputs(fault.what(), stderr);
      std::exit(main_poster_installed() || process_timers().size() != 0 ? 2 : 3);
    }
    std::exit(1);
  };
  EXPECT_EXIT(report([] { post_to_main([] {}); }), ::testing::ExitedWithCode(3),
              "orv-reactive: no main poster installed \\(backend not started\\)");
  EXPECT_EXIT(report([] { post_delayed(5, [] {}); }), ::testing::ExitedWithCode(3),
              "orv-reactive: no delayed poster installed \\(backend not started\\)");
}

TEST_F(Posters, ASecondInstallKeepsTheFirstAndDropsTheOffer) {
  auto probe = std::make_shared<int>(0);
  std::weak_ptr<int> offered = probe;
  EXPECT_FALSE(MainPoster::install([probe = std::move(probe)](OneShot) { ++*probe; }));
  EXPECT_TRUE(offered.expired());
  EXPECT_FALSE(DelayedPoster::install([](std::uint32_t, OneShot) {}));
  EXPECT_TRUE(main_poster_installed());
  bool ran = false;
  post_to_main([&] { ran = true; });
  EXPECT_EQ(loop.run_until_idle(), 1u);
  EXPECT_TRUE(ran);
}

TEST_F(Posters, PostsFromSeveralThreadsRunOnTheOwningThreadInOrder) {
  constexpr int kThreads = 4, kPosts = 1000;
  std::vector<std::vector<int>> seen(kThreads);
  int ran = 0;
  std::atomic<bool> off_thread{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i)
        post_to_main([&, t, i] {
          if (std::this_thread::get_id() != loop.owner()) off_thread = true;
          seen[t].push_back(i);
          ++ran;
        });
    });
  EXPECT_TRUE(loop.run_until([&] { return ran == kThreads * kPosts; }, 20s));
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(off_thread);
  for (const auto& order : seen) {
    std::vector<int> expected(kPosts);
    for (int i = 0; i < kPosts; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
  }
}

TEST_F(Posters, DelayedPostsRunOnTheSettingThreadAfterTheirDelays) {
  std::vector<std::string> log;
  post_delayed(50, [&] { log.push_back("50"); });
  post_delayed(10, [&] { log.push_back("10"); });
  EXPECT_TRUE(loop.run_until([&] { return log.size() == 2; }, 10s));
  EXPECT_EQ(log, (std::vector<std::string>{"10", "50"}));
  EXPECT_EQ(loop.run_until_idle(), 0u) << "the 50 ms handle found nothing left";
}

TEST_F(Posters, DelayedPostsFromAnotherThreadRunWhereThatThreadsHandleFires) {
  // The entry belongs to the posting thread; its own handle still runs it
  // when the loop calls that handle on the UI thread.
  std::thread::id ran_on;
  std::thread([&] { post_delayed(1, [&] { ran_on = std::this_thread::get_id(); }); }).join();
  EXPECT_TRUE(loop.run_until([&] { return ran_on != std::thread::id(); }, 10s));
  EXPECT_EQ(ran_on, loop.owner());
}

// Work an effect posts runs after the drain that ran the effect; two drains
// before the loop runs post twice, in order.
TEST_F(Posters, EffectsPostWorkThatRunsAfterTheDrain) {
  Scope scope = Scope::new_child();
  std::vector<std::string> log;
  auto selection = with_scope(scope, [] { return Signal<std::vector<int>>::create({}); });
  with_scope(scope, [&] {
    Effect::create([&] {
      std::vector<int> keys = selection.get();
      if (keys.empty()) return;
      log.push_back("effect");
      post_to_main([&log, keys] { log.push_back("apply " + std::to_string(keys.size())); });
    });
  });
  selection.set({1});
  selection.set({1, 2});
  Runtime::current().drain();
  log.push_back("drained");
  selection.set({1, 2, 3});
  Runtime::current().drain();
  loop.run_until_idle();
  EXPECT_EQ(log, (std::vector<std::string>{"effect", "drained", "effect", "apply 2", "apply 3"}));
  scope.dispose();
}

}  // namespace
}  // namespace orv_reactive
