// The parser answers every trial without re-running it; this checks it
// against a literal, exponential transcription of the rules on many small
// inputs built from the characters that matter.

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/base/utf8.hpp"
#include "orv/spec/markdown.hpp"
#include "orv/testing/model_seeds.hpp"
#include "styled_text_checks.hpp"

namespace orv_spec::markdown {
namespace {

using Flags = orv_spec::styled_text_checks::MarkdownFlags;

// A direct reading of the rules: one call per level, every trial re-run.
class Reference {
 public:
  // Keeps a view, so the input must outlive the object; a temporary Reference used within one
  // expression meets that.
  explicit Reference(std::string_view input) : in_(input) {}

  StyledText run() {
    size_t pending = 0;
    level(Flags{}, "", pending);
    // A child's runs are pushed when it closes, before the parent's run for the text in front of
    // it. For "**a *b* c**" the order is 2-3, 0-2, 3-5, so sorting by start restores text order.
    std::sort(out_.runs.begin(), out_.runs.end(),
              [](const StyledRun& a, const StyledRun& b) { return a.start < b.start; });
    return out_;
  }

 private:
  static bool punct(char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
  }
  void emit(const Flags& f, size_t start, size_t end) {
    if (end > start && f.styled()) out_.runs.push_back({styled_text_checks::markdown_style(f, FontSpec::named(0)), start, end});
  }

  // True when the level met its closer.
  bool level(const Flags& flags, std::string_view closer, size_t& pending) {
    while (pos_ < in_.size()) {
      // The closer is tried before escapes and openers, so inside "**" a further "**" ends the
      // span and never opens a nested one.
      if (!closer.empty() && in_.substr(pos_).starts_with(closer)) {
        pos_ += closer.size();
        emit(flags, pending, out_.text.size());
        return true;
      }
      const char c = in_[pos_];
      // This comes before the code check, so escapes work inside code too. A backslash before a
      // letter, a space or the end of the input falls through and is kept as text.
      if (c == '\\' && pos_ + 1 < in_.size() && punct(in_[pos_ + 1])) {
        out_.text.push_back(in_[pos_ + 1]);
        pos_ += 2;
        continue;
      }
      if (flags.code) {
        out_.text.push_back(c);
        ++pos_;
        continue;
      }
      const char next = pos_ + 1 < in_.size() ? in_[pos_ + 1] : '\0';
      Flags child = flags;
      child.code = false;
      bool ok = false;
      const size_t at = pos_;
      // The doubled marker is tried first and is not retried as a single one at the same place.
      if ((c == '*' || c == '_') && next == c) {
        child.bold = true;
        ok = span(flags, child, in_.substr(at, 2), pending);
      } else if (c == '*' || c == '_') {
        child.italic = true;
        ok = span(flags, child, in_.substr(at, 1), pending);
      } else if (c == '`') {
        child.code = true;
        ok = span(flags, child, "`", pending);
      } else if (c == '~' && next == '~') {
        child.strike = true;
        ok = span(flags, child, "~~", pending);
      } else if (c == '[') {
        ok = link(flags, child, pending);
      } else {
        out_.text.push_back(c);
        ++pos_;
        continue;
      }
      if (!ok) {
        // A failed opener gives up one character only. In "**a*" the bold trial fails, the first
        // "*" becomes text, and the second then opens an italic span: "*a" with a run at 1-2.
        out_.text.push_back(c);
        pos_ = at + 1;
      }
    }
    // An unclosed level emits its runs as well; for a nested level the caller cuts them off again.
    emit(flags, pending, out_.text.size());
    return false;
  }

  bool span(const Flags& parent, const Flags& child, std::string_view opener, size_t& pending) {
    const size_t text = out_.text.size(), runs = out_.runs.size(), at = pos_;
    pos_ += opener.size();
    size_t child_pending = text;
    // A failed trial must leave no trace: text, runs and position go back to the values saved
    // above, and pending has not been touched yet.
    if (!level(child, opener, child_pending)) {
      out_.text.resize(text), out_.runs.resize(runs), pos_ = at;
      return false;
    }
    // The parent's text before the span gets its run only now that the span is known to close. The
    // parent's next run then starts after the child's text.
    emit(parent, pending, text);
    pending = out_.text.size();
    return true;
  }

  bool link(const Flags& parent, Flags child, size_t& pending) {
    // The target follows the first "]" in the raw input, even if that one is escaped or belongs to
    // an inner link.
    const size_t bracket = in_.find(']', pos_ + 1);
    if (bracket == std::string_view::npos || bracket + 1 >= in_.size() || in_[bracket + 1] != '(') return false;
    const size_t paren = in_.find(')', bracket + 2);
    if (paren == std::string_view::npos) return false;
    // Inside another link the outer target wins.
    if (!child.link) {
      std::string_view target = in_.substr(bracket + 2, paren - bracket - 2);
      child.link = std::string(orv::utf8::trim_white_space(target));
    }
    const size_t text = out_.text.size(), runs = out_.runs.size(), at = pos_;
    ++pos_;
    size_t child_pending = text;
    if (!level(child, "]", child_pending)) {
      out_.text.resize(text), out_.runs.resize(runs), pos_ = at;
      return false;
    }
    // Reading resumes after the ")" found at the start, which may lie before the place where the
    // text closed. In "[a [b](in) c](out)" both links use "(in)", so " c](out)" is read a second
    // time and the text becomes "a b c c](out)".
    pos_ = paren + 1;
    emit(parent, pending, text);
    pending = out_.text.size();
    return true;
  }

  std::string_view in_;
  size_t pos_ = 0;
  StyledText out_;
};

TEST(MarkdownReference, AgreesWithTheLiteralRulesOnSmallInputs) {
  // Doubling "*", "_" and "~" makes them twice as likely as the rest. Inputs stay at 13 characters
  // or fewer because the reference re-runs every trial.
  constexpr std::string_view kAlphabet = "**__~~`[]()\\ ab";
  std::mt19937 random(20261221);
  for (int i = 0; i < 40000; ++i) {
    std::string input;
    const int length = static_cast<int>(random() % 14);
    for (int j = 0; j < length; ++j) input += kAlphabet[random() % kAlphabet.size()];
    const StyledText expected = Reference(input).run();
    const StyledText actual = parse_markdown(input, FontSpec::named(0));
    ASSERT_EQ(actual.text, expected.text) << input;
    ASSERT_EQ(actual.runs, expected.runs) << input;
  }
}

// Longer inputs from pieces: escapes of markup and of letters, characters of
// every width, line feeds and white space that link targets lose.
TEST(MarkdownReference, AgreesWithTheLiteralRulesOnPiecesOfEveryKind) {
  constexpr std::string_view kPieces[] = {
      "*",  "**", "_",  "__",       "~",        "~~",       "`",         "[",         "]",
      "(",  ")",  "](", "\\",     "\\*",    "\\]",    "\\`",     "\\q",     " ",
      "\n", "\t", "a", "bc",      "\xc3\xa9", "\xe3\x80\x80", "\xc2\xa0", "!", "x"};
  // Each input depends on its seed alone, so the seed in the failure message is enough to rebuild
  // it.
  orv::testing::for_each_model_seed(1, 20000, [&](std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::string input;
    for (std::size_t j = 0, length = random() % 18; j < length; ++j) input += kPieces[random() % std::size(kPieces)];
    const StyledText expected = Reference(input).run();
    const StyledText actual = parse_markdown(input, FontSpec::named(0));
    ASSERT_EQ(actual.text, expected.text) << "seed " << seed << ": " << input;
    ASSERT_EQ(actual.runs, expected.runs) << "seed " << seed << ": " << input;
  });
}

}  // namespace
}  // namespace orv_spec::markdown
