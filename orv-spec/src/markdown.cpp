// Inline markdown. Each opener starts a trial: a nested level that ends at
// its closer (the span succeeds) or at the end of the input (it fails, its
// output is dropped and the opener stays a plain character). Run naively,
// every unclosed opener inside another one doubles the work, and every
// nesting level is a call.
//
// The way out: a level tests its own closer first at every position, and
// otherwise takes a step that does not depend on which closer it has. So the
// positions a level visits form a chain p -> next(p) -> ... that all levels
// share, and a level with closer c starting at p closes at the first chain
// position where c stands. Computing next() and those first positions from
// the end of the input backwards answers every trial in constant time; a
// second pass then walks only the trials that succeed, on an explicit stack,
// and writes the text and runs.

#include "orv/spec/markdown.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "orv/base/utf8.hpp"

namespace orv_spec::markdown {
namespace {

// Closers of the levels that parse markup inside them; code levels (closed by
// a backtick) see only escapes and their closer and have a chain of their own.
enum Closer : std::uint8_t { DoubleStar, DoubleUnderscore, Star, Underscore, Tilde, Bracket, kCloserCount, Backtick, None };

constexpr std::array<std::string_view, kCloserCount> kCloserText = {"**", "__", "*", "_", "~~", "]"};

constexpr std::size_t kNever = static_cast<std::size_t>(-1);

// What a result may hold, per input byte plus a floor. Markup only shrinks
// text, and every run costs markup, so only hostile input comes near: a link
// goes on after its ")" even when its text closed later, so the text between
// is written again, and nested such links repeat it quadratically; and every
// run of a link copies its target.
struct Budget {
  std::size_t per_byte, floor;
  std::size_t of(std::size_t input) const { return per_byte * input + floor; }
};
constexpr Budget kTextBudget{4, 4096};
constexpr Budget kRunBudget{1, 1024};
constexpr Budget kLinkBudget{16, 64 * 1024};  // bytes of link targets over all runs

constexpr bool is_ascii_punctuation(char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

struct InlineStyle {
  bool bold = false, italic = false, code = false, strike = false;
  std::optional<std::string_view> link;  // the target, in the input: levels copy styles
  bool styled() const { return bold || italic || code || strike || link; }
};

// What a non-code level does at one position when its closer is not there.
struct Step {
  enum Kind { Escape, Char, Trial } kind = Char;
  std::size_t length = 1;   // bytes taken by Escape and Char
  Closer closer = None;     // Trial: the child's closer
  std::size_t start = 0;    // Trial: where the child begins
  std::size_t resume = 0;   // Trial: where a successful link goes on; 0 for spans
  std::string_view target;  // Trial of a link: its target, untrimmed
  bool succeeds = false;    // Trial: whether the child closes
  std::size_t next = 0;     // the position after this step
};

// Positions in the tables are `Position`s: 32 bits for any text short
// enough, which halves the memory the tables take and fill.
template <class Position>
class MarkdownParser {
 public:
  // `given` is the size of the text as the caller gave it, which the budget
  // counts: bytes read as U+FFFD take three in `input`.
  MarkdownParser(std::string_view input, std::size_t given, const FontSpec& base_font)
      : input_(input), n_(input.size()), given_(given), base_font_(base_font) {}

  StyledText parse() && {
    solve_trials();
    if (write_output()) {
      write_runs();
    } else {
      // Past the budget: the text as written, without markup.
      out_ = StyledText{};
      out_.text = std::string(input_);
    }
    return std::move(out_);
  }

 private:
  bool escape_at(std::size_t p) const {
    return input_[p] == '\\' && p + 1 < n_ && is_ascii_punctuation(input_[p + 1]);
  }
  std::size_t char_length(std::size_t p) const {
    std::size_t end = p;
    orv::utf8::decode(input_, end);
    return end - p;
  }
  // The closers that stand at p, as a bit set indexed by Closer.
  unsigned closers_at(std::size_t p) const {
    const char c = input_[p];
    const bool doubled = p + 1 < n_ && input_[p + 1] == c;
    switch (c) {
      case '*': return 1u << Star | (doubled ? 1u << DoubleStar : 0u);
      case '_': return 1u << Underscore | (doubled ? 1u << DoubleUnderscore : 0u);
      case '~': return doubled ? 1u << Tilde : 0u;
      case ']': return 1u << Bracket;
      default: return 0u;
    }
  }

  // Where a level whose chain passes `p` closes, or kNever.
  std::size_t closes(Closer c, std::size_t p) const {
    if (p >= n_) return kNever;
    const Position close = c == Backtick ? answers_[p].code_close : answers_[p].close[c];
    return close == kNone ? kNever : close;
  }

  Step step_at(std::size_t p) const {
    Step step;
    if (escape_at(p)) {
      step.kind = Step::Escape;
      step.length = 2;
      step.next = p + 2;
      return step;
    }
    const char c = input_[p];
    const char after = p + 1 < n_ ? input_[p + 1] : '\0';
    std::size_t opener = 0;
    if (c == '*' || c == '_') {
      const bool doubled = after == c;
      step.closer = doubled ? (c == '*' ? DoubleStar : DoubleUnderscore) : (c == '*' ? Star : Underscore);
      opener = doubled ? 2 : 1;
    } else if (c == '`') {
      step.closer = Backtick;
      opener = 1;
    } else if (c == '~' && after == '~') {
      step.closer = Tilde;
      opener = 2;
    } else if (c == '[') {
      const std::size_t bracket = next_bracket_[p + 1];
      if (bracket + 1 < n_ && input_[bracket + 1] == '(' && next_paren_[bracket + 2] < n_) {
        const std::size_t paren = next_paren_[bracket + 2];
        step.closer = Bracket;
        step.resume = paren + 1;
        step.target = input_.substr(bracket + 2, paren - bracket - 2);
        opener = 1;
      }
    }
    if (step.closer == None) {
      step.length = char_length(p);
      step.next = p + step.length;
      return step;
    }
    step.kind = Step::Trial;
    step.start = p + opener;
    const std::size_t close = closes(step.closer, step.start);
    step.succeeds = close != kNever;
    if (!step.succeeds) {
      step.next = p + 1;  // the opener's first character stays as it is
    } else if (step.resume != 0) {
      step.next = step.resume;
    } else {
      step.next = close + (step.closer == Backtick ? 1 : kCloserText[step.closer].size());
    }
    return step;
  }

  // Every answer at p depends only on answers at later positions.
  void solve_trials() {
    auto next_of = [&](char wanted, std::vector<Position>& next) {
      next.assign(n_ + 2, static_cast<Position>(n_));
      for (std::size_t i = n_; i-- > 0;) next[i] = input_[i] == wanted ? static_cast<Position>(i) : next[i + 1];
    };
    next_of(']', next_bracket_);
    next_of(')', next_paren_);
    answers_.assign(n_ + 1, Answers{});
    for (std::size_t p = n_; p-- > 0;) {
      Answers& here = answers_[p];
      if (input_[p] == '`') {
        here.code_close = static_cast<Position>(p);
      } else {
        const std::size_t next = p + (escape_at(p) ? 2 : char_length(p));
        here.code_close = next < n_ ? answers_[next].code_close : kNone;
      }
      const std::size_t next = step_at(p).next;
      const unsigned standing = closers_at(p);
      for (int c = 0; c < kCloserCount; ++c)
        here.close[c] = (standing >> c & 1u) ? static_cast<Position>(p) : next < n_ ? answers_[next].close[c] : kNone;
    }
  }

  struct Level {
    InlineStyle style;
    Closer closer = None;
    std::size_t close_at = 0;
    std::size_t resume = 0;
    std::size_t pending_start = 0;  // output offset not yet given a run
  };

  // A run as the levels give it, turned into a StyledRun at the end.
  struct Run {
    InlineStyle style;
    std::size_t start, end;
  };

  bool within_budget() const {
    return out_.text.size() <= kTextBudget.of(given_) && runs_.size() <= kRunBudget.of(given_) &&
           link_bytes_ <= kLinkBudget.of(given_);
  }

  // False when the result would outgrow its budget.
  bool write_output() {
    std::vector<Level> levels(1);
    std::size_t pos = 0;
    while (within_budget()) {
      Level& level = levels.back();
      if (level.closer == None) {
        if (pos >= n_) break;
      } else if (pos >= level.close_at) {
        // A link goes on after its ")", wherever its text closed.
        pos = level.resume != 0 ? level.resume
                                : level.close_at + (level.closer == Backtick ? 1 : kCloserText[level.closer].size());
        close_level(levels);
        continue;
      }
      if (escape_at(pos)) {
        out_.text.push_back(input_[pos + 1]);
        pos += 2;
        continue;
      }
      if (level.style.code) {
        const std::size_t length = char_length(pos);
        out_.text.append(input_.substr(pos, length));
        pos += length;
        continue;
      }
      const Step step = step_at(pos);
      if (step.kind != Step::Trial || !step.succeeds) {
        const std::size_t length = step.kind == Step::Trial ? 1 : step.length;
        out_.text.append(input_.substr(pos, length));
        pos += length;
        continue;
      }
      // Only spans that close are opened, so the parent's text so far is
      // final and its run goes before the child's: runs come in text order.
      add_run(level.style, level.pending_start, out_.text.size());
      Level child;
      child.style = level.style;
      child.style.code = step.closer == Backtick;
      if (step.closer == DoubleStar || step.closer == DoubleUnderscore) child.style.bold = true;
      if (step.closer == Star || step.closer == Underscore) child.style.italic = true;
      if (step.closer == Tilde) child.style.strike = true;
      if (step.closer == Bracket && !child.style.link)
        child.style.link = orv::utf8::trim_white_space(step.target);
      child.closer = step.closer;
      child.close_at = closes(step.closer, step.start);
      child.resume = step.resume;
      child.pending_start = out_.text.size();
      pos = step.start;
      levels.push_back(std::move(child));
    }
    return within_budget();
  }

  // Each run's style is built once, into storage of its final size: a style
  // is hundreds of bytes, far more than the run it describes here.
  void write_runs() {
    out_.runs.reserve(runs_.size());
    for (const Run& run : runs_) out_.runs.push_back({run_style(run.style), run.start, run.end});
  }

  void close_level(std::vector<Level>& levels) {
    const Level& child = levels.back();
    add_run(child.style, child.pending_start, out_.text.size());
    levels.pop_back();
    levels.back().pending_start = out_.text.size();
  }

  void add_run(const InlineStyle& style, std::size_t start, std::size_t end) {
    if (end <= start || !style.styled()) return;
    if (style.link) link_bytes_ += style.link->size();
    runs_.push_back({style, start, end});
  }

  RunStyle run_style(const InlineStyle& inline_style) const {
    RunStyle style = RunStyle::plain(base_font_);
    style.italic = inline_style.italic;
    style.monospace = inline_style.code;
    if (inline_style.bold) style.weight = kBoldWeight;
    if (inline_style.link) {
      style.link = std::string(*inline_style.link);
      style.foreground = ColorRef::role(ThemeRole::Link);
      style.underline = TextDecoration{};
    }
    if (inline_style.strike) style.strikethrough = TextDecoration{};
    return style;
  }

  std::string_view input_;
  std::size_t n_;
  std::size_t given_;
  const FontSpec& base_font_;
  std::size_t link_bytes_ = 0;  // of link targets the runs will copy
  StyledText out_;
  std::vector<Run> runs_;
  // Per position: where a level passing it closes, for each closer. Kept
  // together so one position's answers share a cache line.
  static constexpr Position kNone = static_cast<Position>(-1);  // kNever in the tables
  struct Answers {
    std::array<Position, kCloserCount> close;
    Position code_close = kNone;
    Answers() { close.fill(kNone); }
  };
  std::vector<Answers> answers_;
  std::vector<Position> next_bracket_;
  std::vector<Position> next_paren_;
};

}  // namespace

StyledText parse_markdown(std::string_view text, const FontSpec& base_font) {
  auto parse = [&](std::string_view input) {
    // Every position, the input's end included, must differ from kNone.
    if (input.size() < std::numeric_limits<std::uint32_t>::max())
      return MarkdownParser<std::uint32_t>(input, text.size(), base_font).parse();
    return MarkdownParser<std::size_t>(input, text.size(), base_font).parse();
  };
  // The result is UTF-8 for the labels that show it: bytes that are no
  // UTF-8 read as U+FFFD, as the markup reader reads them.
  if (!orv::utf8::is_valid(text)) return parse(orv::utf8::sanitize(text));
  return parse(text);
}

}  // namespace orv_spec::markdown
