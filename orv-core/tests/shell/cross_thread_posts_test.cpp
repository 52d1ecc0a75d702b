// The shell's entry points for other threads, used from several at once:
// URLs, files and task wake-ups posted concurrently all reach the UI thread,
// each exactly once and in each poster's order, also while the UI thread
// cancels the tasks being woken.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "orv/async/blocking.hpp"
#include "orv/core/documents/opened_files.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "support/fresh_thread.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::on_fresh_thread;
using namespace std::chrono_literals;

// Must stay below 10: the handlers read the thread number from a single character of the URL or
// path.
constexpr int kThreads = 4;
constexpr int kPosts = 50;

TEST(CrossThreadPosts, UrlsAndFilesFromManyThreadsArriveOnceEachInEachThreadsOrder) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    // Declared after the loop and so destroyed before it, which keeps the loop alive for as long
    // as this object exists.
    auto posting = orv_core::testing::post_to(loop);
    // These maps need no lock: the posting threads only post, while the handlers and the arrival
    // check run on the thread that drives the loop.
    std::map<int, std::vector<int>> urls;   // per posting thread, in arrival order
    std::map<int, std::vector<int>> files;
    const auto number_after = [](std::string_view text, char mark) {
      const std::size_t at = text.rfind(mark);
      return std::stoi(std::string(text.substr(at + 1)));
    };
    urls::add_url_handler([&](std::string_view url) {
      urls[url[1] - '0'].push_back(number_after(url, '/'));
      return true;
    });
    documents::set_opened_files_handler([&](const documents::ArgumentList& batch) {
      // Walks the whole batch, because the test fixes only the order of the paths and not how many
      // arrive together.
      for (const std::string& path : batch) files[path[2] - '0'].push_back(number_after(path, '-'));
    });
    std::vector<std::jthread> posters;
    for (int t = 0; t < kThreads; ++t) {
      posters.emplace_back([t] {
        for (int i = 0; i < kPosts; ++i) {
          urls::post_open_url(fmt::format("t{}://u/{}", t, i));
          documents::post_opened_files({fmt::format("/f{}/file-{}", t, i)});
        }
      });
    }
    // Waits for 2 * 4 * 50 = 400 arrivals in total. A duplicate could reach that sum while another
    // post is missing, which is why the lists are compared element by element afterwards.
    const auto arrived = [&] {
      std::size_t count = 0;
      for (const auto& [t, seen] : urls) count += seen.size();
      for (const auto& [t, seen] : files) count += seen.size();
      return count == 2u * kThreads * kPosts;
    };
    EXPECT_TRUE(loop.run_until(arrived, 10s));
    // Clearing the vector joins the threads, so nothing more can be posted. Running the loop until
    // idle then lets any surplus delivery land, where it would make a list longer than in_order.
    posters.clear();
    loop.run_until_idle();
    std::vector<int> in_order(kPosts);
    for (int i = 0; i < kPosts; ++i) in_order[i] = i;
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(urls[t], in_order) << "URLs of thread " << t;
      EXPECT_EQ(files[t], in_order) << "files of thread " << t;
    }
    documents::set_opened_files_handler(nullptr);
  });
}

TEST(CrossThreadPosts, TasksWokenFromPoolThreadsFinishOrStayCancelled) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    constexpr int kTasks = 60;
    std::vector<int> finished(kTasks, 0);
    std::vector<std::uint64_t> ids;
    auto go = std::make_shared<std::atomic<bool>>(false);  // no job ends before the cancels
    for (int n = 0; n < kTasks; ++n) {
      auto handle = std::make_shared<orv_async::BlockingHandle<int>>(orv_async::spawn_blocking([n, go] {
        while (!go->load()) std::this_thread::yield();
        // Spreads the job endings over 0 to 300 microseconds, so that wake-ups come from the pool
        // at varied moments.
        std::this_thread::sleep_for(std::chrono::microseconds(50 * (n % 7)));
        return n;
      }));
      ids.push_back(spawn_task([handle, n, &finished](const orv_async::Waker& waker) -> TaskPoll {
        // The poll gets the task's waker, through which the finished job can bring a pending task
        // back to the UI thread for another poll.
        auto poll = handle->poll(waker);
        if (poll.is_pending()) return orv_async::pending;
        // Counting only a matching value makes a mixed-up result show as 0, and a task that
        // completes twice show as 2.
        if (poll.value() == n) ++finished[n];
        return done;
      }));
    }
    // Every third task is cancelled while its job may be waking it.
    for (int n = 0; n < kTasks; n += 3) cancel_task(ids[n]);
    // The gate opens only after the cancel loop, so the jobs of tasks 0, 3, 6 and so on end, and
    // may still wake them, when those tasks are already cancelled.
    go->store(true);
    // Cancelled tasks must disappear as well as finished ones, so both kinds are covered by one
    // check.
    const auto all_ended = [&] {
      for (int n = 0; n < kTasks; ++n)
        if (task_exists(ids[n])) return false;
      return true;
    };
    EXPECT_TRUE(loop.run_until(all_ended, 10s));
    std::this_thread::sleep_for(20ms);  // late wake-ups of cancelled tasks
    loop.run_until_idle();
    // Of the 60 tasks, the 20 whose number divides by 3 must never count, and the other 40 must
    // count exactly once.
    for (int n = 0; n < kTasks; ++n) EXPECT_EQ(finished[n], n % 3 == 0 ? 0 : 1) << "task " << n;
  });
}

TEST(CrossThreadPosts, DelayedPostsFromManyThreadsRunOnceEachOnTheUiThreadAfterTheirDelay) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    using Clock = std::chrono::steady_clock;
    struct Run {
      int count = 0;
      bool on_ui_thread = false;
      bool early = false;
    };
    // Sized once and never grown, since the posted callbacks keep a reference to the vector and
    // write to their own slot.
    std::vector<Run> runs(kThreads * kPosts);
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<std::jthread> posters;
    for (int t = 0; t < kThreads; ++t) {
      posters.emplace_back([&, t] {
        for (int i = 0; i < kPosts; ++i) {
          // Gives each post a slot of its own: thread 2 with post 3 has index 2 * 50 + 3 = 103 and
          // a delay of 103 % 4 = 3 ms.
          const int index = t * kPosts + i;
          const std::uint32_t delay_ms = index % 4;
          // Taken before the post is made, so a thread held up in between can only lengthen the
          // measured time and never make a punctual run look early.
          const Clock::time_point posted = Clock::now();
          app_post_delayed(delay_ms, [&runs, index, posted, delay_ms, ui] {
            Run& run = runs[index];
            ++run.count;
            run.on_ui_thread = std::this_thread::get_id() == ui;
            run.early = Clock::now() - posted < std::chrono::milliseconds(delay_ms);
          });
        }
      });
    }
    posters.clear();
    const auto all_ran = [&] {
      for (const Run& run : runs)
        if (run.count == 0) return false;
      return true;
    };
    EXPECT_TRUE(loop.run_until(all_ran, 10s));
    // Longer than the largest delay of 3 ms, so a callback wrongly scheduled twice has come due
    // before the last run of the loop and shows in its count.
    std::this_thread::sleep_for(10ms);
    loop.run_until_idle();
    for (std::size_t index = 0; index < runs.size(); ++index) {
      EXPECT_EQ(runs[index].count, 1) << index;
      EXPECT_TRUE(runs[index].on_ui_thread) << index;
      EXPECT_FALSE(runs[index].early) << index;
    }
  });
}

}  // namespace
}  // namespace orv_core::shell
