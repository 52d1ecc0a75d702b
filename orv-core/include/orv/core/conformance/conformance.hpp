#pragma once
// The shell's side of the conformance runner: the link-time registry TESTS
// of native tests (functions run against the live user interface), the tests
// registered at run time, how test names are derived and checked for
// repeats, the capture mode in which opened URLs and announcements are
// recorded instead of acted upon, and the bookkeeping of the test being run.

#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/async/waker.hpp"
#include "orv/base/registry.hpp"
#include "orv/core/backend/capability.hpp"
#include "orv/core/shell/task.hpp"

namespace orv_core::conformance {

// What a test asks of the runner: a named request (a shot, or "failed"), or
// the plain request the runner makes right after mounting a case.
struct RunnerRequest {
  std::optional<std::string> name;
  bool operator==(const RunnerRequest&) const = default;
};
using StepCallback = std::function<void(const RunnerRequest&)>;

// A capability's support: 2 means unsupported.
using SupportQuery = std::uint8_t (*)();
inline constexpr std::uint8_t kUnsupported = 2;

// The end of a test or of one of its declared cases: success, or the
// failure text.
using TestOutcome = std::expected<void, std::string>;
class TestFuture {
 public:
  virtual ~TestFuture() = default;
  virtual orv_async::Poll<TestOutcome> poll(const orv_async::Waker& waker) = 0;
};
using BoxedTestFuture = std::unique_ptr<TestFuture>;

// The handle a test body drives the running interface through; the
// automation engine defines it, with the cases it accepts.
class TestHost;

struct TestCase {
  std::string name;
  // Further support questions that are not capabilities, by name.
  std::vector<std::pair<std::string, SupportQuery>> needs;
  std::vector<std::string> shots;
  std::function<BoxedTestFuture(const TestHost&)> body;
  std::optional<double> timeout_secs;  // the test's own time limit
  std::vector<std::string> proves;     // "kind:<node kind>" ties it to a piece kind
  std::vector<Cap> required_caps;  // capabilities the backend must support
  bool headless = false;  // the body alone, without the test page
};

struct TestEntry {
  std::string_view path;  // the test function's full path, "::"-joined
  TestCase (*make)();
};

struct TESTS {
  using Entry = TestEntry;
};

// The last "::" component, trimmed, with "_" replaced by "-".
std::string test_name_from_path(std::string_view path);
// One case per registered test (TESTS, then run-time tests not already
// listed), named from its path and sorted by name.
std::vector<TestCase> conformance_test_names();
// "duplicate conformance test name …" for the first repeated TESTS name.
std::optional<std::string> check_duplicate_test_names();
std::optional<std::string> check_duplicate_test_names(std::span<const TestEntry> entries);
void register_runtime_test(TestEntry entry);

// Capture on: opened URLs and announcements are recorded from now on
// (cleared); off: what was recorded is discarded.
void set_conformance_mode(bool on);
std::vector<std::string> opened_urls();
std::vector<std::string> announcements();
// True (and the URL kept) while capture is on.
bool record_opened_url(std::string_view url);
bool record_announcement(std::string_view text);

// Mounts `test` through the application's test host; false without one
// (the case still becomes current).
bool begin_test(TestCase test);
void end_test();
const std::optional<TestCase>& current_test();
void set_test_host(std::function<void()> host);
void set_pending_message(std::string message);
std::optional<std::string> take_pending_message();

// The test's body over `host`; an absent body succeeds at once.
BoxedTestFuture test_body(const TestCase& test, const TestHost& host);
// The name of the first needed capability that answers unsupported.
std::optional<std::string> first_unsupported_need(const TestCase& test);
// The message of a caught fault: its text, or "a panic with no message".
std::string panic_message(std::exception_ptr payload);

void request_named(const StepCallback& step, std::string name);
void request_plain(const StepCallback& step);

}  // namespace orv_core::conformance
