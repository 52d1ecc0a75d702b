#pragma once
// Runs a test's checks in a re-run of this program for that one test, so
// state the process keeps for its whole life (first-wins hooks, registries,
// counts) starts as a new program sees it, in any order and on every
// repetition. The checks' failures fail the test.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace orv::testing {

// The re-run reports nothing itself: its failures are collected and written
// to its error output, which the failing test shows.
template <class Checks>
void in_fresh_process(Checks checks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::testing::TestPartResultArray failures;
        {
          ::testing::ScopedFakeTestPartResultReporter collect(
              ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
          checks();
        }
        for (int i = 0; i < failures.size(); ++i) {
          const ::testing::TestPartResult& f = failures.GetTestPartResult(i);
          std::fprintf(stderr, "%s:%d: %s\n", f.file_name() ? f.file_name() : "?", f.line_number(), f.message());
        }
        std::exit(failures.size() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// For state that work on other threads may still meet while a program ends:
// runs `setup` in a re-run of this program, then `check` while exit runs,
// after the destructors of the static objects `setup` made (its handler is
// registered before them, so it runs after them). The test passes when
// `check` answers 0; another answer is the re-run's exit status.
inline void check_after_static_destruction(const std::function<void()>& setup, std::function<int()> check) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Never destroyed: the handler reads it after static objects are gone.
  static auto* const at_exit = new std::function<int()>;
  *at_exit = std::move(check);
  EXPECT_EXIT(
      {
        std::atexit([] { std::_Exit((*at_exit)()); });
        setup();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace orv::testing
