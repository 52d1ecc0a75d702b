/*
 * Gathers the conformance tests into one list sorted by name and keeps the state of the run.
 * begin_test stores a test and calls the installed host, which can read it through current_test;
 * end_test clears it and calls the host again. A message waits in a single slot until
 * take_pending_message empties it. All of this state belongs to the calling thread, so registering
 * at run time, installing the host and running tests must happen on the same one.
 */
#include "orv/core/conformance/conformance.hpp"

#include <algorithm>
#include <set>

#include "orv/base/borrow_cell.hpp"
#include "orv/base/panic.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/shell/tree_direct.hpp"

namespace orv_core::conformance {
namespace {

using SharedHost = std::shared_ptr<const std::function<void()>>;

// current_test() hands out a reference to the member itself, so what its caller sees changes with
// the next begin_test or end_test.
struct ConformanceState {
  orv::BorrowCell<std::vector<TestEntry>> runtime_tests;
  orv::BorrowCell<std::optional<std::string>> pending_message;
  std::optional<TestCase> current_test;
  orv::BorrowCell<SharedHost> test_host;
};

ConformanceState& state() {
  thread_local ConformanceState conformance;
  return conformance;
}

void run_test_host() {
  // A shared copy, so that the host may replace itself while it runs.
  const SharedHost host = *state().test_host.borrow();
  if (host) (*host)();
}

// Stands in for a test without a body: it is ready at the first poll, so it never needs the waker.
class CompletedBody final : public TestFuture {
 public:
  orv_async::Poll<TestOutcome> poll(const orv_async::Waker&) override { return TestOutcome{}; }
};

// The function that makes a test is the test's own code: its fault makes a
// headless test (there is no page to show) whose body raises it again, so
// that test alone fails with it, in the listing and the run order of its name.
TestCase made_test(const TestEntry& entry) {
  try {
    return entry.make();
  } catch (...) {
    TestCase test;
    test.headless = true;
    test.body = [fault = std::current_exception()](const TestHost&) -> BoxedTestFuture {
      std::rethrow_exception(fault);
    };
    return test;
  }
}

}  // namespace

// "orv::tests::tap_twice" becomes "tap-twice", and a path without "::" is used whole. Functions of
// the same name in different namespaces therefore end up with the same test name.
std::string test_name_from_path(std::string_view path) {
  const std::size_t separator = path.rfind("::");
  if (separator != std::string_view::npos) path.remove_prefix(separator + 2);
  std::string name(orv::utf8::trim_white_space(path));
  std::ranges::replace(name, '_', '-');
  return name;
}

std::vector<TestCase> conformance_test_names() {
  const auto registered = orv::Registry<TESTS>::entries();
  std::vector<TestEntry> entries(registered.begin(), registered.end());
  // Each entry is compared with the growing list, so a test registered twice at run time, or both
  // there and in the registry, is listed once.
  for (const TestEntry& entry : *state().runtime_tests.borrow())
    if (std::ranges::none_of(entries, [&](const TestEntry& e) { return e.make == entry.make; }))
      entries.push_back(entry);
  std::vector<TestCase> cases;
  cases.reserve(entries.size());
  // The loop walks a local copy, so a make function that registers another test does not disturb
  // it; that test appears in the next listing.
  for (const TestEntry& entry : entries) {
    TestCase test = made_test(entry);
    // The name from the path replaces whatever make set, and it also names a test whose make
    // faulted.
    test.name = test_name_from_path(entry.path);
    cases.push_back(std::move(test));
  }
  // The sort is stable, so tests that share a name stay in the order they were gathered.
  std::ranges::stable_sort(cases, {}, &TestCase::name);
  return cases;
}

// Reports the first clash in table order: "a::open_link" and "b::open_link" both become
// "open-link", and the second one triggers the message.
std::optional<std::string> check_duplicate_test_names(std::span<const TestEntry> entries) {
  std::set<std::string> names;
  for (const TestEntry& entry : entries) {
    std::string name = test_name_from_path(entry.path);
    if (!names.insert(name).second)
      return "duplicate conformance test name " + name + "; rename one before running";
  }
  return std::nullopt;
}

// Covers the registry only; tests added by register_runtime_test are not compared.
std::optional<std::string> check_duplicate_test_names() {
  return check_duplicate_test_names(orv::Registry<TESTS>::entries());
}

void register_runtime_test(TestEntry entry) { state().runtime_tests.borrow_mut()->push_back(entry); }

// The shell's own captures: a link a test taps reaches open_external_url,
// which keeps it there instead of opening it.
void set_conformance_mode(bool on) {
  shell::set_url_capture(on ? 1 : 0);
  shell::set_second_capture(on ? 1 : 0);
}

std::vector<std::string> opened_urls() { return shell::captured_urls().value_or(std::vector<std::string>{}); }
std::vector<std::string> announcements() {
  return shell::second_captured().value_or(std::vector<std::string>{});
}
bool record_opened_url(std::string_view url) { return shell::capture_url(url); }
bool record_announcement(std::string_view text) { return shell::push_second_captured(std::string(text)); }

// The new test is in place and the old message gone before the host runs, so the host meets no
// leftovers. Without a host the result is false, yet the test stays current until end_test.
bool begin_test(TestCase test) {
  state().current_test = std::move(test);
  state().pending_message.borrow_mut()->reset();
  if (!*state().test_host.borrow()) return false;
  run_test_host();
  return true;
}

void end_test() {
  // Cleared first, so that the host finds no current test when it is called.
  state().current_test.reset();
  run_test_host();
}

const std::optional<TestCase>& current_test() { return state().current_test; }

void set_test_host(std::function<void()> host) {
  *state().test_host.borrow_mut() = std::make_shared<const std::function<void()>>(std::move(host));
}

void set_pending_message(std::string message) {
  *state().pending_message.borrow_mut() = std::move(message);
}

// Emptying the slot makes each message readable once; one set before the last was taken overwrites
// it.
std::optional<std::string> take_pending_message() {
  return std::exchange(*state().pending_message.borrow_mut(), std::nullopt);
}

BoxedTestFuture test_body(const TestCase& test, const TestHost& host) {
  if (test.body) return test.body(host);
  return std::make_unique<CompletedBody>();
}

// Capabilities are asked in the order of the needs, and those after the first unsupported one are
// not asked at all.
std::optional<std::string> first_unsupported_need(const TestCase& test) {
  for (const auto& [capability, support] : test.needs)
    if (support() == kUnsupported) return capability;
  return std::nullopt;
}

std::string panic_message(std::exception_ptr payload) {
  // A thrown text counts as a message as much as an exception's.
  try {
    // An exception pointer can be inspected only by throwing it again. A null one skips this and
    // goes on to the fallback text.
    if (payload) std::rethrow_exception(payload);
  } catch (const char* text) {
    return text;
  } catch (const std::string& text) {
    return text;
  } catch (...) {
  }
  return orv::describe_exception(payload, "a panic with no message");
}

void request_named(const StepCallback& step, std::string name) { step(RunnerRequest{std::move(name)}); }
void request_plain(const StepCallback& step) { step(RunnerRequest{}); }

}  // namespace orv_core::conformance
