#include <algorithm>
#include <deque>
#include <functional>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orv/process/deep_link.hpp"
#include "orv/testing/fresh_process.hpp"

namespace orv_process {
namespace {

// The slot is process-wide: every test starts by emptying it.
class DeepLinkSlot : public ::testing::Test {
 protected:
  void SetUp() override { pending_deep_link_take(); }
};

TEST_F(DeepLinkSlot, TakePeekAndReplace) {
  EXPECT_EQ(pending_deep_link_take(), std::nullopt);
  EXPECT_EQ(pending_deep_link_peek(), std::nullopt);

  pending_deep_link_set("trip/3");
  pending_deep_link_set("");  // ignored: the pending link stays
  EXPECT_EQ(pending_deep_link_peek(), "trip/3");
  pending_deep_link_set("city/12");
  EXPECT_EQ(pending_deep_link_peek(), "city/12");
  EXPECT_EQ(pending_deep_link_take(), "city/12");
  EXPECT_EQ(pending_deep_link_take(), std::nullopt);
}

// The slot keeps a copy of exactly the bytes it was given, whatever they
// are; what the text means is for the router to judge.
TEST_F(DeepLinkSlot, KeepsItsOwnCopyOfAnyTextByteForByte) {
  const std::string kLinks[] = {std::string("trip/\0/3", 8), "city/\xFF\xC3", "../../etc/passwd",
                                "trip/%00%2F..", "//trip///3//", "TRIP/3", std::string(1 << 20, 'x')};
  for (const std::string& link : kLinks) {
    std::string buffer = link;
    pending_deep_link_set(buffer);
    std::fill(buffer.begin(), buffer.end(), '#');  // the caller's buffer is reused at once
    EXPECT_EQ(pending_deep_link_peek(), link) << link.size();
    EXPECT_EQ(pending_deep_link_take(), link) << link.size();
  }
}

// Stands in for the UI thread's queue that the navigation hook posts to.
std::deque<std::function<void()>> ui_queue;
std::vector<std::string> routed;
int posting_hook_calls = 0;

void posting_hook() {
  ++posting_hook_calls;
  ui_queue.push_back([] {
    if (auto link = pending_deep_link_take()) routed.push_back(*link);
  });
}

// The first hook stays for the life of the process, so the check runs in a
// process of its own.
TEST_F(DeepLinkSlot, TheFirstHookRunsAfterEachStoreAndRoutesTheLatestLinkOnce) {
  orv::testing::in_fresh_process([&] {
    pending_deep_link_set("before-hook");
    pending_deep_link_install_hook(posting_hook);
    EXPECT_EQ(posting_hook_calls, 0);  // installing does not fire for the pending link
    pending_deep_link_install_hook([] { FAIL() << "a second hook must not replace the first"; });

    pending_deep_link_set("");
    EXPECT_EQ(posting_hook_calls, 0);
    pending_deep_link_set("trip/1");
    pending_deep_link_set("trip/2");
    EXPECT_EQ(posting_hook_calls, 2);
    while (!ui_queue.empty()) {
      auto task = std::move(ui_queue.front());
      ui_queue.pop_front();
      task();
    }
    EXPECT_EQ(routed, std::vector<std::string>{"trip/2"});
  });
}

// Links arrive from several threads at once while the UI thread takes them:
// each stored link is taken at most once, and a thread's links are taken in
// the order it stored them (a newer one may replace an older one untaken).
TEST_F(DeepLinkSlot, LinksStoredFromManyThreadsAreTakenAtMostOnceInEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kLinks = 200;
  std::atomic<int> storing{kThreads};
  std::vector<std::string> taken;
  std::thread taker([&] {
    while (storing > 0)
      if (auto link = pending_deep_link_take()) taken.push_back(*link);
  });
  std::vector<std::thread> storers;
  for (int t = 0; t < kThreads; ++t) {
    storers.emplace_back([&, t] {
      for (int i = 0; i < kLinks; ++i) pending_deep_link_set(std::to_string(t) + "/" + std::to_string(i));
      --storing;
    });
  }
  for (auto& storer : storers) storer.join();
  taker.join();
  if (auto last = pending_deep_link_take()) taken.push_back(*last);
  EXPECT_EQ(std::set<std::string>(taken.begin(), taken.end()).size(), taken.size()) << "none taken twice";
  std::vector<int> last_of(kThreads, -1);
  for (const std::string& link : taken) {
    const int t = link[0] - '0';
    const int i = std::stoi(link.substr(2));
    EXPECT_GT(i, last_of[t]) << link;
    last_of[t] = i;
  }
  EXPECT_EQ(pending_deep_link_peek(), std::nullopt);
}

}  // namespace
}  // namespace orv_process
