/*
 * Feeds small pieces of markup to StyledText::from_markup and checks what comes back: the plain
 * text, the style runs and the paragraphs. Run and paragraph bounds are byte offsets into the
 * finished text with the end excluded, so a run from 6 to 9 covers bytes 6, 7 and 8. Most tests go
 * through read(), which fixes the base font, and compare styles with plain() or bold(), built on
 * that same font. Text that keeps the base style yields no run. The last tests feed in large
 * inputs to bound the runs, the copies of link targets and the peak heap use.
 */
#include "orv/spec/styled_text.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "orv/testing/heap_use.hpp"

namespace orv_spec {
namespace {

const FontSpec kBase = FontSpec::named(6);

StyledText read(std::string_view markup) { return StyledText::from_markup(markup, kBase); }

RunStyle plain() { return RunStyle::plain(kBase); }
RunStyle bold() {
  RunStyle style = plain();
  style.weight = kBoldWeight;
  return style;
}

TEST(Markup, TextsOfTheReaderTable) {
  struct Case {
    std::string_view markup;
    std::string_view text;
  };
  // White space folds to one space, across tags too, and breaks become a line feed only between
  // pieces of text: "a<br><br>b" gets one, "a<br>" none. Entities are decoded once, so "&amp;lt;"
  // stops at "&lt;", and what cannot be decoded, such as the surrogate D800, stays as written. A
  // byte that is not UTF-8 becomes U+FFFD, three bytes long. That literal is split in two because
  // a hex escape would take the following a as another digit.
  constexpr Case cases[] = {
      {"Hello   <b>big</b>  world", "Hello big world"},
      {"  x", " x"},
      {"a<br><br>b", "a\nb"},
      {"a<br>", "a"},
      {"<p>one</p><p>two</p>", "one\ntwo"},
      {"&amp;lt;", "&lt;"},
      {"&foo;", "&foo;"},
      {"& x", "& x"},
      {"&#x1F600;", "\U0001F600"},
      {"&#xD800;", "&#xD800;"},
      {"&#X41;", "&#X41;"},
      {"&#;", "&#;"},
      {"&#x+41;&#+66;&#39;&apos;&quot;&gt;", "AB''\">"},
      {"a&nbsp;&#10; b", "a b"},
      {"&amp", "&amp"},
      {"x <b", "x"},
      {"a<script>if (x < 1) {}</SCRIPT>b", "ab"},
      {"a<style>p{}", "a"},
      {"line\n\n  next", "line next"},
      {"<p>a</p>\n  <p>b</p>", "a\nb"},
      {"<b>", ""},
      {"</b></p></ul>x", "x"},
      {"\xff" "a", "\xef\xbf\xbd" "a"},
  };
  for (const auto& [markup, text] : cases) EXPECT_EQ(read(markup).text, text) << markup;
}

// Offsets count the folded text and not the markup: "Hello " is 6 bytes once its three spaces are
// one, so the run starts at 6. Text outside block tags makes no paragraph entry.
TEST(Markup, BoldRunCoversTheBoldWord) {
  const StyledText styled = read("Hello   <b>big</b>  world");
  // ASSERT leaves the test at once, so runs[0] below is not read from an empty vector.
  ASSERT_EQ(styled.runs.size(), 1u);
  EXPECT_EQ(styled.runs[0], (StyledRun{bold(), 6, 9}));
  EXPECT_TRUE(styled.paragraphs.empty());
}

TEST(Markup, ClosingTagsPopWhateverIsOnTop) {
  // The closing b pops the level that img pushed, so z stays bold and the
  // touching bold runs merge into one.
  const StyledText styled = read("<b>x<img>y</b>z");
  EXPECT_EQ(styled.text, "xyz");
  ASSERT_EQ(styled.runs.size(), 1u);
  EXPECT_EQ(styled.runs[0], (StyledRun{bold(), 0, 3}));
}

// The skipped content adds no bytes, so b starts at byte 1, right where a ended, and the two bold
// pieces form one run from 0 to 2.
TEST(Markup, StyleContentIsSkippedWithoutBreakingTheRun) {
  const StyledText styled = read("<b>a<style>p{}</style>b</b>");
  EXPECT_EQ(styled.text, "ab");
  ASSERT_EQ(styled.runs.size(), 1u);
  EXPECT_EQ(styled.runs[0], (StyledRun{bold(), 0, 2}));
}

TEST(Markup, Lists) {
  struct Case {
    std::string_view markup;
    ListMarker marker;
    std::uint32_t first, second;
  };
  // Items count from 0 in a ul and from 1 in an ol. An li outside a list is marked Bullet and
  // keeps the number 0, however many follow.
  constexpr Case cases[] = {
      {"<ul><li>a</li><li>b</li></ul>", ListMarker::Item, 0, 1},
      {"<ol><li>a</li><li>b</li></ol>", ListMarker::Item, 1, 2},
      {"<li>a</li><li>b</li>", ListMarker::Bullet, 0, 0},
  };
  for (const auto& [markup, marker, first, second] : cases) {
    const StyledText styled = read(markup);
    EXPECT_EQ(styled.text, "a\nb") << markup;
    ASSERT_EQ(styled.paragraphs.size(), 2u) << markup;
    EXPECT_EQ(styled.paragraphs[0].marker, marker);
    EXPECT_EQ(styled.paragraphs[0].number, first);
    EXPECT_EQ(styled.paragraphs[1].number, second);
    EXPECT_EQ(styled.paragraphs[0].list_depth, 0);
    EXPECT_EQ(styled.paragraphs[0].start, 0u);
    EXPECT_EQ(styled.paragraphs[0].end, 2u);  // includes the line feed
    EXPECT_EQ(styled.paragraphs[1].start, 2u);
    EXPECT_EQ(styled.paragraphs[1].end, 3u);  // the final line feed is gone
  }
}

TEST(Markup, NestedListsCountTheirDepth) {
  // Depth starts at 0 for the outer list, so b is at 1. The inner ol keeps a count of its own and
  // starts it at 1.
  const StyledText styled = read("<ul><li>a<ol><li>b</li></ol></li></ul>");
  EXPECT_EQ(styled.text, "a\nb");
  ASSERT_EQ(styled.paragraphs.size(), 2u);
  EXPECT_EQ(styled.paragraphs[1].list_depth, 1);
  EXPECT_EQ(styled.paragraphs[1].number, 1u);
}

TEST(Markup, BlockCss) {
  // A length is read up to where its number ends, so "6pxpx" gives 6, while "x" holds no number
  // and leaves the indent at 0. The quote has no CSS: its 24 comes from the tag itself.
  const StyledText styled = read(
      R"(<p style="text-align: right; margin-top: 4px; margin-bottom: 6pxpx; margin-left: x">a</p>)"
      R"(<blockquote>q</blockquote><div style="text-align:center">c</div>)");
  EXPECT_EQ(styled.text, "a\nq\nc");
  ASSERT_EQ(styled.paragraphs.size(), 3u);
  EXPECT_EQ(styled.paragraphs[0].alignment, TextAlignment::End);
  EXPECT_EQ(styled.paragraphs[0].space_before, 4.0);
  EXPECT_EQ(styled.paragraphs[0].space_after, 6.0);
  EXPECT_EQ(styled.paragraphs[0].indent, 0.0);
  EXPECT_EQ(styled.paragraphs[1].indent, 24.0);
  EXPECT_EQ(styled.paragraphs[2].alignment, TextAlignment::Center);
}

TEST(Markup, BlockLengthsThatAreNoFiniteNumberChangeNothing) {
  // Paragraph lengths reach the text layout, which cannot place a paragraph
  // an endless or not-a-number distance away.
  constexpr std::string_view kLengths[] = {"inf", "-infinity", "NaN", "nan px", "1e400px"};
  for (std::string_view length : kLengths) {
    // Names the length in a failure below. 1e400 belongs in this table because it exceeds the
    // largest double, about 1.8e308.
    SCOPED_TRACE(length);
    const std::string css = fmt::format("margin-top: {0}; margin-bottom: {0}; margin-left: {0}", length);
    const StyledText styled = read("<blockquote style=\"" + css + "\">q</blockquote>");
    ASSERT_EQ(styled.paragraphs.size(), 1u);
    EXPECT_EQ(styled.paragraphs[0].space_before, 0.0);
    EXPECT_EQ(styled.paragraphs[0].space_after, 0.0);
    EXPECT_EQ(styled.paragraphs[0].indent, 24.0);  // the block quote's own indent stays
  }
}

TEST(Markup, Links) {
  StyledText styled = read(R"(<a href="x">l</a>)");
  ASSERT_EQ(styled.runs.size(), 1u);
  EXPECT_EQ(styled.runs[0].style.link, "x");
  // Without an href the tag changes no style, so its text has no run.
  EXPECT_TRUE(read("<a>l</a>").runs.empty());
  // Values are read as written; an unclosed quote means no value.
  EXPECT_EQ(read("<A HREF=Https://Ex.org/A title=t>l</a>").runs.at(0).style.link, "Https://Ex.org/A");
  // at() throws when the run is missing, which fails the test, so these lines need no size check
  // first.
  EXPECT_EQ(read("<a href=/trips\ttitle=t>l</a>").runs.at(0).style.link, "/trips") << "a tab ends it too";
  EXPECT_TRUE(read(R"(<a href="x>l</a>)").runs.empty());
  // Another attribute that merely ends in "href" is not the link.
  styled = read(R"(<a data-href="evil" href="good">l</a>)");
  EXPECT_EQ(styled.runs.at(0).style.link, "good");
  EXPECT_TRUE(read(R"(<a data-href="evil">l</a>)").runs.empty());
}

TEST(Markup, InlineCss) {
  // Text that keeps the base style has no run, so an empty list has to be read as plain();
  // indexing it would be out of range.
  auto style_of = [](std::string_view css) {
    const StyledText styled = read("<span style=\"" + std::string(css) + "\">t</span>");
    return styled.runs.empty() ? plain() : styled.runs[0].style;
  };
  EXPECT_EQ(style_of("color: rgb(255, 0, 0)").foreground, ColorRef(Rgba{1, 0, 0, 1}));
  EXPECT_EQ(style_of("color: #00F").foreground, ColorRef(Rgba{0, 0, 1, 1}));
  // Bare numbers are taken as fractions from 0 to 1, whereas the parts of rgb() run to 255.
  EXPECT_EQ(style_of("background-color: 0 0.5 1").background, ColorRef(Rgba{0, 0.5, 1, 1}));
  // A point is 4/3 of a pixel, so 12pt is size 16. Absolute sizes replace the font and leave
  // size_scale at 1, while percent and em set the scale instead: 150% gives 1.5 and 2em gives 2.
  EXPECT_EQ(style_of("font-size: 12pt").font, FontSpec::size(16));
  EXPECT_EQ(style_of("font-size: 12pt").size_scale, 1.0);
  EXPECT_EQ(style_of("font-size: 150%").size_scale, 1.5);
  EXPECT_EQ(style_of("font-size: 2em").size_scale, 2.0);
  EXPECT_EQ(style_of("font-size: 20px").font, FontSpec::size(20));
  EXPECT_EQ(style_of("font-size: large").size_scale, 1.0);
  EXPECT_TRUE(style_of("font-style: oblique").italic);
  EXPECT_EQ(style_of("font-weight: bold").weight, kBoldWeight);
  // Bold begins at 600, and 599 leaves the weight unset. The long numbers further down hold to the
  // same limit by value and not by digit count: leading zeros neither overflow nor make a number
  // large.
  EXPECT_EQ(style_of("font-weight: +600").weight, kBoldWeight);
  EXPECT_FALSE(style_of("font-weight: 599").weight);
  // A number past every integer type is still a number above 599.
  EXPECT_EQ(style_of("font-weight: 99999999999999999999").weight, kBoldWeight);
  EXPECT_EQ(style_of("font-weight: +0000000000000000000600").weight, kBoldWeight);
  EXPECT_FALSE(style_of("font-weight: -99999999999999999999").weight);
  EXPECT_FALSE(style_of("font-weight: 00000000000000000000599").weight);
  EXPECT_TRUE(style_of("font-family: 'Courier New'").monospace);
  EXPECT_TRUE(style_of("text-decoration: underline line-through").underline);
  EXPECT_TRUE(style_of("text-decoration: underline line-through").strikethrough);
  // The space before the colon, the empty declaration and the lone word must be passed over
  // without producing a colour.
  EXPECT_TRUE(style_of("COLOR : red ; ; nonsense").foreground == std::nullopt);
}

TEST(Markup, AnUnlistedNamedBaseStyleComparesUnequalToAnExplicitSize) {
  // Style numbers past 10 name no text style, yet they share a tag with sizes.
  const FontSpec unlisted = FontSpec::named(11);
  EXPECT_NE(FontSpec::size(12), unlisted);
  EXPECT_NE(unlisted, FontSpec::size(12));
  // Both sides hold the number 12, once as a size and once as a style number, and must still
  // differ.
  EXPECT_NE(FontSpec::family(12, "Trip Sans"), FontSpec::named(12));
  const StyledText styled = StyledText::from_markup("<span style=\"font-size: 12px\">t</span>", unlisted);
  // A span equal to its base style would get no run, so this one appears only if size 12 differs
  // from the unlisted base font.
  ASSERT_EQ(styled.runs.size(), 1u);
  EXPECT_EQ(styled.runs[0].style.font, FontSpec::size(12));
}

// The first markup needs the delimiter x because it contains a closing parenthesis followed by a
// quote, which would end a plain raw string early.
TEST(Markup, InheritedValuesAreReplacedNotCombined) {
  // A colour that does not parse removes the inherited one.
  StyledText styled = read(R"x(<span style="color:#f00">a<span style="color: rgb(255,0)">b</span></span>)x");
  // rgb(255,0) has two parts instead of three, so b ends up with no colour and the red run covers
  // only a, byte 0.
  ASSERT_EQ(styled.runs.size(), 1u);
  EXPECT_EQ(styled.runs[0].end, 1u);
  // A face that is not monospace turns monospace off inside code.
  styled = read(R"(<code>a<span style="font-family: serif">b</span></code>)");
  ASSERT_EQ(styled.runs.size(), 1u);
  EXPECT_EQ(styled.runs[0].end, 1u);
}

TEST(Markup, HeadingKeepsNothingOfTheEnclosingStyle) {
  const StyledText styled = read(R"(<span style="color:#0f0"><h2>T</h2></span>)");
  ASSERT_EQ(styled.runs.size(), 1u);
  // The expected style is built from the base font alone: bold and the 1.5 of an h2, without the
  // green of the span around it.
  RunStyle heading = bold();
  heading.size_scale = 1.5;
  EXPECT_EQ(styled.runs[0].style, heading);
}

TEST(Markup, RunsEndingInTrimmedSpaceAreClamped) {
  const StyledText styled = read("<b>bold </b><br>é<i>x</i>");
  EXPECT_EQ(styled.text, "bold\néx");
  // The é takes two bytes, so the text is bold at 0 to 4, the line feed at 4, é at 5 to 7 and x at
  // 7 to 8. The bold run lost its trailing space to the break. Its end is only bounded: 5 still
  // covers no more than the line feed, anything later would style the é.
  ASSERT_EQ(styled.runs.size(), 2u);
  EXPECT_EQ(styled.runs[0].start, 0u);
  EXPECT_LE(styled.runs[0].end, 5u);
  EXPECT_EQ(styled.runs[1].start, 7u);
  EXPECT_EQ(styled.runs[1].end, 8u);
}

TEST(Markup, AStyledLeadingSpaceTrimmedAtABreakStylesNothingAfterIt) {
  RunStyle heading = plain();
  heading.size_scale = 1.5;
  heading.weight = kBoldWeight;
  struct Case {
    std::string_view markup;
    std::string_view text;
    std::vector<StyledRun> runs;
  } cases[] = {
      {"<i> </i><br>x", "x", {}},
      {"<span style=\"color: red\">\t</span><h2>T</h2>", "T", {{heading, 0, 1}}},
      {"<b> </b><p>a<b>b</b>", "ab", {{bold(), 1, 2}}},
  };
  for (const Case& c : cases) {
    const StyledText styled = read(c.markup);
    EXPECT_EQ(styled.text, c.text) << c.markup;
    EXPECT_EQ(styled.runs, c.runs) << c.markup;
  }
}

TEST(Markup, DeepNestingAndUnclosedTagsStayLinear) {
  std::string markup;
  // Nothing is closed, so 200000 levels are open at the end. Only the first a stands outside an i;
  // the later ones share one style and merge into a single run from 1 to 100000.
  for (int i = 0; i < 100000; ++i) markup += "<b>a<i>";
  const StyledText styled = read(markup);
  EXPECT_EQ(styled.text.size(), 100000u);
  ASSERT_EQ(styled.runs.size(), 2u);  // "a" bold, then the rest bold italic
  EXPECT_EQ(styled.runs[1].end, 100000u);
}

TEST(Markup, LongLinkTargetsAroundManyTagsStayLinear) {
  const std::string target = "https://example.org/" + std::string(20000, 'p');
  std::string nested = "<a href=\"" + target + "\">";
  for (int i = 0; i < 5000; ++i) nested += "<b>";
  nested += "x";
  std::string alternating = "<a href=\"" + target + "\">";
  // Plain and italic letters alternate, so no neighbours merge and 2000 turns make 4000 runs, each
  // with the link.
  for (int i = 0; i < 2000; ++i) alternating += "x<i>x</i>";

  // Nesting alone copies nothing: the one run keeps its link.
  const StyledText deep = read(nested);
  ASSERT_EQ(deep.runs.size(), 1u);
  EXPECT_EQ(deep.runs[0].style.link, target);
  // 4000 runs of a 20 kB target would be 80 MB from 38 kB of markup: the
  // text stays, the runs are given up.
  const StyledText many = read(alternating);
  EXPECT_EQ(many.text, std::string(4000, 'x'));
  EXPECT_TRUE(many.runs.empty());
  // A few runs of the same target are kept.
  const StyledText few = read("<a href=\"" + target + "\">a<b>b</b>c</a>");
  ASSERT_EQ(few.runs.size(), 3u);
  EXPECT_EQ(few.runs[2].style.link, target);
}

// Attribution markup comes from map sources; whatever it holds, the reader
// needs a small multiple of it. Each case is about 2 MiB; the text alone may
// take three bytes per input byte.
TEST(Markup, MemoryStaysWithinASmallMultipleOfTheInput) {
  constexpr std::size_t kInput = 2 << 20;
  // Each unit strains another part: tags without a name, unclosed nesting, paragraphs, links and
  // runs that cannot merge.
  for (std::string_view unit : {"<>", "<b>x<>", "<p>", "<a><a href=x>", "<i>x</i>x<u>x</u>"}) {
    std::string markup;
    while (markup.size() < kInput) markup += unit;
    std::size_t peak = 0;
    {
      // Created after the markup is built, and read while styled is still alive, so the peak
      // includes the finished result and not just the working memory.
      const orv::testing::HeapUse heap;
      const StyledText styled = read(markup);
      peak = heap.peak_bytes();
    }
    // For 2 MiB of markup the limit is 64 MiB.
    EXPECT_LT(peak, 32 * kInput) << unit;
  }
}

}  // namespace
}  // namespace orv_spec
