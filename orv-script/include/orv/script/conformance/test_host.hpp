#pragma once
// How a conformance test drives the interface: its TestHost runs one
// declared case at a time as a task on the UI thread, each case one step
// through the step executor with retries, and collects the screenshots it
// took and the native properties the backend could not read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/conformance/conformance.hpp"
#include "orv/core/present/sleep.hpp"
#include "orv/script/conformance/cases.hpp"

namespace orv_script::conformance {

using orv_core::conformance::BoxedTestFuture;
using orv_core::conformance::TestFuture;
using orv_core::conformance::TestOutcome;

struct RecordedShot {
  std::string name;
  std::vector<std::uint8_t> png;
};
// What the cases of one test leave behind, read when the test ends.
struct HostRecords {
  orv::BorrowCell<std::vector<RecordedShot>> shots;
  orv::BorrowCell<std::vector<std::string>> unread;  // "<id> <property>"
};
using SharedRecords = std::shared_ptr<HostRecords>;

// Retries of one case end once this much time has passed (the larger of
// the wall clock and the summed pauses).
inline constexpr std::uint32_t kCaseBudgetMs = 5000;

class ConformanceRunner {
 public:
  // The case as one step, attempted until it passes, fails for good or
  // runs out of budget; failures read "<summary>: <message>".
  static BoxedTestFuture run_case(ConformanceCase c, SharedRecords records);
};

// A pause waits itself; other cases run through run_case, and a text, number
// or checked expectation that passed is checked again on the native control.
BoxedTestFuture run_declared_case(ConformanceCase c, SharedRecords records);

// A test's task under an optional limit in seconds: "timed out after N s"
// once the timer (started after the task's first pending poll) ends first,
// "panicked: …" when polling the task throws.
class TimeLimit final : public TestFuture {
 public:
  TimeLimit(BoxedTestFuture task, std::optional<double> limit_secs);
  orv_async::Poll<TestOutcome> poll(const orv_async::Waker& waker) override;
  bool has_timer() const { return timer_.has_value(); }

 private:
  BoxedTestFuture task_;
  double limit_secs_ = 0;
  std::optional<orv_core::present::Sleep> timer_;
};

// Seconds as a timer's milliseconds: clamped to 0..2^32-1, truncated, and 0
// for NaN.
std::uint32_t timer_ms(double secs);

}  // namespace orv_script::conformance

namespace orv_core::conformance {

// The handle a test body drives: each call hands one declared case over and
// returns its task, not yet started. Copies share the records.
class TestHost {
 public:
  TestHost() : records_(std::make_shared<orv_script::conformance::HostRecords>()) {}
  BoxedTestFuture operator()(orv_script::conformance::ConformanceCase c) const {
    return orv_script::conformance::run_declared_case(std::move(c), records_);
  }
  BoxedTestFuture wait_idle() const { return (*this)(orv_script::conformance::ck::WaitIdle{}); }
  BoxedTestFuture request_shot(std::string name) const {
    return (*this)(orv_script::conformance::ck::Screenshot{std::move(name)});
  }
  const orv_script::conformance::SharedRecords& records() const { return records_; }

 private:
  orv_script::conformance::SharedRecords records_;
};

}  // namespace orv_core::conformance

namespace orv_script::conformance {
using orv_core::conformance::TestHost;
}
