// Random texts laid out in random styles and widths, checked against what a
// plain model of the text knows: where its grapheme clusters and paragraphs
// are. Texts mix words, words too long for any line, runs of spaces, tabs,
// every kind of line break, combining marks, emoji sequences, right-to-left
// words, NUL and stray bytes, in runs of their own looks. Every answer is in
// range; lines cover the text in order and fit the width; caret stops are
// the clusters' edges; a caret's point hits that caret; a range's boxes span
// its carets; a text split into blocks answers as one layout. Wider texts
// add more fonts, empty paragraphs, tabs among right-to-left words, texts
// longer than a block and widths on a cluster's edge or under a letter's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/utf16_offsets.hpp"
#include "orv/testing/model_seeds.hpp"
#include "font_engine_complaints.hpp"

namespace orv_ui::text_layout_model {
namespace {

constexpr double kEps = 0.01;

// A piece of text as the clusters it is made of.
struct Token {
  std::vector<std::string> clusters;
  bool right_to_left = false;
  bool bad = false;  // NUL or bytes that are not UTF-8
};

std::vector<std::string> letters(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t from = at;
    orv::utf8::decode(text, at);
    out.emplace_back(text.substr(from, at - from));
  }
  return out;
}

const std::vector<Token>& tokens() {
  static const std::vector<Token> all = [] {
    std::vector<Token> t;
    for (const char* word : {"a", "hello", "WWW", "it's", "mm", "Fly,"}) t.push_back({letters(word)});
    t.push_back({letters(std::string(30, 'm'))});  // wider than most lines
    t.push_back({letters(" ")});
    t.push_back({letters("    ")});
    t.push_back({{"\t"}});
    t.push_back({{"\n"}});
    t.push_back({{"\r\n"}});
    t.push_back({{"\r"}});
    t.push_back({{"e\xCC\x81"}});                  // e and an acute accent
    t.push_back({{"a\xCC\x88\xCC\xA3", "x"}});     // two marks on one letter
    t.push_back({{"\xF0\x9F\x98\x80"}});           // U+1F600, a surrogate pair
    t.push_back({{"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"}});  // a ZWJ family
    t.push_back({{"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"}});  // a thumb with a skin tone
    t.push_back({{"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"}});  // a flag
    t.push_back({letters("\xE6\x97\xA5\xE6\x9C\xAC")});   // CJK
    t.push_back({letters("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"), true});  // Arabic
    t.push_back({letters("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"), true});          // Hebrew
    t.push_back({{std::string(1, '\0')}, false, true});
    t.push_back({{"\xFF"}, false, true});
    return t;
  }();
  return all;
}

// The wider texts also hold empty paragraphs, spaces before breaks, tabs
// among right-to-left words, more marks and emoji sequences.
const std::vector<Token>& wide_tokens() {
  static const std::vector<Token> all = [] {
    std::vector<Token> t(tokens().begin(), tokens().end() - 2);
    t.push_back({{"\n", "\n"}});
    t.push_back({{"\r\n", "\r\n"}});
    t.push_back({{" ", "\n"}});
    t.push_back({{"\t", "\n"}});
    t.push_back({{"\xD9\x85", "\t", "\xD8\xB1"}, true});                  // Arabic letters about a tab
    t.push_back({{"\xD7\xA9", "\t", "1", "2", "\t", "\xD7\x9C"}, true});    // Hebrew, digits and tabs
    t.push_back({{"o\xCC\x82\xCC\x83\xCC\x84\xCC\x85"}});                // four marks on one letter
    t.push_back({{"\xE2\x9D\xA4\xEF\xB8\x8F"}});                           // a heart and a variation selector
    t.push_back({{"1\xEF\xB8\x8F\xE2\x83\xA3"}});                          // a keycap
    t.push_back({{"\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88"}});  // a rainbow flag
    t.push_back({{"\xF0\x9F\x87\xAB"}});                                     // a lone regional indicator
    t.insert(t.end(), tokens().end() - 2, tokens().end());
    return t;
  }();
  return all;
}

bool is_break(const std::string& cluster) { return cluster == "\n" || cluster == "\r" || cluster == "\r\n"; }
bool is_blank(const std::string& cluster) { return cluster == " " || cluster == "\t"; }

// The UTF-16 offset of each cluster's start, and the text's end.
std::vector<std::size_t> cluster_edges(const std::vector<std::string>& clusters) {
  std::vector<std::size_t> edges{0};
  for (const std::string& cluster : clusters) edges.push_back(edges.back() + orv::utf8::utf16_length(cluster));
  return edges;
}

struct Case {
  std::vector<std::string> clusters;
  std::vector<TextRun> runs;
  TextStyle style;
  double width = INFINITY;
  std::size_t block_bytes = kTextBlockBytes;
  bool right_to_left_text = false, bad = false;
  std::string where;
};

// `wide` texts are drawn from more tokens, in shorter runs of more fonts;
// some are longer than a block, and some widths fall on a cluster's edge.
Case random_case(std::mt19937_64& random, std::uint64_t seed, bool wide = false) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  Case c;
  const std::vector<Token>& from = wide ? wide_tokens() : tokens();
  const std::size_t count = pick(26);
  // Regional indicators pair up from the first of a row of them: a lone
  // one before a flag takes the flag's first as its pair.
  auto indicator = [](std::string_view s) {
    return s.size() >= 4 && s.substr(0, 3) == "\xF0\x9F\x87" && static_cast<unsigned char>(s[3]) >= 0xA6;
  };
  auto add = [&](const std::string& cluster) {
    if (!c.clusters.empty() && c.clusters.back() == "\r" && cluster == "\n") {
      c.clusters.back() += cluster;  // one break, as the clusters take it
    } else if (indicator(cluster)) {
      for (std::size_t i = 0; i + 4 <= cluster.size(); i += 4) {
        const std::string one = cluster.substr(i, 4);
        if (!c.clusters.empty() && c.clusters.back().size() == 4 && indicator(c.clusters.back()))
          c.clusters.back() += one;
        else
          c.clusters.push_back(one);
      }
    } else {
      c.clusters.push_back(cluster);
    }
  };
  for (std::size_t i = 0; i < count; ++i) {
    // NUL and stray bytes now and then, not in most texts.
    const Token& token = from[pick(from.size() - (pick(6) == 0 ? 0 : 2))];
    c.right_to_left_text |= token.right_to_left;
    c.bad |= token.bad;
    for (const std::string& cluster : token.clusters) add(cluster);
  }
  // Longer than a block: the paragraphs again and again, with breaks.
  if (wide && pick(10) == 0 && !c.clusters.empty()) {
    const std::vector<std::string> once = c.clusters;
    std::size_t bytes = 0;
    for (const std::string& cluster : once) bytes += cluster.size();
    while (bytes <= kTextBlockBytes + 64) {
      add("\n");
      bytes += 1;
      for (const std::string& cluster : once) add(cluster);
      for (const std::string& cluster : once) bytes += cluster.size();
    }
  }
  // Runs cut at cluster edges, each with looks of its own or none.
  std::size_t at = 0;
  while (at < c.clusters.size() || c.runs.empty()) {
    const std::size_t end = std::min(c.clusters.size(), at + 1 + pick(wide ? 5 : 12));
    TextRun run;
    for (std::size_t i = at; i < end; ++i) run.text += c.clusters[i];
    if (pick(4) == 0) run.bold = pick(2) == 0;
    if (pick(5) == 0) run.italic = true;
    if (pick(5) == 0) run.font_size = std::vector<double>{8, 20, 31}[pick(3)];
    if (pick(wide ? 3 : 6) == 0)
      run.font_family = wide ? std::vector<std::string>{"Consolas", "Noto Sans Arabic", "Noto Sans CJK JP",
                                                        "DejaVu Sans"}[pick(4)]
                             : "Consolas";
    run.underline = pick(6) == 0;
    c.runs.push_back(std::move(run));
    at = end;
  }
  TextStyle& s = c.style;
  s.font_size = std::vector<double>{9, 14, 14, 24}[pick(4)];
  s.wrapping = pick(2) == 0 ? TextWrapping::wrap : TextWrapping::no_wrap;
  s.trimming = pick(3) == 0 ? TextTrimming::character_ellipsis : TextTrimming::none;
  s.max_lines = std::vector<int>{0, 0, 0, 1, 2, 3}[pick(6)];
  s.direction = pick(4) == 0 ? FlowDirection::right_to_left : FlowDirection::left_to_right;
  s.alignment = std::vector<TextAlignment>{TextAlignment::left, TextAlignment::center, TextAlignment::right,
                                           TextAlignment::justify}[pick(4)];
  s.character_spacing = std::vector<double>{0, 0, 0, 150, -80}[pick(5)];
  s.line_height = std::vector<double>{0, 0, 0, 25}[pick(4)];
  c.width = std::vector<double>{0, 0.5, 4, 25, 60, 60, 140, 1e7, INFINITY, NAN}[pick(10)];
  c.block_bytes = std::vector<std::size_t>{kTextBlockBytes, 0, 3, 12}[pick(4)];
  std::string text;
  for (const TextRun& run : c.runs) text += run.text;
  if (wide) {
    s.max_lines = std::vector<int>{0, 0, 1, 2, 3, 5}[pick(6)];
    s.character_spacing = std::vector<double>{0, 0, 150, -80, 40, -40, 300}[pick(7)];
    s.font_family = std::vector<std::string>{"Segoe UI", "Segoe UI", "Consolas", "Noto Sans Arabic"}[pick(4)];
    const std::size_t way = pick(4);
    if (way == 0) {
      c.width = std::vector<double>{0, 1, 0.5, 2, 3}[pick(5)];  // narrower than any letter
    } else if (way == 1 && !c.clusters.empty()) {
      // Where a cluster ends on one unwrapped line, a hair either side.
      TextStyle one_line = s;
      one_line.wrapping = TextWrapping::no_wrap, one_line.max_lines = 0, one_line.trimming = TextTrimming::none;
      const TextLayout unwrapped(c.runs, one_line, INFINITY);
      const std::vector<std::size_t> edges = cluster_edges(c.clusters);
      const double x = unwrapped.caret(edges[1 + pick(edges.size() - 1)]).x;
      c.width = std::max(0.0, std::abs(x) + std::vector<double>{0, 0.01, -0.01, 0.5}[pick(4)]);
    }
  }
  c.where = "seed " + std::to_string(seed) + ": " + ::testing::PrintToString(text) + " width " +
            std::to_string(c.width) + " wrap " + std::to_string(int(s.wrapping)) + " trim " +
            std::to_string(int(s.trimming)) + " max lines " + std::to_string(s.max_lines) + " rtl " +
            std::to_string(int(s.direction)) + " align " + std::to_string(int(s.alignment)) + " blocks " +
            std::to_string(c.block_bytes) + " spacing " + std::to_string(s.character_spacing) + " family " +
            s.font_family + " size " + std::to_string(s.font_size) + " runs";
  for (const TextRun& run : c.runs)
    c.where += " [" + std::to_string(run.text.size()) + (run.bold ? (*run.bold ? " bold" : " normal") : "") +
               (run.italic ? " italic" : "") + (run.font_size ? " " + std::to_string(*run.font_size) : "") +
               (run.font_family ? " " + *run.font_family : "") + (run.underline ? " underline" : "") + "]";
  return c;
}

bool finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

double largest_font(const Case& c) {
  double size = c.style.font_size;
  for (const TextRun& run : c.runs) size = std::max(size, run.font_size.value_or(0));
  return size;
}

bool in_cjk_font(const Case& c) {
  return c.style.font_family == "Noto Sans CJK JP" ||
         std::ranges::any_of(c.runs, [](const TextRun& run) { return run.font_family == "Noto Sans CJK JP"; });
}

bool trims(const TextStyle& style) { return style.trimming != TextTrimming::none || style.max_lines > 0; }

// Every offset of a short text up to `last`, a sample of a long one's and
// the last few; rows of points 7 px apart, some forty down a tall layout.
std::vector<std::size_t> offsets_up_to(std::size_t units, std::size_t last) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < units; i += units > kTextBlockBytes ? 17 : 1) out.push_back(i);
  for (std::size_t i = units; i <= last; ++i) out.push_back(i);
  return out;
}
double row_step(double height) { return std::max(7.0, height / 40); }

// Whatever the text: every answer is in range and made of numbers.
void expect_answers_in_range(const TextLayout& layout, std::size_t units, const std::string& where) {
  const Size size = layout.size();
  ASSERT_TRUE(std::isfinite(size.width) && std::isfinite(size.height)) << where;
  ASSERT_GE(layout.line_count(), 1) << where;
  for (std::size_t i : offsets_up_to(units, units + 2)) {
    const Rect caret = layout.caret(i);
    ASSERT_TRUE(finite(caret)) << where << " caret " << i;
    EXPECT_GE(caret.height, 0) << where << " caret " << i;
    // Over the layout: the font engine sizes a caret by the font, which may
    // be taller than its line (a line height of its own, an empty last line).
    EXPECT_TRUE(caret.y + caret.height >= -kEps && caret.y <= size.height + kEps) << where << " caret " << i;
    const TextLayout::Line line = layout.line_at(i);
    EXPECT_TRUE(line.start <= line.end && line.end <= line.next && line.next <= units)
        << where << " line at " << i << ": " << line.start << " " << line.end << " " << line.next;
    for (bool rightward : {false, true}) {
      if (i > units) continue;
      const FontEngineComplaints complaints;
      EXPECT_LE(layout.caret_moved_visually(i, rightward), units) << where << " move from " << i;
      EXPECT_EQ(complaints.count(), 0) << where << " move from " << i;
    }
  }
  for (const Rect& box : layout.range_boxes(0, units + 2)) {
    ASSERT_TRUE(finite(box)) << where;
    EXPECT_TRUE(box.y >= -kEps && box.y + box.height <= size.height + kEps) << where << " box";
  }
  for (double y = -5; y < size.height + 10; y += row_step(size.height))
    for (double x = -10; x < std::min(size.width, 400.0) + 20; x += 11)
      EXPECT_LE(layout.hit_test({x, y}), units) << where << " at " << x << "," << y;
}

// A layout in blocks answers as one layout of the whole text.
void expect_answers_of_one_layout(const TextLayout& one, const TextLayout& layout, const TextStyle& one_style,
                                  std::size_t units, const std::string& where) {
  // The font engine spaces a justified, trimmed line by the paragraphs
  // before it in its layout: a letter-spaced one may keep the space after
  // its ellipsis in one layout and not in another.
  const double spacing = one_style.character_spacing / 1000.0 * one_style.font_size;
  if (one_style.alignment == TextAlignment::justify && trims(one_style) && spacing != 0)
    EXPECT_NEAR(layout.size().width, one.size().width, std::abs(spacing) + kEps) << where;
  else
    EXPECT_EQ(layout.size().width, one.size().width) << where;
  EXPECT_EQ(layout.size().height, one.size().height) << where;
  EXPECT_EQ(layout.line_count(), one.line_count()) << where;
  for (std::size_t i : offsets_up_to(units, units)) {
    // Between the two characters of a CR LF is no caret stop.
    const std::size_t byte = utf16_to_byte_offset(one.text(), i);
    if (byte > 0 && one.text()[byte - 1] == '\r' && one.text()[byte] == '\n') continue;
    // A caret on an empty line is sized by the font the line's layout
    // starts in, which a block after a lone CR break does not follow; no
    // caret shows in a text of several fonts.
    const Rect a = layout.caret(i), b = one.caret(i);
    const TextLayout::Line empty = one.line_at(i);
    if (trims(one_style)) {
      // Carets among the characters an ellipsis hides stand anywhere.
    } else if (empty.start == empty.end) {
      EXPECT_EQ(a.x, b.x) << where << " caret " << i;
    } else
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.height == b.height) << where << " caret " << i << ": " << a.x << "," << a.y << " h " << a.height << " vs " << b.x << "," << b.y << " h " << b.height;
    const TextLayout::Line la = layout.line_at(i), lb = one.line_at(i);
    EXPECT_TRUE(la.start == lb.start && la.end == lb.end && la.next == lb.next) << where << " line at " << i;
    // A caret moves across a block's edge as in one layout (checked in
    // short texts: a move in one layout of a long one costs a pass over it).
    for (bool rightward : {false, true})
      if (!trims(one_style) && units <= 256) {
        EXPECT_EQ(layout.caret_moved_visually(i, rightward), one.caret_moved_visually(i, rightward))
            << where << " move " << (rightward ? "right" : "left") << " from " << i;
      }
  }
  if (trims(one_style)) return;
  for (double y = -5; y < one.size().height + 10; y += row_step(one.size().height))
    for (double x = -10; x < std::min(one.size().width, 400.0) + 20; x += 11)
      EXPECT_EQ(layout.hit_test({x, y}), one.hit_test({x, y})) << where << " at " << x << "," << y;
}

// The extent of the boxes of [from, to): left, right, top, bottom.
struct Extent {
  double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
};
Extent extent_of(const TextLayout& layout, std::size_t from, std::size_t to) {
  Extent e;
  if (to <= from) return e;
  for (const Rect& box : layout.range_boxes(from, to - from)) {
    e.left = std::min(e.left, box.x), e.right = std::max(e.right, box.x + box.width);
    e.top = std::min(e.top, box.y), e.bottom = std::max(e.bottom, box.y + box.height);
  }
  return e;
}

void check(const Case& c) {
  const TextLayout layout(c.runs, c.style, c.width, c.block_bytes);
  const std::string& where = c.where;
  const std::size_t units = orv::utf8::utf16_length(layout.text());
  expect_answers_in_range(layout, units, where);
  if (c.block_bytes != kTextBlockBytes || layout.text().size() > kTextBlockBytes)
    expect_answers_of_one_layout(TextLayout(c.runs, c.style, c.width, SIZE_MAX), layout, c.style, units, where);
  if (c.bad || ::testing::Test::HasFatalFailure()) return;

  const std::vector<std::size_t> edges = cluster_edges(c.clusters);
  // Every cluster edge of a short text, a sample of a long one's: each
  // stop costs a pass over the whole text.
  const std::size_t stride = layout.text().size() > kTextBlockBytes ? 31 : 1;
  // Caret stops are the clusters' edges, forward and back.
  for (std::size_t k = 0; k < edges.size(); k += stride) {
    EXPECT_EQ(caret_stop_beside(layout.text(), edges[k], true), edges[std::min(k + 1, edges.size() - 1)])
        << where << " stop after " << edges[k];
    EXPECT_EQ(caret_stop_beside(layout.text(), edges[k], false), edges[k == 0 ? 0 : k - 1])
        << where << " stop before " << edges[k];
  }

  // Lines cover the text in order; each ends before its line break or at a
  // wrap, and every cluster edge in it answers it.
  const bool wraps = c.style.wrapping == TextWrapping::wrap && std::isfinite(c.width) && c.width > 0;
  const bool trimmed = trims(c.style);
  std::vector<TextLayout::Line> lines;
  std::size_t k = 0;  // the cluster the line starts at
  for (std::size_t at = 0;;) {
    const TextLayout::Line line = layout.line_at(at);
    ASSERT_EQ(line.start, at) << where;
    lines.push_back(line);
    std::size_t end_k = k;
    while (end_k < c.clusters.size() && edges[end_k] < line.end) ++end_k;
    ASSERT_EQ(edges[end_k], line.end) << where << " a line ends at a cluster's edge";
    for (std::size_t i = k; i < end_k; ++i) EXPECT_FALSE(is_break(c.clusters[i])) << where << " a break inside";
    // The last line a line limit allows ends where the text is cut.
    const bool cut = c.style.max_lines > 0 && int(lines.size()) == c.style.max_lines && line.next == units;
    if (line.end < line.next && !cut) {
      ASSERT_LT(end_k, c.clusters.size()) << where;
      EXPECT_TRUE(is_break(c.clusters[end_k]) && edges[end_k + 1] == line.next) << where << " ends at a break";
    } else if (line.end < line.next) {
      EXPECT_EQ(layout.line_at(units).end, line.end) << where << " past the cut";
    } else {
      EXPECT_TRUE(line.next == units || wraps || trimmed) << where << " a wrap where nothing wraps at " << at;
    }
    for (std::size_t i = k; i <= end_k; ++i)
      if (edges[i] < line.next || (edges[i] == line.end && line.end < line.next) || line.next == units) {
        EXPECT_EQ(layout.line_at(edges[i]).start, line.start) << where << " edge " << edges[i];
      }
    // Each line fits the width unless one cluster is wider.
    // (Left-to-right text only: mixed directions reorder the spaces a line
    // ends in among its words.)
    if (wraps && !trimmed && c.style.character_spacing == 0 && c.style.alignment != TextAlignment::justify &&
        !c.right_to_left_text) {
      std::size_t last = end_k;
      while (last > k && is_blank(c.clusters[last - 1])) --last;  // spaces may hang past the edge
      // Where not even the first cluster fits, the font engine may keep a
      // few that join in one line.
      const Extent first = last > k + 1 ? extent_of(layout, line.start, edges[k + 1]) : Extent{};
      if (last > k + 1 && first.right - first.left <= c.width) {
        // A word broken between characters ends in the hyphen the font
        // engine adds, which may reach past the width: as wide as any
        // letter in a monospaced font, 0.6 of its size. Where no break
        // fits, the engine takes the one that reaches least far, so a line
        // of one word (or the rest of one) may instead keep its last
        // letters, narrower than that hyphen, past the width; the hyphen it
        // weighs is that of the first font in the paragraph that needed one,
        // a whole em in the CJK font. Such a line broken inside its word
        // then also ends in the hyphen of its own font: two hyphens past.
        const bool in_a_word = end_k < c.clusters.size() && last == end_k && !is_break(c.clusters[end_k]);
        const bool one_word = std::none_of(c.clusters.begin() + k, c.clusters.begin() + last, is_blank);
        const int hyphens = in_a_word && one_word ? 2 : in_a_word || one_word ? 1 : 0;
        const double hyphen = (in_cjk_font(c) ? 1.01 : 0.61) * largest_font(c);
        const Extent e = extent_of(layout, line.start, edges[last]);
        EXPECT_LE(e.right - e.left, c.width + hyphens * hyphen + 0.5) << where << " line at " << at;
      }
    }
    if (line.next >= units) break;
    ASSERT_GT(line.next, at) << where;
    at = line.next;
    k = end_k;
    while (edges[k] < at) ++k;
  }
  // A line limit holds for the whole text: more paragraphs than it allows
  // show exactly that many lines, and an empty last line is cut with them.
  const int limit = c.style.max_lines;
  if (limit > 0) {
    EXPECT_LE(layout.line_count(), limit) << where;
    const auto paragraphs = 1 + std::count_if(c.clusters.begin(), c.clusters.end(), is_break);
    if (paragraphs > limit) { EXPECT_EQ(layout.line_count(), limit) << where; }
  }
  const bool ends_in_break = !c.clusters.empty() && is_break(c.clusters.back());
  if (ends_in_break && (limit == 0 || int(lines.size()) < limit)) {
    const TextLayout::Line last = layout.line_at(units);
    EXPECT_TRUE(last.start == units && last.end == units && last.next == units) << where << " the empty last line";
  }
  if (!trimmed) { EXPECT_EQ(int(lines.size()) + (ends_in_break ? 1 : 0), layout.line_count()) << where; }

  // Lines stack down the layout in order, within its size.
  double bottom = 0;
  for (const TextLayout::Line& line : lines) {
    const Extent e = extent_of(layout, line.start, line.end);
    if (line.end == line.start) continue;
    EXPECT_GE(e.top, bottom - kEps) << where << " line at " << line.start << " stacks";
    EXPECT_LE(e.bottom, layout.size().height + kEps) << where;
    bottom = e.bottom;
  }

  // Left-to-right text shown whole: a caret's point hits it, carets move
  // right along the text and a range's boxes span its carets. (Not where
  // the text's negative letter spacing may outweigh a space of a run in a
  // smaller font, nor where it spaces a cluster's marks, which a font
  // without the precomposed letter (the CJK one, or any for several marks)
  // shapes as glyphs of their own: carets step back there, and a visual
  // move or a point skips them.)
  const bool spaced_marks = c.style.character_spacing != 0 &&
                            std::ranges::any_of(c.clusters, [](const std::string& cluster) {
                              return !is_break(cluster) && letters(cluster).size() > 1;
                            });
  const bool steps_back =
      c.style.character_spacing < 0 && (spaced_marks || std::ranges::any_of(c.runs, [&](const TextRun& run) {
                                          return run.font_size.value_or(c.style.font_size) < c.style.font_size;
                                        }));
  if (c.right_to_left_text || c.style.direction == FlowDirection::right_to_left || trimmed || steps_back) return;
  for (std::size_t k2 = 0; k2 < edges.size(); k2 += stride) {
    const std::size_t i = edges[k2];
    const Rect caret = layout.caret(i);
    // On an empty line the font engine may size the caret by a larger font
    // of the line before, reaching over it.
    const TextLayout::Line line = layout.line_at(i);
    if (line.start < line.end) {
      EXPECT_EQ(layout.hit_test({caret.x + kEps, caret.y + caret.height / 2}), i) << where << " hit at caret " << i;
    }
    EXPECT_EQ(layout.caret_moved_visually(i, true), edges[std::min(k2 + 1, edges.size() - 1)])
        << where << " right from " << i;
    EXPECT_EQ(layout.caret_moved_visually(i, false), edges[k2 == 0 ? 0 : k2 - 1]) << where << " left from " << i;
  }
  // The font set has no emoji: the font engine shows their code points as
  // boxes and may shape a few clusters as one (a run of regional
  // indicators), so carets inside do not meet the boxes' edges.
  // So too with the emoji look's selector and the keycap's mark: the
  // engine spaces the selector in a range's box but not at the caret after
  // it, and leaves the keycap's box out of its cluster's.
  for (std::string_view emoji : {"\xF0\x9F", "\xEF\xB8\x8F", "\xE2\x83\xA3"})
    if (layout.text().find(emoji) != std::string::npos) return;
  // Spaced marks of their own widen their cluster's box past its caret.
  if (spaced_marks) return;
  for (const TextLayout::Line& line : lines)
    for (std::size_t a = 0; a + 1 < edges.size(); a += stride) {
      if (edges[a] < line.start || edges[a] >= line.end) continue;
      for (std::size_t b = a + 1; b < edges.size() && edges[b] <= line.end; b += 3) {
        // A caret where a line wraps stands at the start of the next.
        if (layout.line_at(edges[b]).start != line.start) continue;
        const std::vector<Rect> boxes = layout.range_boxes(edges[a], edges[b] - edges[a]);
        const double x0 = layout.caret(edges[a]).x, x1 = layout.caret(edges[b]).x;
        if (x1 - x0 < kEps) continue;
        // Side by side, a box a stretch of one font, from caret to caret.
        const Extent e = extent_of(layout, edges[a], edges[b]);
        double widths = 0;
        for (const Rect& box : boxes) widths += box.width;
        EXPECT_NEAR(e.left, x0, kEps) << where << " range " << edges[a] << "-" << edges[b];
        EXPECT_NEAR(e.right, x1, kEps) << where << " range " << edges[a] << "-" << edges[b];
        EXPECT_NEAR(widths, x1 - x0, kEps) << where << " range " << edges[a] << "-" << edges[b];
      }
    }
}

TEST(TextLayoutModel, RandomTextsAnswerAsTheirClustersAndLinesSay) {
  orv::testing::for_each_model_seed(1, 400, [&](std::uint64_t seed) {
    std::mt19937_64 random(seed);
    check(random_case(random, seed));
  });
}

TEST(TextLayoutModel, WiderRandomTextsAnswerAsTheirClustersAndLinesSay) {
  orv::testing::for_each_model_seed(1, 100, [&](std::uint64_t seed) {
    std::mt19937_64 random(seed);
    check(random_case(random, seed, true));
  });
}

// An edit of a random text: a run's text grown or shrunk at either end, a
// run taken out or repeated, or its looks changed.
std::vector<TextRun> edited(std::mt19937_64& random, const std::vector<TextRun>& runs) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<TextRun> out = runs;
  const std::size_t r = pick(out.size());
  TextRun& run = out[r];
  static const std::vector<std::string> pieces = {"x",    " ",    "  ",   "\n",   "\r\n", "\r",
                                                  " \r", "\r\r", " \n", "\n\n", "\t",   "word "};
  switch (pick(6)) {
    case 0: run.text.insert(0, pieces[pick(pieces.size())]); break;
    case 1: run.text += pieces[pick(pieces.size())]; break;
    case 2:
      if (out.size() > 1) out.erase(out.begin() + static_cast<std::ptrdiff_t>(r));
      break;
    case 3: out.insert(out.begin() + static_cast<std::ptrdiff_t>(r), run); break;
    case 4: run.bold = !run.bold.value_or(false); break;
    default: {
      // The last character of the run, when it is one byte.
      if (!run.text.empty() && static_cast<unsigned char>(run.text.back()) < 0x80) run.text.pop_back();
    }
  }
  return out;
}

// A layout that takes over the blocks of the one before an edit answers as
// one laid out afresh.
TEST(TextLayoutModel, EditedRandomTextsAnswerAsTheirFreshLayout) {
  orv::testing::for_each_model_seed(1, 200, [&](std::uint64_t seed) {
    std::mt19937_64 random(seed);
    Case c = random_case(random, seed, true);
    if (c.block_bytes == kTextBlockBytes) c.block_bytes = 0;
    TextLayout earlier(c.runs, c.style, c.width, c.block_bytes);
    auto after = std::make_shared<const std::vector<TextRun>>(edited(random, c.runs));
    const TextLayout taking(after, c.style, c.width, c.block_bytes, &earlier);
    const TextLayout one(*after, c.style, c.width, SIZE_MAX);
    const std::size_t units = orv::utf8::utf16_length(one.text());
    std::string text;
    for (const TextRun& run : *after) text += run.text;
    const std::string where = c.where + " edited to " + ::testing::PrintToString(text);
    expect_answers_in_range(taking, units, where);
    expect_answers_of_one_layout(one, taking, c.style, units, where);
  });
}

}  // namespace
}  // namespace orv_ui::text_layout_model
