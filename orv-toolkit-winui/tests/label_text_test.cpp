/*
 * Drives the label functions against a fake shim, whose log shows what text reached the native
 * label. Styled text is split into pieces at its run bounds, and text with a themed colour is
 * recorded so that a theme change can send it again. Text on one line is cut to the width given to
 * fit_label_text, while the full text is kept so that it can be cut afresh. These records live
 * outside the fixture, which clears them after each test.
 */
#include "orv/toolkit_winui/label_text.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "orv/base/utf8.hpp"
#include "orv/testing/fake_shim.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_spec::StyledRun;

// Bounds are byte offsets with an exclusive end: run(6, 11) picks "world" out of "hello world".
StyledRun run(std::uint64_t start, std::uint64_t end) {
  StyledRun styled;
  styled.start = start;
  styled.end = end;
  styled.style.weight = 6;
  return styled;
}

class LabelText : public ::testing::Test {
 protected:
  // Leftovers would reach the next test, and there are tests here that expect fit_texts or
  // applier_snapshot() to be empty.
  ~LabelText() override {
    winui_state().fit_texts.borrow_mut()->clear();
    winui_state().run_labels.borrow_mut()->clear();
    theme_forget(label, ThemeAspect::LabelRuns);
  }
  std::vector<std::string> added_texts() const {
    std::vector<std::string> texts;
    for (const auto& call : shim.calls())
      if (call.entry == "orv_xaml_label_runs_add") texts.push_back(*call.text(1));
    return texts;
  }
  // Declared before the label because members are initialised in order, and the label's
  // initialiser already calls a shim entry.
  orv::testing::FakeShim shim;
  ElementHandle* label = orv_xaml_label_new("", 0);
};

TEST_F(LabelText, RunsAndThePlainTextBetweenThem) {
  // The text after the last run is added even when it is empty, hence the third piece.
  apply_label_runs(label, 9, "hello world", {run(6, 11)}, orv_spec::light_palette());
  EXPECT_EQ(added_texts(), (std::vector<std::string>{"hello ", "world", ""}));
  EXPECT_EQ(shim.last("orv_xaml_label_runs_clear").integer(1), 9);
  const auto calls = shim.calls();
  EXPECT_EQ(calls[calls.size() - 2].integer(2), 1);  // bold
  EXPECT_EQ(calls.back().integer(5), 1000);
}

TEST_F(LabelText, RunsOutsideTheTextOrInsideACharacterAreSkipped) {
  // The é takes bytes 3 and 4, so the text is six bytes long. A skipped run loses only its style:
  // "caf" and "!" still arrive as plain pieces.
  apply_label_runs(label, 0, "caf\u00e9!", {run(0, 4), run(3, 5), run(5, 99)}, orv_spec::light_palette());
  // 0..4 ends inside the "é", 3..5 is the "é", 5..99 lies past the end.
  EXPECT_EQ(added_texts(), (std::vector<std::string>{"caf", "\u00e9", "!"}));
  shim.clear_log();
  apply_label_runs(label, 0, "plain", {}, orv_spec::light_palette());
  EXPECT_EQ(shim.last("orv_xaml_label_set_text").text(1), "plain");
}

TEST_F(LabelText, RunFlagsAndSizes) {
  orv_spec::RunStyle style;
  style.italic = true;
  style.monospace = true;
  style.foreground = orv_spec::ColorRef(orv_geometry::Rgba{1, 0, 0, 1});
  style.underline = orv_spec::TextDecoration{};
  style.typography_b = true;
  EXPECT_EQ(run_flags(style), 2u | 4u | 16u | 64u | 256u);
  // Sizes become thousandths, with halves rounded away from zero: 1.2345 gives 1234.5 and then
  // 1235. NaN turns into 0, and 1e12 is held at the 32-bit maximum.
  EXPECT_EQ(run_size(1.2345), 1235);
  EXPECT_EQ(run_size(-1.2345), -1235);
  EXPECT_EQ(run_size(NAN), 0);
  EXPECT_EQ(run_size(1e12), 2147483647);
}

TEST_F(LabelText, ThemedRunColoursAreRecorded) {
  StyledRun themed = run(0, 2);
  themed.style.foreground = orv_spec::ColorRef(orv_spec::RoleColor{orv_spec::ThemeRole::Link, std::nullopt});
  apply_styled_text(label, 0, "hi", {run(0, 2)});
  EXPECT_TRUE(applier_snapshot().empty());
  apply_styled_text(label, 0, "hi", {themed});
  ASSERT_EQ(applier_snapshot().size(), 1u);
  shim.clear_log();
  // No text is passed here, so the pieces must come from what apply_styled_text recorded.
  winui_reapply_theme();
  EXPECT_EQ(added_texts(), (std::vector<std::string>{"hi", ""}));
}

TEST_F(LabelText, SingleLineLabelsAreFittedAtTheirKnownWidth) {
  // Each code point measures 1, the ellipsis too, so a width of 4 holds four characters.
  shim.on("orv_xaml_label_text_size", [](orv::testing::FakeCall& call) {
    call.result = static_cast<double>(orv::utf8::count_code_points(*call.text(1)));
  });
  orv_core::tree::LabelLines lines;
  lines.truncation = 1;  // the start is cut
  apply_label_lines(label, false, lines, "abcdef", true);
  EXPECT_EQ(shim.count("orv_xaml_label_set_text_named"), 0u);  // no width known yet
  fit_label_text(label, 4);
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(1), "\u2026def");
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(2), "abcdef");
  // The width of 4 is remembered from the last fit, so new text is cut without a new width.
  refit_label_text(label, "uvwxyz!");
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(1), "\u2026yz!");
  EXPECT_EQ(label_text_for_update(label), std::make_pair(std::string("uvwxyz!"), true));
  // Two lines are never fitted: the full text comes back.
  lines.line_limit = 2;
  apply_label_lines(label, true, lines, "uvwxyz!", true);
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(1), "uvwxyz!");
  shim.clear_log();
  fit_label_text(label, 4);
  EXPECT_EQ(shim.count("orv_xaml_label_set_text_named"), 0u);
  // One wrapped line is, from its next width on.
  lines.line_limit = 1;
  apply_label_lines(label, true, lines, "abcdef", true);
  fit_label_text(label, 4);
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(1), "\u2026def");
}

TEST_F(LabelText, AnEllipsisAtTheEndIsTheShimsOwn) {
  shim.on("orv_xaml_label_text_size", [](orv::testing::FakeCall& call) {
    call.result = static_cast<double>(orv::utf8::count_code_points(*call.text(1)));
  });
  orv_core::tree::LabelLines lines;
  lines.truncation = 2;
  apply_label_lines(label, false, lines, "abcdef", true);
  fit_label_text(label, 4);
  // The cut falls inside the text: two characters, the ellipsis and one character fill the width
  // of 4.
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(1), "ab\u2026f");
  // Cut at the end from now on: the full text is shown again, and the
  // label's width no longer refits it.
  lines.truncation = 0;
  apply_label_lines(label, false, lines, "abcdef", true);
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(1), "abcdef");
  EXPECT_TRUE(winui_state().fit_texts.borrow()->empty());
  shim.clear_log();
  fit_label_text(label, 3);
  refit_label_text(label, "ghijkl");
  EXPECT_EQ(shim.count("orv_xaml_label_set_text_named"), 0u);
  EXPECT_EQ(shim.count("orv_xaml_label_text_size"), 0u);
}

}  // namespace
}  // namespace orv_toolkit_winui
