#include "orv/spec/markdown.hpp"

#include <string>

#include <gtest/gtest.h>

#include "orv/base/utf8.hpp"

namespace orv_spec::markdown {
namespace {

const FontSpec kBase = FontSpec::named(3);

// A compact picture of a run's style: b bold, i italic, c code, s strike,
// and the link target in brackets.
std::string look(const RunStyle& style) {
  std::string out;
  if (style.weight == kBoldWeight) out += 'b';
  if (style.italic) out += 'i';
  if (style.monospace) out += 'c';
  if (style.strikethrough) out += 's';
  if (style.link) out += "[" + *style.link + "]";
  return out;
}

// "text" then one "start-end:look" per run.
std::string render(std::string_view markdown) {
  const StyledText styled = parse_markdown(markdown, kBase);
  std::string out = styled.text;
  for (const StyledRun& run : styled.runs)
    out += " " + std::to_string(run.start) + "-" + std::to_string(run.end) + ":" + look(run.style);
  return out;
}

TEST(Markdown, CasesOfTheSyntaxTable) {
  struct Case {
    std::string_view markdown;
    std::string_view rendered;
  };
  constexpr Case cases[] = {
      {"a **b** c", "a b c 2-3:b"},
      {"**a *b* c**", "a b c 0-2:b 2-3:bi 3-5:b"},
      {"*a **b** c*", "a b c 0-2:i 2-3:i 3-5:i"},
      {"**a", "**a"},
      {"[x](", "[x]("},
      {"[x] (y)", "[x] (y)"},
      {"snake_case_name", "snakecasename 5-9:i"},
      {"\\*not italic\\*", "*not italic*"},
      {"\\q", "\\q"},
      {"`a*b*c`", "a*b*c 0-5:c"},
      {"`a\\`b`", "a`b 0-3:c"},
      {"[site]( page-2 )", "site 0-4:[page-2]"},
      {"~single~", "~single~"},
      {"~~gone~~", "gone 0-4:s"},
      {"****", ""},
      {"*a\nb*", "a\nb 0-3:i"},
      {"__u__ _v_", "u v 0-1:b 2-3:i"},
      {"**`x`**", "x 0-1:bc"},
      {"*`x`*", "x 0-1:ic"},
      {"~~*x*~~", "x 0-1:is"},
      {"[*a* b](u)", "a b 0-1:i[u] 1-3:[u]"},
      // A link goes on after its own ")", even when its text closed later.
      {"[a [b](in) c](out)", "a b c c](out) 0-2:[in] 2-3:[in] 3-5:[in]"},
      {"`unclosed", "`unclosed"},
      {"**a*", "*a 1-2:i"},
      {"a\\", "a\\"},
      {"é*ü*", "éü 2-4:i"},
  };
  for (const auto& [markdown, rendered] : cases) EXPECT_EQ(render(markdown), rendered) << markdown;
}

// Labels hand the text on as UTF-8, so bytes that are none must not come
// through, also where the markup is given up or sits in a link's target.
TEST(Markdown, BytesThatAreNoUtf8ReadAsReplacementCharacters) {
  struct Case {
    std::string_view markdown;
    std::string_view rendered;
  };
  constexpr Case cases[] = {
      {"a\xFF" "b", "a\uFFFD" "b"},
      {"*\xC3*", "\uFFFD 0-3:i"},
      {"`\xE2\x82`", "\uFFFD\uFFFD 0-6:c"},
      {"[x](\xF0)", "x 0-1:[\uFFFD]"},
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
  };
  for (const auto& [markdown, rendered] : cases) {
    const std::string shown = render(markdown);
    EXPECT_EQ(shown, rendered) << markdown;
    EXPECT_TRUE(orv::utf8::is_valid(shown)) << markdown;
  }
  // Past the budget the text is shown as written: every run of these links
  // would copy its long target. The budget counts the bytes given, not the
  // three each U+FFFD takes.
  std::string many_runs = "[\xFF";
  for (int i = 0; i < 10000; ++i) many_runs += "a*b*";
  many_runs += "](" + std::string(20000, 'u') + ")";
  std::string tripled_target = "[";
  for (int i = 0; i < 6; ++i) tripled_target += "a*b*";
  tripled_target += "c](" + std::string(100000, '\xFF') + ")";
  for (const std::string& markdown : {many_runs, tripled_target}) {
    const StyledText given_up = parse_markdown(markdown, kBase);
    EXPECT_TRUE(given_up.runs.empty()) << markdown.size();
    EXPECT_EQ(given_up.text, orv::utf8::sanitize(markdown));
  }
}

TEST(Markdown, LinkRunsAreUnderlinedInTheLinkRole) {
  const StyledText styled = parse_markdown("[site](page)", kBase);
  ASSERT_EQ(styled.runs.size(), 1u);
  const RunStyle& style = styled.runs[0].style;
  EXPECT_EQ(style.font, kBase);
  EXPECT_EQ(style.foreground, ColorRef::role(ThemeRole::Link));
  EXPECT_EQ(style.underline, TextDecoration{});
  EXPECT_FALSE(style.strikethrough);
  EXPECT_TRUE(styled.paragraphs.empty());
}

// Hostile labels: each of these would take exponential time or exhaust the
// call stack if trials were re-run or levels were nested calls.
TEST(Markdown, HundredThousandUnclosedOrNestedMarkersStayCheap) {
  constexpr int kCount = 100000;
  auto repeat = [](std::string_view unit, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += unit;
    return out;
  };
  const std::string inputs[] = {
      repeat("*", kCount - 1),       repeat("_", kCount - 1),         repeat("[", kCount),
      repeat("*_", kCount / 2),      repeat("*a_b~~c`", kCount / 8),  repeat("[a](", kCount / 4),
      repeat("**x", kCount / 3),     repeat("*_~~[", kCount / 5) + "](u)",
      repeat("[", kCount / 2) + "x" + repeat("](u)", kCount / 2),
      repeat("*a", kCount / 2) + repeat("a*", kCount / 2),
      repeat("_*", kCount / 2) + "x",
  };
  for (const std::string& input : inputs) {
    const StyledText styled = parse_markdown(input, kBase);
    EXPECT_LE(styled.text.size(), input.size() * 2) << input.substr(0, 12);
  }
}

// Hostile labels whose result, as the rules give it, grows quadratically
// with the input are shown as written; ones of the same shape but small
// still get their markup.
TEST(Markdown, ResultsThatWouldOutgrowTheInputAreShownAsWritten) {
  auto repeat = [](std::string_view unit, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += unit;
    return out;
  };
  // Links that go on after their ")" while their text closed later: the
  // text between is written once per enclosing link.
  auto rewalks = [&](int count) {
    return "_](x _ `)` ~~ " + repeat("[~~ ", count) + "[](x)~~ " + repeat("[~~ ", count) + "[](y *a c*";
  };
  // Every run of a link copies its target.
  const std::string target(20000, 'u');
  auto pieces = [&](int count) { return "[" + repeat("a*b*", count) + "](" + target + ")"; };
  // Nested link levels share the target without copying it.
  const std::string nested = repeat("[", 20000) + "x](" + target + ")";

  for (const std::string& input : {rewalks(4000), pieces(10000)}) {
    const StyledText styled = parse_markdown(input, kBase);
    EXPECT_EQ(styled.text, input);
    EXPECT_TRUE(styled.runs.empty());
  }
  for (const std::string& input : {rewalks(3), pieces(3), nested}) {
    const StyledText styled = parse_markdown(input, kBase);
    EXPECT_NE(styled.text, input);
    ASSERT_FALSE(styled.runs.empty());
  }
  EXPECT_EQ(parse_markdown(nested, kBase).runs.front().style.link, target);
}

TEST(Markdown, DeeplyNestedSpansCloseInOrder) {
  // Alternating markers nest 30 000 levels deep and all close.
  std::string input;
  for (int i = 0; i < 15000; ++i) input += "*x_";
  input += "y";
  for (int i = 0; i < 15000; ++i) input += "_*";
  const StyledText styled = parse_markdown(input, kBase);
  EXPECT_EQ(styled.text, std::string(15000, 'x') + "y");
  ASSERT_EQ(styled.runs.size(), 15001u);
  for (std::size_t i = 1; i < styled.runs.size(); ++i) EXPECT_EQ(styled.runs[i].start, styled.runs[i - 1].end);
}

}  // namespace
}  // namespace orv_spec::markdown
