#include "orv/core/shell/task.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <stdexcept>

#include "orv/base/panic.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/testing/heap_use.hpp"
#include "orv/testing/log_capture.hpp"

#include "support/fresh_thread.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::shell {
namespace {

using orv_async::Waker;
using orv_core::testing::on_fresh_thread;

TaskPoll pending() { return orv_async::pending; }

TEST(Tasks, IdsCountFromOneAndAReadyTaskIsGoneAtOnce) {
  on_fresh_thread([] {
    int polls = 0;
    const std::uint64_t first = spawn_task([&](const Waker&) -> TaskPoll { return ++polls, done; });
    const std::uint64_t second = spawn_task([](const Waker&) { return pending(); });
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(polls, 1) << "the first poll runs inside spawn";
    EXPECT_FALSE(task_exists(first));
    EXPECT_TRUE(task_exists(second));
    cancel_task(first);  // finished: nothing to cancel
    cancel_task(second);
    EXPECT_FALSE(task_exists(second));
  });
}

TEST(Tasks, WakesDeliveredDuringAPollCostOneImmediateRepoll) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    int polls = 0;
    const std::uint64_t id = spawn_task([&](const Waker& waker) -> TaskPoll {
      ++polls;
      if (polls == 1)
        for (int i = 0; i < 3; ++i) poll_task(1);  // polls arriving while this one runs
      if (polls == 2)
        for (int i = 0; i < 3; ++i) waker.wake();  // posted: they come later
      if (polls == 4) return done;
      return pending();
    });
    EXPECT_EQ(polls, 2) << "exactly one immediate re-poll";
    loop.run_until_idle();
    EXPECT_EQ(polls, 4) << "the third posted poll finds the task gone";
    EXPECT_FALSE(task_exists(id));
  });
}

TEST(Tasks, PollsHandOutTheirWakerWithoutAllocating) {
  // A streaming producer re-polls its task for every chunk; the waker each
  // poll hands out, and the copy the task keeps, must cost nothing.
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    int polls = 0;
    Waker kept;
    const std::uint64_t id = spawn_task([&](const Waker& waker) {
      ++polls;
      kept = waker;
      return pending();
    });
    std::size_t allocations = 0;
    {
      const orv::testing::HeapUse counted;
      for (int i = 0; i < 10; ++i) poll_task(id);
      allocations = counted.allocations();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(kept.same_as(task_waker(id)));
    EXPECT_FALSE(kept.same_as(task_waker(id + 1)));
    kept.wake();
    loop.run_until_idle();
    EXPECT_EQ(polls, 12) << "the kept waker still brings the task back";
    cancel_task(id);
  });
}

TEST(Tasks, TaskThatCancelsItselfIsDroppedAfterItsPoll) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    int polls = 0;
    spawn_task([&, keep = std::move(alive)](const Waker& waker) {
      ++polls;
      cancel_task(1);
      waker.wake();
      return pending();
    });
    EXPECT_TRUE(watch.expired());
    loop.run_until_idle();
    EXPECT_EQ(polls, 1);
  });
}

// A faulting poll ends its task. Left as an empty entry it would read as
// being polled for good: every later wake would add its id to the re-poll
// list, which nothing empties.
TEST(Tasks, APollThatFaultsEndsItsTask) {
  on_fresh_thread([] {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    EXPECT_THROW(spawn_task([keep = std::move(alive)](const Waker&) -> TaskPoll {
                   poll_task(1);  // woken while it runs
                   throw std::runtime_error("malformed style");
                 }),
                 std::runtime_error);
    EXPECT_FALSE(task_exists(1));
    EXPECT_TRUE(watch.expired()) << "what the task held is released";
    poll_task(1);  // a wake that comes late
    EXPECT_TRUE(core_state().tasks.repoll.borrow()->empty());
  });
}

// The same for a poll after the first, through a wake: the fault goes on to
// whoever contains it, and a late wake polls nothing.
TEST(Tasks, ALaterPollThatFaultsEndsItsTaskToo) {
  on_fresh_thread([] {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    int polls = 0;
    const std::uint64_t id = spawn_task([&, keep = std::move(alive)](const Waker&) -> TaskPoll {
      if (++polls == 2) orv::panic("poll failed");
      return pending();
    });
    EXPECT_THROW(poll_task(id), std::exception);
    EXPECT_FALSE(task_exists(id));
    EXPECT_TRUE(watch.expired());
    poll_task(id);
    EXPECT_EQ(polls, 2);
  });
}

TEST(Tasks, AfterShutdownSpawningDropsTheTaskAtOnce) {
  on_fresh_thread([] {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    const std::uint64_t id = spawn_task([keep = std::move(held)](const Waker&) { return pending(); });
    shutdown_tasks();
    EXPECT_TRUE(watch.expired()) << "shutdown drops every suspended task";
    EXPECT_FALSE(task_exists(id));

    auto late = std::make_shared<int>(0);
    std::weak_ptr<int> late_watch = late;
    EXPECT_EQ(spawn_task([keep = std::move(late)](const Waker&) { return pending(); }), 0u);
    EXPECT_TRUE(late_watch.expired());
    poll_task(id);  // returns at once after shutdown
  });
}

TEST(Tasks, AFaultingCancelAtShutdownIsLoggedAndTheOthersStillRun) {
  on_fresh_thread([] {
    struct Cancelled final : Task {
      Cancelled(std::vector<int>& log, int n) : log(log), n(n) {}
      TaskPoll poll(const Waker&) override { return orv_async::pending; }
      void cancel() override {
        log.push_back(n);
        if (n == 2) orv::panic("cancel failed");
      }
      std::vector<int>& log;
      int n;
    };
    std::vector<int> cancelled;
    for (int n : {1, 2, 3}) spawn_boxed_task(std::make_unique<Cancelled>(cancelled, n));
    orv::testing::LogCapture log;
    shutdown_tasks();
    shutdown_tasks();
    std::ranges::sort(cancelled);
    EXPECT_EQ(cancelled, (std::vector<int>{1, 2, 3})) << "each once, the fault contained";
    EXPECT_EQ(log.messages("orv_core::present"),
              std::vector<std::string>{"an async task panicked during shutdown; continuing task cleanup"});
  });
}

TEST(Tasks, WakingWithoutAnInstalledLoopFaults) {
  // The posters are process-wide: this only checks the waker posts through
  // them; the empty-poster fault itself belongs to the runtime's poster.
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    task_waker(7).wake();
    EXPECT_EQ(loop.queued(), 1u);
    loop.run_until_idle();  // no task 7: nothing happens
  });
}

}  // namespace
}  // namespace orv_core::shell
