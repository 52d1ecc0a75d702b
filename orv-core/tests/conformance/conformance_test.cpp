/*
 * Checks the pieces a conformance run is made of: test names and their registration, the capture
 * of links and announcements, the begin and end of a test, and the messages sent back to a runner.
 * Tests that register cases, switch the mode or install a host run on a fresh thread. Link capture
 * is also tested through the shell with a fake backend, where the recorded calls show whether a
 * link was really opened.
 */
#include "orv/core/conformance/conformance.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "orv/core/shell/tree_direct.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::conformance {
namespace {

using orv_core::testing::on_fresh_thread;

// Two functions with equal bodies but different identities, since runtime tests are listed by
// function.
TestCase plain_case() { return {}; }
TestCase other_case() { return {}; }

TEST(Conformance, NamesComeFromTheLastPathComponent) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"suite::saves_a_trip", "saves-a-trip"}, {" opens_it ", "opens-it"}, {"a::b:: c_d", "c-d"}};
  for (auto [path, name] : cases) EXPECT_EQ(test_name_from_path(path), name) << path;
}

TEST(Conformance, FirstRepeatedNameIsReportedOnce) {
  // "one" repeats at the third entry, before "two" does at the fourth, so only "one" is named. All
  // entries share a function, so names alone decide here.
  const TestEntry entries[] = {{"a::one", plain_case}, {"b::two", plain_case}, {"c::one", plain_case},
                               {"d::two", plain_case}, {"e::one", plain_case}};
  EXPECT_EQ(check_duplicate_test_names(entries),
            "duplicate conformance test name one; rename one before running");
  EXPECT_EQ(check_duplicate_test_names(), std::nullopt) << "this suite registers none";
}

TEST(Conformance, RuntimeTestsAreListedOncePerFunction) {
  on_fresh_thread([] {
    EXPECT_TRUE(conformance_test_names().empty());
    register_runtime_test({"s::zeta_case", plain_case});
    register_runtime_test({"s::again", plain_case});
    register_runtime_test({"s::alpha_case", other_case});
    const auto cases = conformance_test_names();
    // Three registrations give two cases, because plain_case came twice; its first name, zeta, is
    // kept and "again" is dropped. The list is sorted by name, as alpha was registered last.
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0].name, "alpha-case");
    EXPECT_EQ(cases[1].name, "zeta-case");
  });
}

TEST(Conformance, CaptureRecordsOnlyWhileOn) {
  on_fresh_thread([] {
    EXPECT_FALSE(record_opened_url("https://a"));
    EXPECT_TRUE(opened_urls().empty());
    set_conformance_mode(true);
    // Turning the mode on twice and off once below leaves it off, so the calls do not nest.
    set_conformance_mode(true);
    EXPECT_TRUE(record_opened_url("https://a"));
    EXPECT_TRUE(record_announcement("Saved"));
    EXPECT_EQ(opened_urls(), std::vector<std::string>{"https://a"});
    EXPECT_EQ(announcements(), std::vector<std::string>{"Saved"});
    set_conformance_mode(false);
    EXPECT_TRUE(opened_urls().empty());
    EXPECT_TRUE(announcements().empty());
  });
}

// A test run taps links: they must be recorded for its assertions, and
// must not leave the application.
TEST(Conformance, LinksOpenedDuringARunAreRecordedAndNotOpened) {
  on_fresh_thread([] {
    orv_core::testing::InstalledTree installed;
    // Counts afresh at each call, so it can be asked both during and after the run.
    auto opened = [&] {
      return std::ranges::count_if(installed.fake->calls(),
                                   [](const std::string& c) { return c.starts_with("open_url("); });
    };
    set_conformance_mode(true);
    shell::open_external_url("https://a.example/1");
    shell::open_external_url("https://b.example/2");
    EXPECT_EQ(opened_urls(), (std::vector<std::string>{"https://a.example/1", "https://b.example/2"}));
    EXPECT_EQ(opened(), 0);
    EXPECT_TRUE(record_announcement("Saved"));
    EXPECT_EQ(shell::second_captured(), std::vector<std::string>{"Saved"});

    set_conformance_mode(false);
    // Outside a run the shell sees no list at all, which differs from an empty one and lets the
    // next link through to the backend.
    EXPECT_EQ(shell::captured_urls(), std::nullopt);
    shell::open_external_url("https://c.example/3");
    EXPECT_EQ(opened(), 1) << "outside a run a link is opened";
    EXPECT_TRUE(opened_urls().empty());
  });
}

TEST(Conformance, BeginAndEndRunTheTestHost) {
  on_fresh_thread([] {
    TestCase test;
    test.name = "x";
    set_pending_message("old failure");
    // begin_test returns false without a host, yet it still sets the current test and clears the
    // old message.
    EXPECT_FALSE(begin_test(test)) << "no test host";
    EXPECT_EQ(current_test()->name, "x");
    EXPECT_EQ(take_pending_message(), std::nullopt) << "cleared by begin_test";
    int mounts = 0;
    set_test_host([&] { ++mounts; });
    EXPECT_TRUE(begin_test(test));
    end_test();
    // One mount from begin_test and one from end_test; the earlier begin_test ran before the host
    // was set and adds none.
    EXPECT_EQ(mounts, 2);
    EXPECT_FALSE(current_test().has_value());
  });
}

TEST(Conformance, NeedsBodiesAndPanicMessages) {
  TestCase test;
  // The first need is supported and must be passed over to reach "share".
  test.needs = {{"maps", [] { return std::uint8_t{1}; }}, {"share", [] { return kUnsupported; }}};
  EXPECT_EQ(first_unsupported_need(test), "share");
  EXPECT_EQ(first_unsupported_need(TestCase{}), std::nullopt);

  std::vector<RunnerRequest> requests;
  const StepCallback step = [&](const RunnerRequest& r) { requests.push_back(r); };
  request_plain(step);
  request_named(step, "failed");
  EXPECT_EQ(requests, (std::vector<RunnerRequest>{{}, {"failed"}}));

  auto payload = [](auto thrown) {
    try {
      // The parameter is taken by value, so a string literal is thrown as a const char pointer.
      // The message is read inside the handler, since std::current_exception is null once it ends.
      throw thrown;
    } catch (...) {
      return panic_message(std::current_exception());
    }
  };
  EXPECT_EQ(payload("static text"), "static text");
  EXPECT_EQ(payload(std::string("owned text")), "owned text");
  EXPECT_EQ(payload(std::runtime_error("error")), "error");
  EXPECT_EQ(payload(42), "a panic with no message");
}

}  // namespace
}  // namespace orv_core::conformance
