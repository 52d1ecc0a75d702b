/*
 * Runs the selected tests one after another inside a single polled task and gathers their records
 * and shots in the shared run. RunTask collects the tests on its first poll; start_test then
 * either settles a test at once or wraps a TestOperation in a TimeLimit, and advance polls that
 * until there is a verdict. The operation and the task use the same host, so what the cases record
 * can be moved into the report afterwards. Every test ends in append, which also moves on to the
 * next one.
 */
#include "orv/script/conformance/run.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "orv/base/log.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/conformance/conformance.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/process/base64.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/script/conformance/listing.hpp"
#include "orv/script/conformance/test_host.hpp"
#include "orv/spec/renderer_fallback.hpp"

namespace orv_script::conformance {
namespace {

namespace core = orv_core::conformance;
using Clock = std::chrono::steady_clock;
using orv_core::conformance::TestCase;
using orv_script_protocol::ScreenshotPolicy;
using orv_script_protocol::TestRecord;
using orv_script_protocol::TestShot;

constexpr std::string_view kNoTestHost =
    "the app shows no test host: root its test build in `orv::test_host(..)` (docs/testing.md)";

TestOutcome failed(std::string text) { return TestOutcome(std::unexpected(std::move(text))); }

// What a test does once it may run: its page, the idle wait and the page's
// shots for a gui test, then the body.
class TestOperation final : public TestFuture {
 public:
  TestOperation(TestCase test, TestHost host) : test_(std::move(test)), host_(std::move(host)) {}

  orv_async::Poll<TestOutcome> poll(const orv_async::Waker& waker) override {
    while (true) {
      // waiting_ is the future of the current stage. It is finished and cleared before the switch
      // decides what comes next.
      if (waiting_) {
        auto result = waiting_->poll(waker);
        if (result.is_pending()) return orv_async::pending;
        waiting_.reset();
        // A failed wait ends the test in any stage, so a failed idle wait or page shot keeps the
        // body from running. A success ends it only when it came from the body.
        if (!result.value() || stage_ == Stage::Body) return std::move(result.value());
      }
      switch (stage_) {
        case Stage::Start:
          // A headless test has no page, so it goes straight to its body, without the idle wait or
          // page shots.
          if (test_.headless) {
            stage_ = Stage::Body;
            waiting_ = core::test_body(test_, host_);
            break;
          }
          if (!core::begin_test(test_)) return failed(std::string(kNoTestHost));
          orv_reactive::Runtime::current().drain();
          stage_ = Stage::Idle;
          waiting_ = host_.wait_idle();
          break;
        case Stage::Idle:
          // A panic raised while the page was built or settling fails the test here, before any
          // shot or the body.
          if (auto panic = core::take_pending_message()) return failed("the page panicked: " + *panic);
          stage_ = Stage::Shots;
          [[fallthrough]];
        case Stage::Shots:
          // Each shot is waited for before the next is requested. With two shots the stage is
          // entered three times: next_shot_ goes from 0 to 1 to 2, and the third entry starts the
          // body.
          if (next_shot_ < test_.shots.size()) {
            waiting_ = host_.request_shot(test_.shots[next_shot_++]);
            break;
          }
          stage_ = Stage::Body;
          waiting_ = core::test_body(test_, host_);
          break;
        case Stage::Body:
          return TestOutcome{};  // not reached: the body's result returns above
      }
    }
  }

 private:
  enum class Stage { Start, Idle, Shots, Body };
  TestCase test_;
  TestHost host_;
  Stage stage_ = Stage::Start;
  std::size_t next_shot_ = 0;
  // Declared after test_ and host_, so it is destroyed before them. Keep that order, as the
  // futures are made from both.
  BoxedTestFuture waiting_;
};

std::optional<double> test_limit(const TestCase& test, std::optional<double> case_timeout_secs) {
  // A run-wide limit of zero or less switches limits off, even for a test with its own. Otherwise
  // the test's own limit wins over the run-wide one: 5 s in the test and 30 s for the run gives 5
  // s, and with neither the default applies.
  if (case_timeout_secs && *case_timeout_secs <= 0) return std::nullopt;
  if (test.timeout_secs) return test.timeout_secs;
  if (case_timeout_secs) return case_timeout_secs;
  return kDefaultTestLimitSecs;
}

// The kind of a `proves` item "kind:<kind>" that only a placeholder drew.
std::optional<std::string> placeholder_kind(const TestCase& test) {
  const std::vector<std::string> missing = orv_spec::missing_renderer_kinds();
  for (const std::string& item : test.proves) {
    if (!item.starts_with("kind:")) continue;
    // Five is the length of "kind:", so "kind:slider" gives "slider".
    const std::string_view kind = std::string_view(item).substr(5);
    if (std::ranges::find(missing, kind) != missing.end()) return std::string(kind);
  }
  return std::nullopt;
}

std::optional<std::string> unsupported_requirement(const TestCase& test) {
  // Declared capabilities are checked before the test's own probes, which run only if all of those
  // pass. A probe may throw, and start_test catches it.
  for (orv_core::Cap cap : test.required_caps)
    if (orv_core::shell::backend_capability(cap) == orv_core::Support::Unsupported)
      return fmt::format("Cap::{} is Unsupported on this toolkit",
                         orv_script_protocol::cap_display_name(static_cast<std::uint8_t>(cap)).value_or("?"));
  if (auto probe = core::first_unsupported_need(test)) return *probe + " is Unsupported on this toolkit";
  return std::nullopt;
}

std::uint64_t whole_ms_since(Clock::time_point start) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class RunTask final : public orv_core::shell::Task {
 public:
  RunTask(std::vector<std::string> filter, ScreenshotPolicy policy, std::optional<double> case_timeout_secs,
          SharedRun run)
      : filter_(std::move(filter)), policy_(policy), case_timeout_secs_(case_timeout_secs), run_(std::move(run)) {}

  orv_core::shell::TaskPoll poll(const orv_async::Waker& waker) override {
    if (!collected_) collect();
    while (true) {
      // A finished test leads straight to the next one in the same poll, and the task yields only
      // when something is pending. A test that start_test settles leaves current_ empty, so the
      // loop simply goes on; an empty selection finishes on the first poll.
      if (current_ && !advance(waker)) return orv_async::pending;
      if (index_ == selected_.size()) {
        finish_run();
        return orv_core::shell::done;
      }
      start_test();
    }
  }

 private:
  // The state of the one test in progress. limit is set until the test has its result, then
  // failure_shot may take over; advance reads from these two which phase it is in.
  struct Running {
    TestRecord record;
    TestHost host;
    Clock::time_point start;
    std::unique_ptr<TimeLimit> limit;
    BoxedTestFuture failure_shot;
    bool failed = false;
  };

  void collect() {
    collected_ = true;
    for (TestCase& test : core::conformance_test_names())
      if (test_name_matches(filter_, test.name)) selected_.push_back(std::move(test));
  }

  bool duplicated(const TestCase& test) const {
    // Tests of one name pass or miss the filter together, so each copy is found here and each gets
    // its own failed record.
    return std::ranges::count(selected_, test.name, &TestCase::name) > 1;
  }

  // Steps up to the run of the body; a test that cannot run is finished here.
  void start_test() {
    // selected_ does not change after collect, so this reference stays valid even when append
    // moves index_ on.
    const TestCase& test = selected_[index_];
    TestRecord record = initial_test_record(test);
    if (duplicated(test)) {
      record.verdict = "fail";
      record.message = fmt::format("two #[orv::test] functions are named {}; rename one", test.name);
      return append(std::move(record), {});
    }
    // Set before the requirements are checked, so a gui test that is then skipped still makes
    // finish_run end the page.
    if (!test.headless) gui_ = true;
    ORV_LOG(orv::log::info, "orv_script::conformance", "conformance: {} ({}/{})", test.name, index_ + 1,
            selected_.size());
    // The clock starts before the probes, so their time counts towards the test's ms.
    const Clock::time_point start = Clock::now();
    std::optional<std::string> reason;
    try {
      reason = unsupported_requirement(test);
    } catch (...) {
      // A probe is the test's own code: its fault fails the test, and the
      // run (which alone ends capture and reports) goes on.
      record.verdict = "fail";
      record.message = "panicked: " + core::panic_message(std::current_exception());
      record.ms = whole_ms_since(start);
      return append(std::move(record), {});
    }
    if (reason) {
      record.verdict = "skip";
      record.reason = std::move(reason);
      return append(std::move(record), {});
    }
    Running running{std::move(record), TestHost{}, start, nullptr, nullptr};
    // The operation gets its own copy of the host, because running is moved into current_ below
    // while the operation lives on.
    running.limit = std::make_unique<TimeLimit>(std::make_unique<TestOperation>(test, running.host),
                                                test_limit(test, case_timeout_secs_));
    current_ = std::move(running);
  }

  // Polls the running test on; true once it is finished and appended.
  bool advance(const orv_async::Waker& waker) {
    Running& running = *current_;
    if (running.limit) {
      auto result = running.limit->poll(waker);
      if (result.is_pending()) return false;
      running.limit.reset();
      const TestCase& test = selected_[index_];
      // Looked up after the test has run, and it overrides the result: a pass or a failure both
      // become a skip. This path takes no failure shot and drops the shots and notes gathered so
      // far.
      if (auto kind = placeholder_kind(test)) {
        running.record.verdict = "skip";
        running.record.reason = fmt::format("no {} renderer on this toolkit", *kind);
        running.record.ms = whole_ms_since(running.start);
        return finish(std::move(running.record), {});
      }
      if (!result.value()) {
        running.failed = true;
        running.record.verdict = "fail";
        running.record.message = result.value().error();
        // The shot lands in the host's records under the name "failed" and is collected below with
        // the others.
        if (policy_ != ScreenshotPolicy::Never) running.failure_shot = running.host.request_shot("failed");
      }
    }
    if (running.failure_shot) {
      try {
        if (running.failure_shot->poll(waker).is_pending()) return false;
      } catch (...) {  // the failure shot is a courtesy; the verdict stands
      }
      running.failure_shot.reset();
    }
    running.record.ms = whole_ms_since(running.start);
    // The records are emptied by exchange while current_ still holds the host, since finish
    // destroys it.
    HostRecords& records = *running.host.records();
    std::vector<std::string> unread = std::exchange(*records.unread.borrow_mut(), {});
    // Only neighbouring repeats are merged: "a x", "a x", "b y", "a x" becomes "a x", "b y", "a
    // x".
    unread.erase(std::ranges::unique(unread).begin(), unread.end());
    running.record.native_unread = std::move(unread);
    std::vector<TestShot> shots;
    std::vector<RecordedShot> recorded = std::exchange(*records.shots.borrow_mut(), {});
    // Under OnFailure a failed test keeps all its shots, also those taken before the failure,
    // while the shots of a passing test are dropped.
    if (policy_ == ScreenshotPolicy::Always || (policy_ == ScreenshotPolicy::OnFailure && running.failed)) {
      for (RecordedShot& shot : recorded) {
        // The name is copied into the record before the next line moves it away; the order
        // matters.
        running.record.shots.push_back(shot.name);
        shots.push_back({running.record.name, std::move(shot.name), orv_process::base64_encode(shot.png)});
      }
    }
    return finish(std::move(running.record), std::move(shots));
  }

  bool finish(TestRecord record, std::vector<TestShot> shots) {
    // Destroys the host and any futures left before the record is stored. The record and shots
    // come in by value because references into current_ are dead from here on.
    current_.reset();
    append(std::move(record), std::move(shots));
    return true;
  }

  void append(TestRecord record, std::vector<TestShot> shots) {
    // A failure text may carry bytes the application read (a fault about a
    // file, a text a body compared); one that is not UTF-8 would make the
    // whole report unwritable, and the driver would lose every record.
    if (record.message) orv::utf8::make_valid(*record.message);
    auto run = run_->borrow_mut();
    std::ranges::move(shots, std::back_inserter(run->shots));
    run->tests.push_back(std::move(record));
    // The only place where index_ moves, so each test must be appended exactly once: a second call
    // would skip a test, and none would start the same one again.
    ++index_;
  }

  void finish_run() {
    if (gui_) core::end_test();
    core::set_conformance_mode(false);
    // Set last, after the page and conformance mode have been ended, so whoever sees done finds
    // the records complete.
    run_->borrow_mut()->done = true;
  }

  std::vector<std::string> filter_;
  ScreenshotPolicy policy_;
  std::optional<double> case_timeout_secs_;
  SharedRun run_;
  bool collected_ = false;
  std::vector<TestCase> selected_;
  // The test in progress, or the next to start when current_ is empty.
  std::size_t index_ = 0;
  bool gui_ = false;
  std::optional<Running> current_;
};

}  // namespace

CapabilityMap capability_map() {
  CapabilityMap caps;
  const std::span<const std::string_view> names = orv_script_protocol::cap_display_names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The position in the name list is used as the capability's value, so the list must keep the
    // numbering of Cap.
    const orv_core::Support support = orv_core::shell::backend_capability(static_cast<orv_core::Cap>(i));
    // Any level other than Supported or Noted is written as "-".
    const char* letter = support == orv_core::Support::Supported ? "N"
                         : support == orv_core::Support::Noted   ? "E"
                                                                 : "-";
    caps.insert_or_assign(std::string(names[i]), letter);
  }
  return caps;
}

orv_core::shell::BoxedTask run_conformance_tests(std::vector<std::string> filter, ScreenshotPolicy shots,
                                                 std::optional<double> case_timeout_secs, SharedRun run) {
  // Only builds the task; no test is collected or started until the first poll.
  return std::make_unique<RunTask>(std::move(filter), shots, case_timeout_secs, std::move(run));
}

}  // namespace orv_script::conformance
