// The thread's runtime is dropped at thread exit, and reaching for it after
// that is a fault rather than a use of freed memory.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "orv/base/panic.hpp"
#include "orv/reactive/reactive.hpp"

namespace orv_reactive {
namespace {

std::atomic<int> g_released{0};
std::atomic<bool> g_cleanup_ran{false};
std::string g_late_fault;

struct Released {
  ~Released() { ++g_released; }
};

// Built before the thread's runtime, so destroyed after it.
struct LateUser {
  ~LateUser() {
    try {
      Runtime::current();
    } catch (const orv::Panic& fault) {
      g_late_fault = fault.what();
    }
  }
};

TEST(Teardown, ThreadExitDropsEverythingUncalledAndLaterAccessFaults) {
  g_released = 0;
  g_cleanup_ran = false;
  g_late_fault.clear();
  std::thread([] {
    thread_local LateUser late_user;
    (void)&late_user;
    auto shared = std::make_shared<Released>();
    Scope::root().on_cleanup([shared] { g_cleanup_ran = true; });
    auto signal = Signal<std::shared_ptr<Released>>::create(shared);
    Effect::create([signal, shared] { signal.get(); });
    run_after_turn([shared] {});  // handed back and dropped: not in a turn
    Runtime::current().begin_batch();  // the thread ends inside the batch
    run_after_turn([shared] { g_cleanup_ran = true; });
  }).join();
  EXPECT_EQ(g_released, 1) << "every holder of the value was dropped";
  EXPECT_FALSE(g_cleanup_ran);
  EXPECT_EQ(g_late_fault,
            "orv-reactive: the thread's reactive runtime was used after the thread tore it down");
}

// A thread's first reactive step may be a read: it creates the runtime,
// and tracking works from there on. After teardown a read faults as every
// other access does.
TEST(Teardown, AReadIsTheFirstAndTheLastAccessOfAThread) {
  struct LateReader {
    ~LateReader() {
      try {
        (void)Signal<int>().try_get();
      } catch (const orv::Panic& fault) {
        g_late_fault = fault.what();
      }
    }
  };
  g_late_fault.clear();
  int runs = 0;
  std::optional<int> first;
  std::thread([&] {
    thread_local LateReader late_reader;
    (void)&late_reader;
    first = Signal<int>().try_get();
    auto signal = Signal<int>::create(0);
    Effect::create([&] { runs += 1 + signal.get(); });
    signal.set(1);
    Runtime::current().drain();
  }).join();
  EXPECT_EQ(first, std::nullopt);
  EXPECT_EQ(runs, 3) << "the effect ran at creation and after the write";
  EXPECT_EQ(g_late_fault,
            "orv-reactive: the thread's reactive runtime was used after the thread tore it down");
}

}  // namespace
}  // namespace orv_reactive
