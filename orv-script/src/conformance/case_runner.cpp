/*
 * Runs one conformance case as a future that is polled to its outcome. DeclaredCase sits on the
 * outside: it sleeps out a pause by itself and hands other cases to a CaseRun, which turns the
 * case into a step and repeats it until it passes, fails for good or spends its budget. After a
 * passing text, number or checked case, a second CaseRun checks the native side. Shots and unread
 * notes go into the shared HostRecords on success, and TimeLimit turns an exception or an expired
 * limit into a failed outcome.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "orv/json/array.hpp"
#include "orv/process/base64.hpp"
#include "orv/script/conformance/test_host.hpp"
#include "orv/script/step_executor.hpp"
#include "orv/script/step_runner.hpp"
#include "lib/number_text.hpp"

namespace orv_script::conformance {
namespace {

using Clock = std::chrono::steady_clock;
using orv_script_protocol::Response;

std::uint64_t elapsed_ms(Clock::time_point start) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The element a case names, for its unread notes.
std::string case_id(const ConformanceCase& c) {
  return std::visit(
      [](const auto& kind) -> std::string {
        // Kinds without an id, and those whose id is optional, fail this test and give an empty
        // name, because an optional string does not convert to a string.
        if constexpr (requires { { kind.id } -> std::convertible_to<std::string>; }) return kind.id;
        else return {};
      },
      c);
}

// A focus the toolkit never reported ends as "focused" unread, which the
// test's record must show rather than a plain pass.
bool reports_unread(const ConformanceCase& c) {
  return std::holds_alternative<ck::AssertNative>(c) || std::holds_alternative<ck::AssertFrame>(c) ||
         std::holds_alternative<ck::AssertDisplayed>(c) || std::holds_alternative<ck::SamplePixel>(c) ||
         std::holds_alternative<ck::Focus>(c);
}

// Called with a passing response only, so attempts that are retried leave nothing behind in the
// records.
void keep_by_products(const ConformanceCase& c, const Response& response, HostRecords& records) {
  if (const auto* shot = std::get_if<ck::Screenshot>(&c)) {
    if (!response.png_base64) return;
    auto png = orv_process::base64_decode(*response.png_base64);
    // A shot that does not decode is still recorded under its name, with no bytes.
    records.shots.borrow_mut()->push_back({shot->name, png.value_or(std::vector<std::uint8_t>{})});
    return;
  }
  if (!reports_unread(c) || !response.data) return;
  const orv_json::Value* unread = response.data->find("unread");
  const orv_json::Array* items = unread ? unread->as_array() : nullptr;
  if (!items) return;
  const std::string id = case_id(c);
  auto notes = records.unread.borrow_mut();
  // Each note is the id and the item: id "title" with item "opacity" gives "title opacity". Items
  // that are not strings are passed over.
  for (const orv_json::Value& item : *items)
    if (const auto* text = item.as_string()) notes->push_back(fmt::format("{} {}", id, std::string_view(*text)));
}

class CaseRun final : public TestFuture {
 public:
  CaseRun(ConformanceCase c, SharedRecords records) : case_(std::move(c)), records_(std::move(records)) {}

  orv_async::Poll<TestOutcome> poll(const orv_async::Waker& waker) override {
    // The step is built on the first poll, so a case the reader rejects fails there and the budget
    // starts then, not at construction. Every retry reuses the same sequence number.
    if (!step_) {
      auto step = declarations_to_steps(case_);
      if (!step) return TestOutcome(std::unexpected(step.error()));
      step_ = std::move(*step);
      start_ = Clock::now();
      sequence_ = next_step_sequence();
    }
    while (true) {
      // A new pause is polled on the next turn of the loop, before returning, so the waker reaches
      // it. Returning pending without that poll could leave the task asleep.
      if (pause_) {
        if (pause_->poll(waker).is_pending()) return orv_async::pending;
        pause_.reset();
      }
      const Response response = run_step_on_ui_thread(*step_, sequence_);
      if (response.ok) {
        keep_by_products(case_, response, *records_);
        return TestOutcome{};
      }
      const std::uint64_t elapsed = elapsed_ms(start_);
      // The budget is charged with the larger of clock time and requested sleep: three pauses of
      // 100 ms count as at least 300 ms, whatever the clock says. It is checked before the next
      // pause is added.
      const bool in_budget = elapsed <= std::numeric_limits<std::uint32_t>::max() &&
                             std::max<std::uint64_t>(elapsed, slept_) < kCaseBudgetMs;
      if (!response.retryable || !in_budget)
        return TestOutcome(std::unexpected(
            fmt::format("{}: {}", case_summary(case_), response.error.value_or("failed"))));
      const std::uint32_t pause = response.retry_soon ? 16 : 100;
      slept_ += pause;
      pause_.emplace(pause);
    }
  }

 private:
  ConformanceCase case_;
  SharedRecords records_;
  std::optional<orv_script_protocol::Step> step_;
  Clock::time_point start_{};
  std::uint32_t sequence_ = 0;
  std::uint32_t slept_ = 0;
  std::optional<orv_core::present::Sleep> pause_;
};

// The native check that follows a passing text, number or checked case.
std::optional<ConformanceCase> native_follow_up(const ConformanceCase& c) {
  // AssertNative itself has no follow-up, nor has a kind not listed here; those cases end with
  // their own result.
  if (const auto* t = std::get_if<ck::AssertText>(&c)) return ck::AssertNative{.id = t->id, .text = t->text};
  if (const auto* n = std::get_if<ck::AssertNumber>(&c)) return ck::AssertNative{.id = n->id, .number = n->value};
  if (const auto* b = std::get_if<ck::AssertChecked>(&c)) return ck::AssertNative{.id = b->id, .checked = b->value};
  return std::nullopt;
}

class DeclaredCase final : public TestFuture {
 public:
  DeclaredCase(ConformanceCase c, SharedRecords records) : case_(std::move(c)), records_(std::move(records)) {}

  orv_async::Poll<TestOutcome> poll(const orv_async::Waker& waker) override {
    if (const auto* pause = std::get_if<ck::Pause>(&case_)) {
      // The pause is timed here and never becomes a step on this path.
      if (!timer_) timer_.emplace(timer_ms(pause->secs));
      if (timer_->poll(waker).is_pending()) return orv_async::pending;
      return TestOutcome{};
    }
    // The case is copied, not moved, because native_follow_up reads it again after the first run.
    if (!running_) running_ = ConformanceRunner::run_case(case_, records_);
    while (true) {
      auto result = running_->poll(waker);
      if (result.is_pending()) return orv_async::pending;
      // A failed first run ends the case without the native check, and the follow-up's result is
      // final either way.
      if (!result.value() || following_up_) return std::move(result.value());
      std::optional<ConformanceCase> follow_up = native_follow_up(case_);
      if (!follow_up) return TestOutcome{};
      following_up_ = true;
      running_ = ConformanceRunner::run_case(std::move(*follow_up), records_);
    }
  }

 private:
  ConformanceCase case_;
  SharedRecords records_;
  std::optional<orv_core::present::Sleep> timer_;
  BoxedTestFuture running_;
  bool following_up_ = false;
};

}  // namespace

std::uint32_t timer_ms(double secs) {
  // 1.5 s gives 1500 ms, and a fraction of a millisecond is cut off. The clamp comes before the
  // cast because converting an out-of-range double to an integer is undefined.
  const double ms = secs * 1000.0;
  if (!(ms > 0)) return 0;  // negative and NaN
  return static_cast<std::uint32_t>(std::min(ms, double{std::numeric_limits<std::uint32_t>::max()}));
}

BoxedTestFuture ConformanceRunner::run_case(ConformanceCase c, SharedRecords records) {
  return std::make_unique<CaseRun>(std::move(c), std::move(records));
}

BoxedTestFuture run_declared_case(ConformanceCase c, SharedRecords records) {
  return std::make_unique<DeclaredCase>(std::move(c), std::move(records));
}

// Without a limit no timer is made, and the task may run for as long as it needs.
TimeLimit::TimeLimit(BoxedTestFuture task, std::optional<double> limit_secs) : task_(std::move(task)) {
  if (limit_secs) {
    limit_secs_ = *limit_secs;
    timer_.emplace(timer_ms(*limit_secs));
  }
}

orv_async::Poll<TestOutcome> TimeLimit::poll(const orv_async::Waker& waker) {
  try {
    // The task is polled before the timer, so a result that is ready in the same poll wins over an
    // expired limit. After a panic or a timeout task_ is null, so a finished TimeLimit must not be
    // polled again.
    auto result = task_->poll(waker);
    if (result.is_ready()) return std::move(result.value());
  } catch (...) {
    const std::string message = orv_core::conformance::panic_message(std::current_exception());
    task_.reset();
    return TestOutcome(std::unexpected("panicked: " + message));
  }
  if (timer_ && timer_->poll(waker).is_ready()) {
    task_.reset();  // cancels the case it was awaiting
    return TestOutcome(std::unexpected(fmt::format("timed out after {} s", plain_number(limit_secs_))));
  }
  return orv_async::pending;
}

}  // namespace orv_script::conformance
