/*
 * Checks the hooks that carry reactive work onto the UI loop: posting to the main thread, flushing
 * effects after a write, and running spawned work as tasks. A test loop stands behind the posts,
 * so nothing posted runs until the test turns the loop. A flush that meets a borrowed tree moves
 * on to the deferred calls and needs a separate drain.
 */
#include "orv/core/shell/posters.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/reactive/reactive.hpp"
#include "orv/testing/fresh_process.hpp"
#include "support/fresh_thread.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::shell {
namespace {

using orv::testing::UiLoop;
using orv_core::testing::on_fresh_thread;
using orv_core::testing::post_to;

// A signal and the value an effect last read from it.
struct Watched {
  orv_reactive::Signal<int> count = orv_reactive::Signal<int>::create(0);
  // Starts at -1 so that the effect's first run, which reads 0, can be told from no run at all.
  int seen = -1;
  Watched() { orv_reactive::Effect::create([this] { seen = count.get(); }); }
  Watched(const Watched&) = delete;  // the effect holds this address
};

TEST(Posters, FirstInstallationWins) {
  on_fresh_thread([] {
    UiLoop loop;
    // Declared after the loop and so destroyed before it, which keeps the posting set-up from
    // outliving the loop it refers to.
    auto posting = post_to(loop);
    install_main_poster();
    // The refused callback fails the test if it is ever called, so the post below also proves that
    // the first poster is still the one in use.
    EXPECT_FALSE(orv_reactive::MainPoster::install([](OneShot) { FAIL(); }));
    bool ran = false;
    orv_reactive::post_to_main([&] { ran = true; });
    EXPECT_FALSE(ran) << "never inside the caller";
    loop.run_until_idle();
    EXPECT_TRUE(ran);
  });
}

TEST(Posters, WriteOutsideADrainIsFlushedFromTheLoop) {
  on_fresh_thread([] {
    UiLoop loop;
    auto posting = post_to(loop);
    install_flush_waker();
    Watched watched;
    orv_reactive::post_to_main([&] {
      watched.count.set(5);
      EXPECT_EQ(watched.seen, 0) << "the effect waits for the flush";
    });
    loop.run_until_idle();
    EXPECT_EQ(watched.seen, 5);
  });
}

TEST(Posters, AWriteBeforeTheWakerIsFlushedOnceItIsInstalled) {
  on_fresh_thread([] {
    UiLoop loop;
    auto posting = post_to(loop);
    Watched watched;
    watched.count.set(1);  // no waker yet: nothing is posted
    // Installation has to notice the write that is already pending; waiting for the next write
    // would leave seen at 0.
    install_flush_waker();
    loop.run_until_idle();
    EXPECT_EQ(watched.seen, 1);
    // A second write checks that the waker fires again after its first flush.
    watched.count.set(2);
    loop.run_until_idle();
    EXPECT_EQ(watched.seen, 2) << "later writes are flushed again";
  });
}

TEST(Posters, FlushDuringATreeOperationDrainsAfterIt) {
  on_fresh_thread([] {
    UiLoop loop;
    auto posting = post_to(loop);
    install_flush_waker();
    Watched watched;
    watched.count.set(3);  // posts a flush
    {
      auto busy = core_state().tree.borrow_mut();
      // The loop runs the posted flush here and goes idle, but the effect cannot run under the
      // borrow, so the work passes to the deferred calls.
      loop.run_until_idle();
      EXPECT_EQ(watched.seen, 0) << "deferred while the tree is borrowed";
    }
    run_deferred_calls();
    EXPECT_EQ(watched.seen, 3);
  });
}

TEST(Posters, SpawnedTaskCancelsOnlyWhenAsked) {
  on_fresh_thread([] {
    // Never finishes, so a task can disappear only by being cancelled.
    auto poll = [](const orv_async::Waker&) -> TaskPoll { return orv_async::pending; };
    // The returned handle is a temporary that dies at the end of this statement; only the number
    // is kept.
    const std::uint64_t kept = spawn_hook_call(std::make_unique<FnTask<decltype(poll)>>(poll)).id();
    EXPECT_TRUE(task_exists(kept)) << "dropping the handle leaves the task";
    SpawnedTask cancelled = spawn_hook_call(std::make_unique<FnTask<decltype(poll)>>(poll));
    cancelled.cancel();
    EXPECT_FALSE(task_exists(cancelled.id()));
  });
}

TEST(Posters, RuntimeWorkRunsAsATaskUntilDoneAndItsCancelCallCancels) {
  on_fresh_thread([] {
    UiLoop loop;
    auto posting = post_to(loop);
    install_spawn_hook();
    orv_reactive::Runtime& runtime = orv_reactive::Runtime::current();
    int polls = 0;
    std::function<void()> wake;
    std::optional<OneShot> cancel =
        runtime.spawn([&](const std::function<void()>& w) {
          // Keeps the wake-up for use after this poll returns. Returning true means done: the
          // first poll gives 1 == 2, false, and the second gives 2 == 2, true.
          wake = w;
          return ++polls == 2;
        });
    ASSERT_TRUE(cancel.has_value());
    EXPECT_EQ(polls, 1) << "polled once when spawned";
    wake();
    loop.run_until_idle();
    EXPECT_EQ(polls, 2) << "the kept wake-up polls it again from the loop";

    // Read before spawning, because the runtime returns only a cancel call; the next task takes
    // this number.
    const std::uint64_t next = core_state().tasks.next_task;
    std::optional<OneShot> stop = runtime.spawn([](const std::function<void()>&) { return false; });
    ASSERT_TRUE(task_exists(next));
    (*stop)();
    EXPECT_FALSE(task_exists(next));
  });
}

TEST(Posters, DelayedPostWithNoDelayStillRunsLater) {
  on_fresh_thread([] {
    UiLoop loop;
    auto posting = post_to(loop);
    bool ran = false;
    // A delay of 0 must still go through the loop, so the callback cannot run inside the caller.
    app_post_delayed(0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(loop.run_until([&] { return ran; }, std::chrono::seconds(5)));
  });
}

// A worker may still post while exit destroys static objects (a tile decode
// finishing as the program ends): the post still reaches the loop's queue.
TEST(Posters, APostWhileExitDestroysStaticsStillReachesTheQueue) {
  // An atomic int has a trivial destructor, so the counter can still be used while other statics
  // are being destroyed.
  static std::atomic<int> posted{0};
  orv::testing::check_after_static_destruction(
      [] { set_ui_loop_post({.post_main = [](OneShot) { ++posted; }, .post_delayed = {}}); },
      [] {
        main_poster_call([] {});
        // Zero reports success: exactly one post arrived.
        return posted.load() == 1 ? 0 : 1;
      });
}

}  // namespace
}  // namespace orv_core::shell
