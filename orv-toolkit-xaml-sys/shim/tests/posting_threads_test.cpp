// Posts from several threads at once while the UI thread opens the main
// window and later destroys it: every post the shim accepted runs exactly
// once, in each poster's order, and every one it refused never runs.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

constexpr int kThreads = 3;
constexpr int kPosts = 300;  // per phase, over all threads

struct Ran {
  std::mutex mutex;
  std::vector<std::vector<int>> order = std::vector<std::vector<int>>(kThreads);
};

struct PostRecord {
  Ran* ran;
  int thread;
  int index;
};

void note_run(void* data) {
  auto* record = static_cast<PostRecord*>(data);
  std::lock_guard lock(record->ran->mutex);
  record->ran->order[record->thread].push_back(record->index);
}

using PostingThreads = ShimTest;

TEST_F(PostingThreads, PostsRacingTheMainWindowsOpeningAndClosingRunOnceIfAccepted) {
  Ran ran;
  std::vector<std::deque<PostRecord>> records(kThreads);  // stable addresses for the posts
  std::vector<std::vector<int>> accepted(kThreads);
  std::vector<int> refused(kThreads, 0);
  std::atomic<int> posted{0};
  std::atomic<bool> stop{false};
  settle();  // the host exists before the threads use it
  std::vector<std::jthread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        PostRecord& record = records[t].emplace_back(PostRecord{&ran, t, i});
        if (orv_xaml_post(note_run, &record) == 1) {
          accepted[t].push_back(i);
        } else {
          ++refused[t];
        }
        ++posted;
        std::this_thread::yield();
      }
    });
  }
  // Stops the posters before they are joined, however the test ends.
  const std::unique_ptr<std::atomic<bool>, void (*)(std::atomic<bool>*)> stopping(&stop, [](std::atomic<bool>* flag) {
    *flag = true;
  });
  const auto wait_for_more = [&](int more) {
    const int target = posted + more;
    while (posted < target) std::this_thread::yield();
  };
  wait_for_more(kPosts);
  OrvHostWindow* main = open_main();  // publishes the window while posts arrive
  ASSERT_NE(main, nullptr);
  settle();
  wait_for_more(kPosts);
  orv_xaml_destroy_main_window();  // no shell window: later posts are refused
  wait_for_more(kPosts);
  stop = true;
  posters.clear();
  settle(10);
  int refused_in_all = 0;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(ran.order[t], accepted[t]) << "thread " << t;
    refused_in_all += refused[t];
  }
  EXPECT_GT(refused_in_all, 0) << "posts after the window went are refused";
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
