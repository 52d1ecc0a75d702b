/*
 * Runs registered conformance tests against a fake toolkit and checks the report, from the first
 * call of run_tests_step to the JSON text. The first call starts a run and answers with the
 * retryable error "tests running"; the next call takes the report, after which another call starts
 * a new run. Tests enter through register_runtime_test as a path and a making function, so most of
 * the small functions here exist to give one particular verdict. Shell state belongs to a thread,
 * so such tests run on a thread of their own and shut the task executor down at the end. Separate
 * tests cover the time limit and single declared cases polled by hand.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "installed_tree.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "steps/step_fixture.hpp"
#include "orv/json/writer.hpp"
#include "orv/spec/renderer_fallback.hpp"
#include "orv/core/conformance/conformance.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/testing/ui_loop.hpp"
#include "orv/script/conformance/listing.hpp"
#include "orv/script/conformance/run.hpp"
#include "orv/script/conformance/test_host.hpp"

namespace orv_script::conformance {
namespace {

using orv_script_protocol::ScreenshotPolicy;

// The failure text expected for a gui test here, since the fake tree has no test host to show its
// page in.
constexpr const char* kNoTestHostText =
    "the app shows no test host: root its test build in `orv::test_host(..)` (docs/testing.md)";

// Faults when it is polled, not when it is made. The bodies that throw before returning a future
// cover the other moment.
class Throws final : public TestFuture {
 public:
  orv_async::Poll<TestOutcome> poll(const orv_async::Waker&) override { throw std::runtime_error("boom"); }
};
// Fails in the ordinary way: ready at the first poll, with an error text and no exception.
class Fails final : public TestFuture {
 public:
  orv_async::Poll<TestOutcome> poll(const orv_async::Waker&) override {
    return TestOutcome(std::unexpected("no luck"));
  }
};

// Without a limit no timer is made, and an ordinary failure passes through unchanged. An exception
// from the inner poll does not leave TimeLimit::poll; it becomes a ready failure whose text is
// "panicked: " followed by what().
TEST(TimeLimit, PassesTheResultOnAndTurnsAFaultIntoAFailure) {
  TimeLimit unlimited(std::make_unique<Fails>(), std::nullopt);
  EXPECT_FALSE(unlimited.has_timer());
  auto failed = unlimited.poll({});
  ASSERT_TRUE(failed.is_ready());
  EXPECT_EQ(failed.value().error(), "no luck");

  TimeLimit limited(std::make_unique<Throws>(), 2.5);
  EXPECT_TRUE(limited.has_timer());
  auto panicked = limited.poll({});
  ASSERT_TRUE(panicked.is_ready());
  EXPECT_EQ(panicked.value().error(), "panicked: boom");
}

// Converting a double that doesn't fit the integer type is undefined in C++, so odd values need a
// defined result first. Negative and NaN seconds give 0, and 1e12 seconds, or 1e15 ms, stops at
// the largest 32-bit value. A limit of 0.0004 s is 0.4 ms and ends up as 0.
TEST(TimeLimit, ClampsSecondsIntoTimerMilliseconds) {
  const struct {
    double secs;
    std::uint32_t ms;
  } rows[] = {{2.5, 2500}, {0.0004, 0}, {-1, 0}, {std::nan(""), 0}, {1e12, 4294967295u}, {0.25, 250}};
  for (const auto& row : rows) EXPECT_EQ(timer_ms(row.secs), row.ms) << row.secs;
}

// Runs `body` on a thread of its own, whose shell state starts fresh.
template <class Body>
void on_own_thread(Body body) {
  // Joining at once keeps the caller's locals alive for bodies that capture them by reference. A
  // failed ASSERT inside the body returns from the body only, not from the enclosing test, and an
  // exception that escapes it would terminate the process.
  std::thread(body).join();
}

TEST(RunTestsStep, AfterShutdownFailsForGoodAndLeavesCaptureOff) {
  on_own_thread([] {
    orv_script::testing::InstalledTree tree;
    orv_core::shell::shutdown_tasks();
    // The second attempt shows that the first failure left no run marked as started; otherwise it
    // would answer "tests running".
    for (int attempt = 0; attempt < 2; ++attempt) {
      const StepOutcome answer = run_tests_step({}, ScreenshotPolicy::OnFailure, std::nullopt);
      EXPECT_FALSE(answer.ok);
      EXPECT_FALSE(answer.retryable) << "a later run_tests is not stuck at tests running";
      EXPECT_EQ(answer.error, "test run cannot start: task executor is shut down");
    }
    // record_opened_url returns false when no run is capturing URLs, so this checks that capture
    // was switched off on the failing path too.
    EXPECT_FALSE(orv_core::conformance::record_opened_url("https://example.org/"))
        << "URLs open again once the run could not start";
  });
}

TEST(RunTestsStep, AnEmptyRunReportsEveryCapabilityOnTheNextAttempt) {
  on_own_thread([] {
    orv_script::testing::InstalledTree tree;
    // With no tests registered the run is over within its first poll, yet the caller still gets
    // the retryable answer. Callers can therefore rely on one protocol: call, then call again for
    // the report.
    const StepOutcome first = run_tests_step({}, ScreenshotPolicy::Always, std::nullopt);
    EXPECT_EQ(first.error, "tests running") << "even a run that ended in its first poll";
    EXPECT_TRUE(first.retryable);
    // This call passes another filter and another policy, but a finished run is waiting, so it
    // collects that report instead of starting a run with the new arguments.
    const StepOutcome report = run_tests_step(std::vector<std::string>{"other"}, ScreenshotPolicy::Never, std::nullopt);
    ASSERT_TRUE(report.ok) << report.error.value_or("");
    EXPECT_EQ(report.data->find("tests")->as_array()->size(), 0u);
    EXPECT_EQ(report.data->find("shots")->as_array()->size(), 0u);
    // Capabilities are reported in full even when no test ran.
    EXPECT_EQ(report.data->find("caps")->as_object()->size(), orv_script_protocol::kCapCount);
    EXPECT_FALSE(orv_core::conformance::record_opened_url("https://example.org/")) << "capture ended with the run";
    EXPECT_EQ(run_tests_step({}, ScreenshotPolicy::Always, std::nullopt).error, "tests running")
        << "the report was taken: a new run starts";
    orv_core::shell::shutdown_tasks();
  });
}

namespace core = orv_core::conformance;

// A default TestCase is a gui test with no body. Two separate functions are registered under paths
// that end in the same name, which forms the name clash.
core::TestCase twin() { return core::TestCase{}; }
core::TestCase other_twin() { return core::TestCase{}; }
// The body succeeds in making its future; the fault comes later, from the poll.
core::TestCase throws_boom() {
  core::TestCase test;
  test.headless = true;
  test.body = [](const TestHost&) -> core::BoxedTestFuture { return std::make_unique<Throws>(); };
  return test;
}
// Lists a supported capability before the unsupported one, so the skip reason has to name the one
// that is lacking rather than the first in the list.
core::TestCase needs_lottie() {
  core::TestCase test;
  test.headless = true;
  test.required_caps = {orv_core::Cap::Snapshot, orv_core::Cap::Lottie};
  return test;
}
// A need is a name with a probe function. This probe answers kUnsupported, which leads to a skip
// that names "share".
core::TestCase probes_share() {
  core::TestCase test;
  test.headless = true;
  test.needs = {{"share", [] { return core::kUnsupported; }}};
  return test;
}

// A probe that throws says nothing about support, so the test fails instead of being skipped.
core::TestCase probe_faults() {
  core::TestCase test;
  test.headless = true;
  // The return type must be spelled out: a lambda that only throws would be deduced as returning
  // void.
  test.needs = {{"share", []() -> std::uint8_t { throw std::runtime_error("no share service"); }}};
  return test;
}

TEST(ConformanceRun, RecordsEveryVerdictOfTestsThatNeverSuspend) {
  on_own_thread([] {
    orv_script::testing::InstalledTree tree;
    // Capabilities are set before the run starts, because the skip decision and the caps section
    // of the report both depend on them.
    tree.fake->set_capability(orv_core::Cap::Lottie, orv_core::Support::Unsupported);
    tree.fake->set_capability(orv_core::Cap::Stepper, orv_core::Support::Noted);
    core::register_runtime_test({"a::x", &twin});
    core::register_runtime_test({"b::x", &other_twin});
    core::register_runtime_test({"t::throws_boom", &throws_boom});
    core::register_runtime_test({"t::needs_lottie", &needs_lottie});
    core::register_runtime_test({"t::probes_share", &probes_share});
    core::register_runtime_test({"t::probe_faults", &probe_faults});
    // Everything registered ends without suspending, so the very next call can already collect the
    // report.
    ASSERT_EQ(run_tests_step({}, ScreenshotPolicy::Never, std::nullopt).error, "tests running");
    const StepOutcome report = run_tests_step({}, ScreenshotPolicy::Never, std::nullopt);
    ASSERT_TRUE(report.ok) << report.error.value_or("");
    // Run times follow the machine's load: each is checked to be there, then compared as 0.
    orv_json::Value tests = *report.data->find("tests");
    for (orv_json::Value& test : *tests.as_array()) {
      orv_json::Object& fields = *test.as_object();
      EXPECT_TRUE(fields.contains("ms") && fields.at("ms").is_number());
      // Written over in the copy, so the exact text comparison below doesn't depend on timing.
      fields["ms"] = 0;
    }
    std::string written;
    ASSERT_TRUE(orv_json::write(tests, written));
    // Records are sorted by reported name, not by registration order, and the keys of each object
    // are in alphabetical order. A name is the last part of the path with underscores turned into
    // hyphens, so t::needs_lottie becomes needs-lottie. A skip carries a reason and a failure a
    // message, never both. The two tests named x both fail over the clash, and that text takes the
    // place of the one about the test host.
    EXPECT_EQ(written,
              R"([{"kind":"headless","ms":0,"name":"needs-lottie","proves":[],)"
              R"("reason":"Cap::Lottie is Unsupported on this toolkit","shots":[],"verdict":"skip"},)"
              R"({"kind":"headless","message":"panicked: no share service","ms":0,"name":"probe-faults",)"
              R"("proves":[],"shots":[],"verdict":"fail"},)"
              R"({"kind":"headless","ms":0,"name":"probes-share","proves":[],)"
              R"("reason":"share is Unsupported on this toolkit","shots":[],"verdict":"skip"},)"
              R"({"kind":"headless","message":"panicked: boom","ms":0,"name":"throws-boom","proves":[],)"
              R"("shots":[],"verdict":"fail"},)"
              R"({"kind":"gui","message":"two #[orv::test] functions are named x; rename one","ms":0,"name":"x",)"
              R"("proves":[],"shots":[],"verdict":"fail"},)"
              R"({"kind":"gui","message":"two #[orv::test] functions are named x; rename one","ms":0,"name":"x",)"
              R"("proves":[],"shots":[],"verdict":"fail"}])");
    // Support is reported as short codes: Noted gives "E" and Unsupported gives "-". Snapshot was
    // left at the fake's default, which gives "N".
    const orv_json::Value& caps = *report.data->find("caps");
    EXPECT_EQ(*caps.find("Stepper")->as_string(), "E");
    EXPECT_EQ(*caps.find("Lottie")->as_string(), "-");
    EXPECT_EQ(*caps.find("Snapshot")->as_string(), "N");
    orv_core::shell::shutdown_tasks();
  });
}

// Its body fails on purpose, so that the skip seen in the report can't be mistaken for the result
// of a passing body. The proves entry is what ties the test to the renderer kind noted as missing.
core::TestCase draws_a_placeholder() {
  core::TestCase test;
  test.headless = true;
  test.proves = {"kind:orv.probe.unrendered"};
  test.body = [](const TestHost&) -> core::BoxedTestFuture { return std::make_unique<Fails>(); };
  return test;
}

TEST(ConformanceRun, AKindDrawnByAPlaceholderSkipsTheTestAfterItRan) {
  on_own_thread([] {
    orv_script::testing::InstalledTree tree;
    // The kind noted here must match the text after "kind:" in the test's proves entry; that match
    // turns the verdict into a skip.
    orv_spec::note_missing_renderer("orv.probe.unrendered", "fake");
    core::register_runtime_test({"t::draws_a_placeholder", &draws_a_placeholder});
    ASSERT_EQ(run_tests_step({}, ScreenshotPolicy::Always, std::nullopt).error, "tests running");
    const StepOutcome report = run_tests_step({}, ScreenshotPolicy::Always, std::nullopt);
    ASSERT_TRUE(report.ok) << report.error.value_or("");
    const orv_json::Value& record = (*report.data->find("tests")->as_array())[0];
    EXPECT_EQ(*record.find("verdict")->as_string(), "skip");
    EXPECT_EQ(*record.find("reason")->as_string(), "no orv.probe.unrendered renderer on this toolkit");
    EXPECT_EQ(record.find("message"), nullptr) << "the failure it ran into is dropped";
    // No shots are listed for this headless test even though the policy is Always.
    EXPECT_EQ(report.data->find("shots")->as_array()->size(), 0u);
    orv_core::shell::shutdown_tasks();
  });
}

// Owns its text, so the future stays valid after the function that made it has returned.
class FailsWith final : public TestFuture {
 public:
  explicit FailsWith(std::string text) : text_(std::move(text)) {}
  orv_async::Poll<TestOutcome> poll(const orv_async::Waker&) override { return TestOutcome(std::unexpected(text_)); }

 private:
  std::string text_;
};

// Failure texts carry what the application read, which need not be UTF-8:
// a fault about a file named in Latin-1, a text a body compared.
core::TestCase fails_on_latin1_text() {
  // A hex escape takes in as many hex digits as follow it. Here a space ends it; a letter from a
  // to f right after the escape would become part of the number.
  core::TestCase test;
  test.headless = true;
  test.body = [](const TestHost&) -> core::BoxedTestFuture { return std::make_unique<FailsWith>("caf\xe9 \"q\"\n"); };
  return test;
}
// Throws while the body is being called, before there is a future to poll. The report must treat
// this like a fault in a poll, with the same "panicked: " prefix.
core::TestCase throws_on_latin1_path() {
  core::TestCase test;
  test.headless = true;
  test.body = [](const TestHost&) -> core::BoxedTestFuture {
    throw std::runtime_error("cannot open /tmp/r\xe9sum\xe9");
  };
  return test;
}

// One test's text must not cost the driver the whole report: every record
// is written, the bytes that are not UTF-8 shown as replacement characters.
TEST(ConformanceRun, AFailureTextThatIsNotUtf8StillLeavesAWritableReport) {
  on_own_thread([] {
    orv_script::testing::InstalledTree tree;
    core::register_runtime_test({"t::fails_on_latin1_text", &fails_on_latin1_text});
    core::register_runtime_test({"t::throws_on_latin1_path", &throws_on_latin1_path});
    ASSERT_EQ(run_tests_step({}, ScreenshotPolicy::Never, std::nullopt).error, "tests running");
    const StepOutcome report = run_tests_step({}, ScreenshotPolicy::Never, std::nullopt);
    ASSERT_TRUE(report.ok) << report.error.value_or("");
    std::string written;
    // The whole report is written, not just the tests, because a single string that can't be
    // written would lose all of it.
    ASSERT_TRUE(orv_json::write(*report.data, written)) << "the report reaches the driver";
    const orv_json::Array& tests = *report.data->find("tests")->as_array();
    ASSERT_EQ(tests.size(), 2u);
    // Each stray byte becomes one U+FFFD, so the path with two of them shows two. The valid quotes
    // and newline around them keep their value; escaping them is left to the JSON writer.
    EXPECT_EQ(*tests[0].find("message")->as_string(), "caf\uFFFD \"q\"\n");
    EXPECT_EQ(*tests[1].find("message")->as_string(), "panicked: cannot open /tmp/r\uFFFDsum\uFFFD");
    orv_core::shell::shutdown_tasks();
  });
}

// The function that makes a test is the test's own code as much as its
// body: its fault fails that test alone, listed and run by its name.
core::TestCase cannot_be_made() { throw std::runtime_error("no fixture file"); }
// A headless test without a body passes, which makes this the plain base that other making
// functions extend.
core::TestCase passes() {
  core::TestCase test;
  test.headless = true;
  return test;
}

TEST(ConformanceRun, ATestThatCannotBeMadeFailsAndTheRunStillEnds) {
  on_own_thread([] {
    orv_script::testing::InstalledTree tree;
    core::register_runtime_test({"t::cannot_be_made", &cannot_be_made});
    core::register_runtime_test({"t::passes", &passes});
    // Listing calls the making functions too, so it has to survive the throwing one. No TestCase
    // comes back from that function, so its name can only come from the registered path.
    const StepOutcome listing = tests_step();
    ASSERT_TRUE(listing.ok) << listing.error.value_or("");
    ASSERT_EQ(listing.data->as_array()->size(), 2u);
    EXPECT_EQ(*(*listing.data->as_array())[0].find("name")->as_string(), "cannot-be-made");
    ASSERT_EQ(run_tests_step({}, ScreenshotPolicy::Never, std::nullopt).error, "tests running");
    const StepOutcome report = run_tests_step({}, ScreenshotPolicy::Never, std::nullopt);
    ASSERT_TRUE(report.ok) << report.error.value_or("") << ": the run is not stuck at tests running";
    const orv_json::Array& tests = *report.data->find("tests")->as_array();
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(*tests[0].find("name")->as_string(), "cannot-be-made");
    EXPECT_EQ(*tests[0].find("verdict")->as_string(), "fail");
    EXPECT_EQ(*tests[0].find("message")->as_string(), "panicked: no fixture file");
    // The fault stays with its own test: the one after it in name order still runs and passes.
    EXPECT_EQ(*tests[1].find("verdict")->as_string(), "pass");
    EXPECT_FALSE(orv_core::conformance::record_opened_url("https://example.org/")) << "capture ended with the run";
    orv_core::shell::shutdown_tasks();
  });
}

// Needs a test host that the fake tree doesn't provide, so it fails with kNoTestHostText.
core::TestCase gui_page() { return core::TestCase{}; }
// Counterpart of needs_lottie: the fake supports Snapshot unless told otherwise, so the
// requirement is met and the test passes.
core::TestCase needs_snapshot() {
  core::TestCase test = passes();
  test.required_caps = {orv_core::Cap::Snapshot};
  return test;
}
core::TestCase fails_plainly() {
  core::TestCase test = passes();
  test.body = [](const TestHost&) -> core::BoxedTestFuture { return std::make_unique<Fails>(); };
  return test;
}

// Random sets of tests that never suspend, each a making function of the
// table under a random name (so names repeat), run with a random filter:
// the report holds one record per selected test in name order, with the
// verdict and texts the test's kind of outcome gives, and the run ends.
TEST(ConformanceRun, RandomTestSetsGetTheRecordsAPlainReadingGives) {
  // Each row pairs a making function with the record it gives when its name is unique. The text of
  // a passing test is empty, which matches how an absent field is read further down. A test that
  // can't be made is recorded as headless, although no TestCase exists to say so.
  const struct {
    core::TestCase (*make)();
    const char* kind;
    const char* verdict;
    const char* text;  // the message of a failure, the reason of a skip
  } table[] = {
      {&passes, "headless", "pass", ""},
      {&needs_snapshot, "headless", "pass", ""},
      {&fails_plainly, "headless", "fail", "no luck"},
      {&throws_boom, "headless", "fail", "panicked: boom"},
      {&cannot_be_made, "headless", "fail", "panicked: no fixture file"},
      {&probe_faults, "headless", "fail", "panicked: no share service"},
      {&needs_lottie, "headless", "skip", "Cap::Lottie is Unsupported on this toolkit"},
      {&probes_share, "headless", "skip", "share is Unsupported on this toolkit"},
      {&gui_page, "gui", "fail", kNoTestHostText},
  };
  // Few names for up to nine tests make clashes frequent. "a_b" is reported as "a-b", so it also
  // checks that filtering and sorting use the reported form rather than the path.
  const char* const names[] = {"a", "b", "ab", "b-a", "a_b"};
  // The empty string stands for no filter at all and becomes an empty pattern list below; "zz"
  // selects nothing, which must give an empty report.
  const char* const filters[] = {"", "a", "a*", "*b", "b*", "zz"};
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    on_own_thread([&] {
      std::mt19937 random(seed);
      orv_script::testing::InstalledTree tree;
      tree.fake->set_capability(orv_core::Cap::Lottie, orv_core::Support::Unsupported);
      struct Expected {
        std::string name, kind, verdict, text;
      };
      std::vector<Expected> registered;
      std::vector<std::string> paths;  // the registry keeps the text of a path
      // The registry refers to the path text instead of copying it. Growth of the vector would
      // move the strings, and short ones store their characters inside the object, so space for
      // one path per row is set aside first.
      paths.reserve(std::size(table));
      for (const auto& row : table) {
        if (random() % 3 == 0) continue;
        paths.push_back(std::string("t::") + names[random() % std::size(names)]);
        core::register_runtime_test({paths.back(), row.make});
        // Drops the three characters of "t::" and then maps underscores, so "t::a_b" becomes
        // "a-b".
        std::string name = paths.back().substr(3);
        std::ranges::replace(name, '_', '-');
        registered.push_back({name, row.kind, row.verdict, row.text});
      }
      const std::string filter = filters[random() % std::size(filters)];
      const std::vector<std::string> patterns = filter.empty() ? std::vector<std::string>{} : std::vector{filter};
      std::vector<Expected> expected;
      for (const Expected& test : registered)
        if (test_name_matches(patterns, test.name)) expected.push_back(test);
      // Stability matters for tests that share a name: they must stay in registration order
      // because their kinds may differ, and records are compared position by position.
      std::ranges::stable_sort(expected, {}, &Expected::name);
      // A clash overrides whatever the test would have given, even a pass or a skip, but its kind
      // stays. Changing the verdict and text during the loop is harmless to the count, which looks
      // at names only. Counting after filtering loses no twin, since the filter treats equal names
      // alike.
      for (Expected& test : expected) {
        if (std::ranges::count(expected, test.name, &Expected::name) < 2) continue;
        test.verdict = "fail";
        test.text = "two #[orv::test] functions are named " + test.name + "; rename one";
      }

      ASSERT_EQ(run_tests_step(patterns, ScreenshotPolicy::Never, std::nullopt).error, "tests running");
      const StepOutcome report = run_tests_step(patterns, ScreenshotPolicy::Never, std::nullopt);
      ASSERT_TRUE(report.ok) << "seed " << seed << ": " << report.error.value_or("");
      const orv_json::Array& tests = *report.data->find("tests")->as_array();
      ASSERT_EQ(tests.size(), expected.size()) << "seed " << seed;
      for (std::size_t i = 0; i < tests.size(); ++i) {
        // An absent key reads as an empty string, so a passing record without a message compares
        // equal to the empty text in the table.
        const auto field = [&](const char* key) {
          const orv_json::Value* value = tests[i].find(key);
          return value ? std::string(*value->as_string()) : std::string();
        };
        const Expected& want = expected[i];
        EXPECT_EQ(field("name"), want.name) << "seed " << seed << " record " << i;
        EXPECT_EQ(field("kind"), want.kind) << "seed " << seed << " " << want.name;
        EXPECT_EQ(field("verdict"), want.verdict) << "seed " << seed << " " << want.name;
        // The key follows the expected verdict, since only a skip puts its text under "reason".
        EXPECT_EQ(field(want.verdict == "skip" ? "reason" : "message"), want.text) << "seed " << seed << " " << want.name;
      }
      EXPECT_FALSE(orv_core::conformance::record_opened_url("https://example.org/")) << "seed " << seed;
      orv_core::shell::shutdown_tasks();
    });
  }
}

TEST(CaseRunner, ADefiniteFailureIsReportedAtOnceUnderTheCaseSummary) {
  on_own_thread([] {
    orv_script::testing::InstalledTree tree;
    tree.add("orv.container", "swatch");
    auto records = std::make_shared<HostRecords>();
    // The colour lacks its leading "#", which no amount of waiting can mend, so the first poll
    // must already be ready instead of trying again. The error holds the case summary first and
    // then the step's own message, which is why "sample_pixel" appears twice.
    auto run = ConformanceRunner::run_case(ck::SamplePixel{"swatch", 0.5, 0.5, "ff0000"}, records);
    auto result = run->poll({});
    ASSERT_TRUE(result.is_ready());
    EXPECT_EQ(result.value().error(), "sample_pixel swatch: sample_pixel: \"ff0000\" is not #rrggbb");
    // A failed case adds no note about unread native properties.
    EXPECT_TRUE(records->unread.borrow()->empty());
  });
}

// A passing text expectation is checked again on the native control; what
// the control cannot report becomes a note "<id> <property>".
TEST(DeclaredCase, APassingTextIsFollowedByANativeCheck) {
  on_own_thread([] {
    orv_script::testing::StepFixture tree;
    // The label has its text in the tree, but the fake has no native description for it. The
    // expectation therefore passes, and the native check can only leave the note "l text".
    tree.add("orv.label", "l", orv_core::AnyValue::of(orv_core::tree::LabelProps{.text = "y"}));
    TestHost host;
    auto passed = host(ck::AssertText{"l", "y"})->poll({});
    ASSERT_TRUE(passed.is_ready());
    EXPECT_TRUE(passed.value()) << passed.value().error();
    EXPECT_EQ(*host.records()->unread.borrow(), std::vector<std::string>{"l text"});

    // The second label does get a native description with the same text, so the follow-up check
    // can read and compare it.
    tree.described(tree.add("orv.label", "n", orv_core::AnyValue::of(orv_core::tree::LabelProps{.text = "y"})))
        .text = "y";
    auto checked = host(ck::AssertText{"n", "y"})->poll({});
    ASSERT_TRUE(checked.is_ready());
    EXPECT_TRUE(checked.value());
    // The host gathers notes over all the cases it runs, so the size of 1 is the note left by the
    // first label.
    EXPECT_EQ(host.records()->unread.borrow()->size(), 1u) << "a native text that was read leaves no note";
  });
}

// A focus the toolkit never reports passes after its checks, and leaves the
// note that says so in the test's record.
TEST(DeclaredCase, AFocusNeverReportedLeavesANote) {
  on_own_thread([] {
    orv::testing::UiLoop loop;
    // A focus that is not reported can't finish in one poll; it needs posted calls and timers.
    // These hooks send both into the local loop, which the test then runs itself.
    orv_core::shell::set_ui_loop_post({
        .post_main = [&loop](orv_core::shell::OneShot call) { loop.post(std::move(call)); },
        .post_delayed = [&loop](std::uint32_t ms, orv_core::shell::OneShot call) {
          loop.post_delayed(std::chrono::milliseconds(ms), std::move(call));
        },
    });
    orv_core::shell::install_main_poster();
    orv_core::shell::install_delayed_poster();
    {
      orv_script::testing::StepFixture tree;
      tree.add("orv.text_field", "f");  // the fake reports no focus
      TestHost host;
      BoxedTestFuture focus = host(ck::Focus{"f"});
      std::optional<TestOutcome> outcome;
      // Waking posts a new poll to the loop instead of polling on the spot, because a wake may
      // come from inside poll and would then enter the same future again. The lambda refers to the
      // waker being constructed, which works since it runs only after construction is finished.
      const orv_async::Waker waker([&] {
        orv_reactive::post_to_main([&] {
          if (auto polled = focus->poll(waker); polled.is_ready()) outcome = std::move(polled.value());
        });
      });
      // The first poll is made by hand, as nothing wakes a future that has not been polled yet.
      if (auto polled = focus->poll(waker); polled.is_ready()) outcome = std::move(polled.value());
      // Ten seconds is only the upper bound for a hang; the loop stops as soon as there is an
      // outcome.
      ASSERT_TRUE(loop.run_until([&] { return outcome.has_value(); }, std::chrono::seconds(10)));
      EXPECT_TRUE(*outcome) << outcome->error();
      EXPECT_EQ(*host.records()->unread.borrow(), std::vector<std::string>{"f focused"});
    }
    // The hooks hold a reference to the loop, so they are removed while it still exists, and after
    // the block above has destroyed the future, the host and the tree.
    orv_core::shell::clear_ui_loop_post();
  });
}

}  // namespace
}  // namespace orv_script::conformance
