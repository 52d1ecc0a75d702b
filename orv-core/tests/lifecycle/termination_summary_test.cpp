/*
 * Checks the line logged when an app ends, from the pure formatting functions up to whole runs
 * that begin with begin_run and end with phase 8 or the exit hook. The formatting tests run in the
 * test process, while the termination tests run in child processes and report back through the
 * exit code and stderr. Memory profiling is switched by an environment variable, so those children
 * set or clear it before the run begins.
 */
#include <gtest/gtest.h>

#include <new>
#include <system_error>
#include <thread>

#include "lifecycle/sampler_thread.hpp"
#include "orv/core/lifecycle/lifecycle.hpp"
#include "orv/core/lifecycle/memory_profile.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/scoped_env.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::lifecycle {
namespace {

using orv::testing::ScopedEnv;

TEST(TerminationSummary, Text) {
  struct Case {
    SummaryFacts facts;
    std::string text;
  };
  // The seconds become hours, minutes and seconds: 727 is 12 * 60 + 7, shown as 00:12:07. Hours
  // are not wrapped into days, so 360'000 seconds give 100:00:00. Megabytes are millions of bytes
  // with two decimals, and a size of 0 prints as 0.00 while a missing one prints as unknown.
  const Case cases[] = {
      {{"N", "0.2.0", 727, 143'880'000},
       "Clean exit for N v0.2.0 (release) after 00:12:07. Memory usage: 143.88 MB"},
      {{"Orv Travel", std::nullopt, 3725, 85'234'567},
       "Clean exit for Orv Travel (release) after 01:02:05. Memory usage: 85.23 MB"},
      {{"A", "1", 59, 0}, "Clean exit for A v1 (release) after 00:00:59. Memory usage: 0.00 MB"},
      {{"A", std::nullopt, 360'000, std::nullopt},
       "Clean exit for A (release) after 100:00:00. Memory usage: unknown"},
      {{"the app", std::nullopt, std::nullopt, 5'000'000},
       "Clean exit for the app (release) after an unknown time. Memory usage: 5.00 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_termination_summary(c.facts), c.text);
}

TEST(TerminationSummary, NameAndVersionFromTheRunAndTheEnvironment) {
  struct Case {
    std::optional<std::string> name, version, env;
    std::string shown_name;
    std::optional<std::string> shown_version;
    bool duration_known;
  };
  const Case cases[] = {
      {"N", "0.2.0", "9.9", "N", "0.2.0", true},           // the configuration wins
      {"N", std::nullopt, "9.9", "N", "9.9", true},
      {"N", std::nullopt, "", "N", std::nullopt, true},    // empty counts as unset
      {"N", std::nullopt, std::nullopt, "N", std::nullopt, true},
      {"N", "", "9.9", "N", std::nullopt, true},           // an empty version hides both
      {"", "1.0", std::nullopt, "the app", "1.0", true},
      {std::nullopt, "1.0", "9.9", "the app", "9.9", false},  // the run never began
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    if (c.env) env.set("ORV_APP_VERSION", *c.env);
    else env.unset("ORV_APP_VERSION");
    // The last two arguments are the same for all rows, so the missing duration in the final row
    // comes from the absent name alone. An empty name still counts as a run that began and only
    // changes the name shown.
    const SummaryFacts facts = summary_facts(c.name, c.version, 12, 1);
    EXPECT_EQ(facts.name, c.shown_name);
    EXPECT_EQ(facts.version, c.shown_version);
    EXPECT_EQ(facts.seconds.has_value(), c.duration_known);
  }
}

TEST(MemoryProfile, Report) {
  MemoryFigures none;
  // A failed query is not counted as a sample, so the figures stay unknown rather than becoming
  // zero or dividing by a count of zero.
  none.add_sample(std::nullopt);
  EXPECT_EQ(format_memory_profile(none),
            "Memory profile: min unknown MB, max unknown MB, avg unknown MB, end unknown MB "
            "(0 samples; 1s interval)");

  MemoryFigures figures;
  for (std::uint64_t bytes : {20'000'000, 10'000'000, 30'000'000}) figures.add_sample(bytes);
  // The average stays (20 + 10 + 30) / 3 = 20 over 3 samples. Only the end figure is lost, since
  // it belongs to the latest query and not to the latest success.
  figures.add_sample(std::nullopt);  // the final query failed
  EXPECT_EQ(format_memory_profile(figures),
            "Memory profile: min 10.00 MB, max 30.00 MB, avg 20.00 MB, end unknown MB "
            "(3 samples; 1s interval)");
}

TEST(MemoryProfile, WorkingSetIsMeasured) {
  const std::optional<std::uint64_t> bytes = process_working_set();
  ASSERT_TRUE(bytes);
  EXPECT_GT(*bytes, 100'000u);
}

// Termination runs once per process: each case runs in a child process.
class Termination : public ::testing::Test {
 protected:
  // In this style the child runs the test binary anew up to the death test, instead of going on
  // from a fork of a process that may already have threads. Code placed before EXPECT_EXIT in a
  // test therefore runs in the child as well.
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Keeps warn and above, like ORV_LOG=warn.
class WarnLogger final : public orv::log::Logger {
 public:
  bool enabled(orv::log::Level level, std::string_view) const override {
    // Levels grow with detail, so a smaller value is more severe and passes.
    return level <= orv::log::warn;
  }
  void write(const orv::log::Record& r) override {
    // Writes to stderr because that is the stream the death tests match their pattern against. The
    // length is passed along since the message need not end in a null character.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(r.message.size()), r.message.data());
  }
};

// A failed expectation inside the child would not reach the parent, so the child gathers its
// checks into one bool and turns that into the exit code. The expected 00:00:00 relies on the run
// ending within its first second.
TEST_F(Termination, RunsOnceAndLogsOneSummary) {
  EXPECT_EXIT(
      {
        ScopedEnv env;
        env.unset("ORV_MEMORY_PROFILE").unset("ORV_APP_VERSION");
        orv::testing::LogCapture log;
        int handler_runs = 0;
        testing::on_fresh_thread([&] {
          shell::core_state();  // a UI thread
          on_lifecycle(LifecyclePhase::DidExit, [&] { ++handler_runs; });
          begin_run("N", "0.2.0");
          lifecycle_event(8);
          // The second delivery must neither call the handler nor log, which the counts of one
          // below confirm.
          lifecycle_event(8);
        });
        const auto lines = log.messages("orv_core::lifecycle");
        const bool ok = handler_runs == 1 && lines.size() == 1 &&
                        lines[0].starts_with("Clean exit for N v0.2.0 (release) after 00:00:00. Memory usage: ") &&
                        lines[0].ends_with(" MB");
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The empty pattern covers the summary, and the exit code covers the handler: turning the summary
// off by level must not skip the handlers.
TEST_F(Termination, BelowInfoOnlyTheHandlersRun) {
  EXPECT_EXIT(
      {
        auto previous = orv::log::set_logger(std::make_shared<WarnLogger>());
        int handler_runs = 0;
        testing::on_fresh_thread([&] {
          shell::core_state();  // a UI thread
          on_lifecycle(LifecyclePhase::DidExit, [&] { ++handler_runs; });
          begin_run("N", std::nullopt);
          lifecycle_event(8);
        });
        std::exit(handler_runs == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^$");  // nothing written
}

TEST_F(Termination, ShortProfiledRunSeesTheFirstAndTheFinalSample) {
  EXPECT_EXIT(
      {
        ScopedEnv env;
        env.set("ORV_MEMORY_PROFILE", "1");
        orv::testing::LogCapture log;
        testing::on_fresh_thread([] {
          begin_run("N", std::nullopt);
          // The run ends long before the one-second interval has passed, so the two samples
          // expected are the one at the start and the one at the end. The profile is part of the
          // summary line, hence still a single line.
          lifecycle_event(8);
        });
        const auto lines = log.messages("orv_core::lifecycle");
        const bool ok = lines.size() == 1 &&
                        lines[0].find(". Memory profile: min ") != std::string::npos &&
                        lines[0].ends_with("(2 samples; 1s interval)");
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Stays on the child's main thread, because std::exit destroys the thread_local objects of the
// calling thread only. The handler writes a signal, so the hook reaches into reactive state at
// that late point.
TEST_F(Termination, ExitHookAfterTheMainThreadsStateIsGone) {
  EXPECT_EXIT(
      {
        ScopedEnv env;
        env.unset("ORV_MEMORY_PROFILE").unset("ORV_APP_VERSION");
        // This thread's shell state exists when the process starts to end;
        // the hook runs from the C runtime's exit callbacks, after or before
        // the thread's storage is torn down, and must exit cleanly either way.
        shell::core_state();
        orv_reactive::Signal<int> touched = orv_reactive::Signal<int>::create(0);
        on_lifecycle(LifecyclePhase::DidExit, [touched] { touched.set(1); });
        begin_run("Exiting", "1.0");
        std::atexit([] { lifecycle_exit_hook(); });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "Clean exit for Exiting v1.0 \\(release\\)");
}

TEST_F(Termination, ProfileOnlyForExactlyOne) {
  // The values lie close to "1": a word meaning yes, a leading space, a longer string that starts
  // with 1, and zero. The child exits with 1 if a report exists, so a value that wrongly switched
  // profiling on fails the case.
  for (const char* value : {"true", " 1", "11", "0"}) {
    EXPECT_EXIT(
        {
          ScopedEnv env;
          env.set("ORV_MEMORY_PROFILE", value);
          memory_profile_start();
          std::exit(memory_profile_report(1) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << value;
  }
}

// For want of a thread or of memory alike: the process stops, saying why.
TEST_F(Termination, ASamplerThatCannotStartStopsTheProcess) {
  // Each starter throws in place of starting a thread, and the reason is matched on the child's
  // stderr. The starter is replaced inside the child, so the test process keeps its own.
  const struct {
    const char* name;
    SamplerThreadStarter starter;
    const char* reason;
  } cases[] = {
      {"no thread",
       [](SamplerBody) { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
       "failed to spawn thread: Resource temporarily unavailable"},
      {"no memory", [](SamplerBody) { throw std::bad_alloc(); }, "failed to spawn thread: std::bad_alloc"},
  };
  for (const auto& c : cases) {
    EXPECT_DEATH(
        {
          orv::log::set_logger(std::make_shared<WarnLogger>());
          ScopedEnv env;
          env.set("ORV_MEMORY_PROFILE", "1");
          sampler_thread_starter = c.starter;
          memory_profile_start();
        },
        c.reason)
        << c.name;
  }
}

}  // namespace
}  // namespace orv_core::lifecycle
