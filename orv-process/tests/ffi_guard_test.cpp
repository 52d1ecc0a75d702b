/*
 * Throws framework panics, standard exceptions and bare values inside `ffi_guard`, then checks
 * what the caller gets back and what reaches the log. A `LogCapture` on the stack collects the log
 * lines, so it has to exist before the guarded call runs. The hook test shares its counters and
 * capture pointer with its hooks through file-level variables.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "orv/base/panic.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/testing/log_capture.hpp"

namespace orv_process {
namespace {

struct FaultCase {
  const char* name;
  std::function<void()> fault;
  // The whole line including the prefix; a thrown value without text, such as 42, is logged as
  // `<non-string panic>`.
  std::string logged;
};

TEST(FfiGuard, ContainsEveryFaultAndLogsItsMessage) {
  const FaultCase cases[] = {
      {"framework fault", [] { orv::panic("node 7 is gone"); },
       "panic contained at an FFI boundary: node 7 is gone"},
      {"std exception", [] { throw std::runtime_error("bad state"); },
       "panic contained at an FFI boundary: bad state"},
      {"static text", [] { throw "literal"; }, "panic contained at an FFI boundary: literal"},
      {"owned string", [] { throw std::string("owned"); },
       "panic contained at an FFI boundary: owned"},
      {"number", [] { throw 42; }, "panic contained at an FFI boundary: <non-string panic>"},
  };
  for (const FaultCase& c : cases) {
    // A new capture for each case, so the size check below counts this fault's lines alone.
    orv::testing::LogCapture capture;
    // The body would return true if the fault did not throw, so false can only be the fallback.
    EXPECT_FALSE(ffi_guard(false, [&] {
      c.fault();
      return true;
    })) << c.name;
    ASSERT_EQ(capture.lines().size(), 1u) << c.name;
    EXPECT_EQ(capture.lines()[0].level, orv::log::error);
    EXPECT_EQ(capture.lines()[0].target, "orv_process::ffi_guard");
    EXPECT_EQ(capture.lines()[0].message, c.logged) << c.name;
  }
}

TEST(FfiGuard, ACompletedBodyReturnsItsOwnResultAndLogsNothing) {
  orv::testing::LogCapture capture;
  EXPECT_TRUE(ffi_guard(false, [] { return true; }));
  EXPECT_EQ(ffi_guard(-1, [] { return 7; }), 7);
  int calls = 0;
  ffi_guard([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(capture.lines().empty());
}

// A logger that itself fails while the fault is reported.
class FailingLogger : public orv::log::Logger {
 public:
  bool enabled(orv::log::Level, std::string_view) const override { return true; }
  void write(const orv::log::Record&) override { throw std::runtime_error("the log is full"); }
};

TEST(FfiGuard, ALoggerThatFailsDoesNotCarryTheFaultAcross) {
  auto previous = orv::log::set_logger(std::make_shared<FailingLogger>());
  // The explicit `bool` is needed: a lambda that only throws deduces `void`, which does not fit
  // the `false` fallback.
  const bool accepted = ffi_guard(false, []() -> bool { throw std::runtime_error("drop failed"); });
  int calls = 0;
  ffi_guard([&] {
    ++calls;
    orv::panic("leave failed");
  });
  // Put back before the checks, so the failing logger is gone by the time results are reported.
  orv::log::set_logger(previous);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(calls, 1);
}

int first_hook_calls = 0;
int second_hook_calls = 0;
std::vector<std::string> log_seen_by_hook;
// The hook lambda captures nothing, so it reaches the test's local capture through this pointer.
orv::testing::LogCapture* active_capture = nullptr;

// The first hook stays for the life of the process, so the check runs in a
// process of its own.
TEST(FfiGuard, TheFirstAfterPanicHookRunsAfterTheLogLine) {
  orv::testing::in_fresh_process([&] {
    orv::testing::LogCapture capture;
    active_capture = &capture;
    ffi_guard([] { throw 1; });  // before any hook: logged, nothing else
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(first_hook_calls, 0);

    set_after_panic_hook([] {
      ++first_hook_calls;
      log_seen_by_hook = active_capture->messages();
    });
    set_after_panic_hook([] { ++second_hook_calls; });
    // Drops the line logged for `throw 1`, so the hook sees the second fault's line alone.
    capture.clear();
    ffi_guard([] { orv::panic("in an effect"); });
    EXPECT_EQ(first_hook_calls, 1);
    EXPECT_EQ(second_hook_calls, 0);
    // The hook copied the log while it ran, so finding the line in that copy proves it was written
    // first.
    EXPECT_EQ(log_seen_by_hook,
              std::vector<std::string>{"panic contained at an FFI boundary: in an effect"});
    // The capture dies at the end of this block, and the pointer must not outlive it.
    active_capture = nullptr;
  });
}

}  // namespace
}  // namespace orv_process
