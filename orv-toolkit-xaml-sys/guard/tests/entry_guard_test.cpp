/*
 * Checks that run_guarded contains each kind of throw, that describe gives the handler the right
 * code and message, and that the line builders return exact text. The lines are compared as
 * strings, so these tests do not call report.
 */
#include "orv/xaml_sys/entry_guard.hpp"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace g = orv_toolkit_xaml_sys::entry_guard;

namespace {

TEST(EntryGuard, ContainsEveryKindOfFailureAndKeepsCompletedSteps) {
  int steps = 0;
  g::run_guarded([&] { ++steps; throw g::PlatformError(0x80070005u, "Access is denied."); });
  g::run_guarded([&] { ++steps; throw std::runtime_error("boom"); });
  g::run_guarded([&] { ++steps; throw 42; });
  // Each body counts before it throws, so 3 shows that all of them ran and that no throw escaped.
  EXPECT_EQ(steps, 3);
}

TEST(EntryGuard, TellsTheCatchHandlerWhatFailed) {
  g::Failure seen;
  auto keep = [&](const g::Failure& failure) { seen = failure; };
  g::run_guarded([] { throw g::PlatformError(0x887A0005u, "device removed"); }, keep);
  // Comparing the optional with a number also fails when no code is set.
  EXPECT_EQ(seen.code, 0x887A0005u);
  EXPECT_EQ(seen.message, "device removed");
  g::run_guarded([] { throw std::runtime_error("plain"); }, keep);
  EXPECT_FALSE(seen.code);
  EXPECT_EQ(seen.message, "plain");
  // seen still holds "plain" here, so the empty message below proves that the handler ran again.
  g::run_guarded([] { throw 1; }, keep);
  EXPECT_FALSE(seen.code);
  EXPECT_EQ(seen.message, "");
}

TEST(EntryGuard, AThrowingCatchHandlerIsContainedToo) {
  // No expectation is needed: run_guarded is noexcept, so an escaping exception would end the test
  // program.
  g::run_guarded([] { throw 1; }, [](const g::Failure&) { throw std::runtime_error("again"); });
}

TEST(EntryGuard, ReportLinesPadCodesToEightUpperCaseDigits) {
  const g::Failure platform{0xABCu, "msg"};
  // This message must not appear in the line, because the failure has no code.
  const g::Failure other{std::nullopt, "ignored"};
  EXPECT_EQ(g::window_init_failed(platform),
            "orv-toolkit-winui: XAML Islands init failed: hr=0x00000ABC msg\n");
  EXPECT_EQ(g::window_init_failed(other),
            "orv-toolkit-winui: XAML Islands init failed (unknown C++ exception)\n");
  EXPECT_EQ(g::capture_threw(platform), "orv-toolkit-winui: capture threw hr=0x00000ABC msg\n");
  EXPECT_EQ(g::bitmap_render_failed(platform), "orv-toolkit-winui: bitmap render failed: msg\n");
  EXPECT_EQ(g::canvas_update_failed(platform), "orv-toolkit-winui: canvas update failed: msg\n");
}

// A platform message may hold outside text; a line feed or an escape byte
// in it must not forge a line or drive the terminal the line goes to.
TEST(EntryGuard, ReportLinesEscapeControlCharactersOfTheMessage) {
  const g::Failure platform{0x57u, "not \"x\x1b[2J\r\nFAKE\""};
  // The quotes pass unchanged; the escape, carriage return and line feed become visible text.
  const std::string escaped = "not \"x\\u{1b}[2J\\r\\nFAKE\"";
  EXPECT_EQ(g::window_init_failed(platform),
            "orv-toolkit-winui: XAML Islands init failed: hr=0x00000057 " + escaped + "\n");
  EXPECT_EQ(g::capture_threw(platform), "orv-toolkit-winui: capture threw hr=0x00000057 " + escaped + "\n");
  EXPECT_EQ(g::bitmap_render_failed(platform), "orv-toolkit-winui: bitmap render failed: " + escaped + "\n");
  EXPECT_EQ(g::canvas_update_failed(platform), "orv-toolkit-winui: canvas update failed: " + escaped + "\n");
}

}  // namespace
