// The thread's runtime is dropped at thread exit, and reaching for it after
// that is a fault rather than a use of freed memory.

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
}  // namespace orv_reactive
