#include <gtest/gtest.h>

#include "orv/pieces/leaves/label.hpp"
#include "orv/testing/log_capture.hpp"

namespace orv_pieces::leaves {
namespace {

StyledRun run(std::uint64_t start, std::uint64_t end) {
  StyledRun r;
  r.style.italic = true;
  r.start = start;
  r.end = end;
  return r;
}

struct RunCase {
  const char* name;
  std::string text;
  std::vector<StyledRun> runs;
  std::string error;
};

TEST(LabelContent, RejectedRunsAreLoggedAndTheTextRendersUnstyled) {
  const std::vector<RunCase> cases{
      {"overlap",
       "abcdef",
       {run(0, 3), run(2, 5)},
       "run 1 starts at 2 but the previous run ends at 3 — runs must be ascending and "
       "non-overlapping"},
      {"past the end", "abcdef", {run(0, 7)}, "run 0 ends at 7 but the text is 6 bytes"},
      {"inverted", "abcdef", {run(3, 1)}, "run 0 has an inverted range 3..1"},
      {"split start",
       "a\xC3\xA9"
       "b",
       {run(2, 4)},
       "run 0 range 2..4 splits a multi-byte character"},
      {"split end",
       "a\xC3\xA9"
       "b",
       {run(0, 2)},
       "run 0 range 0..2 splits a multi-byte character"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    orv::testing::LogCapture log;
    LabelStyle style;
    LabelContent content = LabelPiece::build_content(style, c.text, c.runs);
    EXPECT_EQ(content.text, c.text);
    EXPECT_TRUE(content.runs.empty());
    EXPECT_EQ(log.messages(kLogTarget), (std::vector<std::string>{"label runs ignored: " + c.error +
                                                                  "; the text renders unstyled"}));
    EXPECT_EQ(style.text, c.text);
    EXPECT_TRUE(style.runs.empty());
  }
}

TEST(LabelContent, ValidRunsAreKeptAsGivenWithoutALinkOrInheritedParts) {
  orv::testing::LogCapture log;
  LabelStyle style;
  const std::vector<StyledRun> runs{run(0, 1), run(3, 3), run(3, 4)};
  LabelContent content = LabelPiece::build_content(style,
                                                   "a\xC3\xA9"
                                                   "b",
                                                   runs);
  EXPECT_EQ(content.runs, runs);
  EXPECT_EQ(style.runs, runs);
  EXPECT_TRUE(log.lines().empty());
}

TEST(LabelContent, ALinkOrInheritedPartMakesRunsCoverTheWholeText) {
  LabelStyle style;
  style.link = "https://example.org/terms";
  style.underline = orv_spec::TextDecoration{std::nullopt, 1};
  StyledRun own_link = run(4, 6);
  own_link.style.link = "https://example.org/own";
  LabelContent content = LabelPiece::build_content(style, "abcdefgh", {run(2, 4), own_link});

  const orv_spec::RunStyle base = style.base_run_style();
  ASSERT_EQ(content.runs.size(), 4u);
  EXPECT_EQ(content.runs[0], (StyledRun{base, 0, 2})) << "the gap before the first run";
  EXPECT_TRUE(content.runs[1].style.italic);
  EXPECT_EQ(content.runs[1].style.link, style.link) << "a missing link takes the label's";
  EXPECT_EQ(content.runs[1].style.underline, style.underline);
  EXPECT_EQ(content.runs[2].style.link, "https://example.org/own") << "a run's own link stays";
  EXPECT_EQ(content.runs[3], (StyledRun{base, 6, 8})) << "the rest of the text";
}

TEST(LabelContent, ALinkAloneCoversAPlainTextWithOneRun) {
  LabelStyle style;
  style.link = "https://example.org";
  LabelContent content = LabelPiece::build_content(style, "© Map data", {});
  ASSERT_EQ(content.runs.size(), 1u);
  EXPECT_EQ(content.runs[0].start, 0u);
  EXPECT_EQ(content.runs[0].end, content.text.size());
  EXPECT_EQ(content.runs[0].style.link, "https://example.org");
}

TEST(LabelContent, MarkdownReplacesTheGivenRunsAndKeepsTheSourceForRebuilds) {
  LabelStyle style;
  style.markdown = true;
  LabelContent content = LabelPiece::build_content(style, "see **this**", {run(0, 99)});
  EXPECT_EQ(content.text, "see this");
  ASSERT_EQ(content.runs.size(), 1u);
  EXPECT_EQ(content.runs[0].start, 4u);
  EXPECT_EQ(content.runs[0].end, 8u);
  EXPECT_EQ(style.source, "see **this**");
  EXPECT_EQ(style.text, "see this");
}

}  // namespace
}  // namespace orv_pieces::leaves
