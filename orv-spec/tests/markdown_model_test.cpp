// Random markdown built as a tree of spans whose meaning is known, written
// out and parsed, and compared with what the tree says: the plain text with
// escapes resolved, and one run per styled stretch of each span, in text
// order, with the flags of every enclosing span. The tree keeps to markdown
// that means one thing: a span's text begins and ends with a letter, holds
// no opener that begins with its own closer, and links hold no links and no
// "]"; inside those bounds it nests, repeats and abuts freely, with escapes,
// code, line feeds, characters of every width and targets padded with
// white space.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "orv/spec/markdown.hpp"
#include "orv/testing/model_seeds.hpp"
#include "styled_text_checks.hpp"

namespace orv_spec::markdown_model {
namespace {

const FontSpec kBase = FontSpec::named(3);

using Flags = styled_text_checks::MarkdownFlags;

// A piece of input with what it shows.
struct Piece {
  std::string_view markdown, shown;
};

// Text between spans: letters first and last, no delimiter of any span.
const Piece kWords[] = {
    {"a", "a"},
    {"word", "word"},
    {"x y", "x y"},
    {"a\nb", "a\nb"},
    {"a~b", "a~b"},  // one tilde is an ordinary character
    {"caf\xc3\xa9", "caf\xc3\xa9"},
    {"\xe2\x82\xac" "1", "\xe2\x82\xac" "1"},
    {"\xf0\x9f\x98\x80z", "\xf0\x9f\x98\x80z"},
    {"a(b)c", "a(b)c"},
    {"a!#b", "a!#b"},
    {"a \xe3\x80\x80 b", "a \xe3\x80\x80 b"},
    {"a\\qb", "a\\qb"},  // no escape before a letter
    {"a\\ b", "a\\ b"},
    {"a\\\xc3\xa9", "a\\\xc3\xa9"},
};

// Escapes of the markup's own characters, fine anywhere.
const Piece kEscapes[] = {
    {"\\*", "*"}, {"\\_", "_"}, {"\\~", "~"}, {"\\`", "`"}, {"\\[", "["}, {"\\\\", "\\"},
    {"\\!", "!"}, {"\\(", "("}, {"\\)", ")"}, {"\\{", "{"}, {"\\@", "@"}, {"\\/", "/"},
};

// What code shows literally; "]" only outside links.
const Piece kCodeText[] = {
    {"a*b*c", "a*b*c"}, {"x_y", "x_y"}, {"~~s~~", "~~s~~"}, {"[l]", "[l]"}, {"a\\`b", "a`b"},
    {"\\*", "*"},       {"\\q", "\\q"}, {"a b", "a b"},     {"**", "**"},   {"\xc3\xa9\n", "\xc3\xa9\n"},
};

// Link targets: padded with white space that is trimmed, holding markup that
// is never read.
const Piece kTargetCores[] = {{"page-2", "page-2"}, {"https://ex.org/a?b=1", "https://ex.org/a?b=1"},
                              {"a*b_c", "a*b_c"},  {"x [y] z", "x [y] z"},
                              {"(p", "(p"},         {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}};
constexpr std::string_view kTargetPads[] = {"", " ", "  ", "\t", "\n", "\xe3\x80\x80", "\xc2\xa0"};

// Openers of the spans with markup inside them.
struct Span {
  std::string_view opener;
  bool bold, italic, strike;
};
const Span kSpans[] = {{"**", true, false, false}, {"__", true, false, false}, {"*", false, true, false},
                       {"_", false, true, false},  {"~~", false, false, true}};

struct Expected {
  std::string text;
  std::vector<StyledRun> runs;
};

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  std::string markdown(Expected& expected) {
    Level top{Flags{}, "", false, expected};
    return level(top, 0);
  }

 private:
  // A level being written: its flags, its closer, whether it is inside a
  // link, where its unstyled-so-far text starts.
  struct Level {
    Flags flags;
    std::string_view closer;
    bool in_link;
    Expected& out;
    std::size_t pending = 0;

    void flush() {
      if (out.text.size() > pending && flags.styled())
        out.runs.push_back({styled_text_checks::markdown_style(flags, kBase), pending, out.text.size()});
      pending = out.text.size();
    }
  };

  unsigned pick(std::size_t n) { return static_cast<unsigned>(rng_() % n); }
  bool chance(unsigned percent) { return pick(100) < percent; }
  template <class T, std::size_t N>
  const T& one_of(const T (&table)[N]) {
    return table[pick(N)];
  }

  static std::string shown(Level& level, const Piece& piece) {
    level.out.text += piece.shown;
    return std::string(piece.markdown);
  }

  // The items of a level, beginning and ending with a word.
  std::string level(Level& self, int depth) {
    self.pending = self.out.text.size();
    std::string out = shown(self, one_of(kWords));
    for (unsigned i = 0, n = pick(depth == 0 ? 8 : 4); i < n; ++i) {
      const unsigned roll = pick(100);
      if (roll < 25) {
        out += shown(self, one_of(kEscapes));
      } else if (roll < 30 && !self.in_link) {
        out += shown(self, {"\\]", "]"});
      } else if (roll < 35 && !self.in_link) {
        out += shown(self, {"[x] (y)", "[x] (y)"});  // no "(" after "]": no link
      } else if (depth < 5) {
        out += child(self, depth);
      }
      out += shown(self, one_of(kWords));
    }
    self.flush();
    return out;
  }

  std::string child(Level& parent, int depth) {
    const unsigned roll = pick(100);
    std::string out;
    parent.flush();
    if (roll < 20) {
      // Code: its text is literal; it keeps the parent's flags and link.
      Flags flags = parent.flags;
      flags.code = true;
      Level code{flags, "`", parent.in_link, parent.out};
      code.pending = parent.out.text.size();
      out = "`";
      for (unsigned i = 0, n = 1 + pick(3); i < n; ++i) {
        const Piece& piece = one_of(kCodeText);
        if (parent.in_link && std::string_view(piece.markdown).find(']') != std::string_view::npos) continue;
        out += shown(code, piece);
      }
      out += shown(code, {"z", "z"});  // never a backslash before the closer
      code.flush();
      out += "`";
    } else if (roll < 35 && !parent.in_link) {
      Flags flags = parent.flags;
      flags.code = false;
      const Piece& core = one_of(kTargetCores);
      flags.link = std::string(core.shown);
      Level link{flags, "]", true, parent.out};
      out = "[" + level(link, depth + 1) + "](" + std::string(one_of(kTargetPads)) + std::string(core.markdown) +
            std::string(one_of(kTargetPads)) + ")";
    } else {
      const Span& span = one_of(kSpans);
      // An opener that begins with the parent's closer would close it.
      if (!parent.closer.empty() && span.opener.starts_with(parent.closer)) return child(parent, depth);
      Flags flags = parent.flags;
      flags.code = false;
      flags.bold |= span.bold, flags.italic |= span.italic, flags.strike |= span.strike;
      Level inner{flags, span.opener, parent.in_link, parent.out};
      out = std::string(span.opener) + level(inner, depth + 1) + std::string(span.opener);
    }
    parent.pending = parent.out.text.size();
    return out;
  }

  std::mt19937_64 rng_;
};

std::string shown(std::string_view text) { return styled_text_checks::shown_bytes(text); }

std::string shown(const std::vector<StyledRun>& runs) {
  std::string out;
  for (const StyledRun& run : runs)
    out += fmt::format("  [{},{}) b{} i{} code{} s{} link={}\n", run.start, run.end, run.style.weight.has_value(),
                       run.style.italic, run.style.monospace, run.style.strikethrough.has_value(),
                       run.style.link ? "'" + shown(*run.style.link) + "'" : "-");
  return out;
}

TEST(MarkdownModel, NestedSpansParseAsTheTreeThatWroteThem) {
  orv::testing::for_each_model_seed(1, 4000, [&](std::uint64_t seed) {
    Expected expected;
    const std::string source = Generator(seed).markdown(expected);
    const StyledText actual = markdown::parse_markdown(source, kBase);
    if (actual.text != expected.text || actual.runs != expected.runs || !actual.paragraphs.empty()) {
      ADD_FAILURE() << "seed " << seed << "\nmarkdown '" << shown(source) << "'\nexpected '" << shown(expected.text)
                    << "'\n" << shown(expected.runs) << "actual '" << shown(actual.text) << "'\n" << shown(actual.runs);
      return;
    }
  });
}

}  // namespace
}  // namespace orv_spec::markdown_model
