// The reader counts equal stack levels instead of copying them, extends runs
// as it goes and keeps links as views of the input; this checks it against a
// literal transcription of the rules (plain stacks, every run kept until the
// finishing steps) on many small inputs built from the markup that matters.

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/base/ascii.hpp"
#include "orv/base/utf8.hpp"
#include "orv/spec/styled_text.hpp"
#include "styled_text_checks.hpp"

namespace orv_spec::markup_reference {
namespace {

const FontSpec kBase = FontSpec::named(6);

using orv::ascii::lowered;

// One "property: value" at a time, both trimmed, the property lower-cased.
template <class Apply>
void declarations(std::string_view css, Apply apply) {
  // The bound includes css.size(), so an empty string or a trailing ";" gives one more empty part,
  // which has no colon and is skipped. A last declaration without ";" ends at the end of the
  // string.
  for (std::size_t pos = 0; pos <= css.size();) {
    const std::size_t end = std::min(css.find(';', pos), css.size());
    const std::string_view part = css.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t colon = part.find(':');
    if (colon != std::string_view::npos)
      apply(lowered(orv::utf8::trim_white_space(part.substr(0, colon))),
            orv::utf8::trim_white_space(part.substr(colon + 1)));
  }
}

// Opening tags other than br, style and script push a style, and block tags also push a paragraph
// format. Closing tags pop whatever is on top without comparing names, and the first entry of each
// stack is never popped, so back() is valid throughout.
class Reference {
 public:
  explicit Reference(std::string_view input) : in_(input) {
    styles_.push_back(RunStyle::plain(kBase));
    blocks_.emplace_back();
  }

  StyledText run() {
    while (pos_ < in_.size()) {
      if (in_[pos_] == '<') {
        // The run has to end before tag() changes the style on top. Its start is set again
        // afterwards because the tag may have added a line feed or trimmed a space.
        close_run();
        tag();
        run_start_ = out_.text.size();
      } else if (in_[pos_] == '&') {
        reference();
      } else {
        push(orv::utf8::decode(in_, pos_));
      }
    }
    close_run();
    // The order matters: the last paragraph is ended first, then a trailing line feed goes, and
    // finish() pulls back the ranges that still reach over it.
    end_block();
    if (!out_.text.empty() && out_.text.back() == '\n') out_.text.pop_back();
    finish();
    return out_;
  }

 private:
  void push(char32_t c) {
    std::string& text = out_.text;
    if (!orv::utf8::is_white_space(c)) return orv::utf8::append(text, c);
    // White space of any length becomes one space, and none at the start of the text or after a
    // line feed. Character references pass through here too, so "&#10;" acts like a typed line
    // feed.
    if (text.empty() || (text.back() != '\n' && text.back() != ' ')) text.push_back(' ');
  }

  // The name is at most nine bytes, so numbers cannot overflow here.
  static std::optional<char32_t> decoded(std::string_view name) {
    if (name == "lt") return '<';
    if (name == "amp") return '&';
    if (name == "nbsp") return 0xA0;
    if (!name.starts_with('#')) return std::nullopt;
    const bool hex = name.starts_with("#x");
    std::string_view digits = name.substr(hex ? 2 : 1);
    // One plus sign is allowed before the digits, so "&#+66;" gives "B". "&#;" has no digits and
    // is no reference.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char d : digits) {
      const char l = static_cast<char>(d | 0x20);
      const int v = d >= '0' && d <= '9' ? d - '0' : hex && l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
      if (v < 0) return std::nullopt;
      value = value * (hex ? 16 : 10) + v;
    }
    // Surrogates and values above 0x10FFFF are not characters, so "&#xD800;" stays as written.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
  }

  void reference() {
    // The semicolon must be among the ten bytes after the "&"; a longer name is not a reference.
    const std::string_view window = in_.substr(pos_ + 1, 10);
    const std::size_t semicolon = window.find(';');
    const auto c = semicolon == std::string_view::npos ? std::nullopt : decoded(window.substr(0, semicolon));
    push(c.value_or('&'));
    // The semicolon's index counts from after the "&", so two more bytes cover both signs: for
    // "&lt;" it is 2, and 4 bytes are consumed. An unknown name consumes the "&" alone and is then
    // read as text.
    pos_ += c ? semicolon + 2 : 1;
  }

  // The inputs hold no attribute whose name ends in another's.
  static std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
    // The name is searched in a lower-cased copy, but the value is cut from the original and keeps
    // its case. In "a href=x" the match is at 2 and the value starts at 7.
    const std::size_t at = lowered(tag).find(std::string(name) + "=");
    if (at == std::string::npos || at + name.size() + 1 >= tag.size()) return std::nullopt;
    const std::size_t start = at + name.size() + 1;
    if (tag[start] == '"' || tag[start] == '\'') {
      const std::size_t close = tag.find(tag[start], start + 1);
      // A quote that is not closed by the same sign means no attribute at all.
      if (close == std::string_view::npos) return std::nullopt;
      return std::string(tag.substr(start + 1, close - start - 1));
    }
    return std::string(tag.substr(start, tag.find_first_of(" \t", start) - start));
  }

  static std::optional<ColorRef> color(std::string_view value) {
    if (auto rgba = parse_color(value)) return ColorRef(*rgba);
    return std::nullopt;
  }

  void close_run() {
    // Text in the plain base style gets no run.
    if (out_.text.size() > run_start_ && !(styles_.back() == RunStyle::plain(kBase)))
      out_.runs.push_back({styles_.back(), run_start_, out_.text.size()});
  }

  // When a break trims a space and adds no line feed, runs that reached into
  // the space end at the text, so they style nothing that comes later.
  void end_runs_at_text() {
    for (StyledRun& run : out_.runs) run.end = std::min<std::uint64_t>(run.end, out_.text.size());
    std::erase_if(out_.runs, [](const StyledRun& run) { return run.start >= run.end; });
  }

  void end_block() {
    std::string& text = out_.text;
    if (text.empty()) return;
    // This uses the format on top of the stack, so callers must end the block before they push or
    // pop a format.
    if (!styled_text_checks::end_markup_paragraph(out_, block_start_, blocks_.back())) end_runs_at_text();
  }

  void tag() {
    const std::size_t gt = in_.find('>', pos_);
    if (gt == std::string_view::npos) {
      // A "<" with no ">" after it swallows the rest of the input.
      pos_ = in_.size();
      return;
    }
    std::string_view text = in_.substr(pos_ + 1, gt - pos_ - 1);
    pos_ = gt + 1;
    const bool closing = text.starts_with('/');
    while (text.starts_with('/')) text.remove_prefix(1);
    while (text.ends_with('/')) text.remove_suffix(1);
    // "<>" has an empty name and still counts as an inline tag that pushes a style.
    const std::string name = lowered(text.substr(0, text.find_first_of(" \t\n")));
    static const std::vector<std::string> kBlocks = {"p",  "li", "ul", "ol",  "h1",  "h2", "h3",
                                                     "h4", "h5", "h6", "div", "pre", "blockquote"};
    const bool block = std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end();
    if (name == "style" || name == "script") {
      // The opening tag pushed nothing, so the closing one must not pop.
      if (closing) return;
      std::size_t at = in_.find("</", pos_);
      while (at != std::string_view::npos && lowered(in_.substr(at + 2, name.size())) != name) at = in_.find("</", at + 1);
      // Stops at the closing tag itself, which the main loop reads next. With no closing tag the
      // rest of the input is dropped.
      pos_ = std::min(at, in_.size());
    } else if (name == "br") {
      // Tested before the closing case, so "</br>" breaks the line too and pops no style.
      end_block();
    } else if (closing) {
      if (block) {
        end_block();
        if (blocks_.size() > 1) blocks_.pop_back();
        if ((name == "ul" || name == "ol") && !counters_.empty()) counters_.pop_back();
      }
      // In "<b><i>x</b>y" the "</b>" removes the italic style, and "y" stays bold.
      if (styles_.size() > 1) styles_.pop_back();
    } else if (block && name[0] == 'h' && name.size() == 2) {
      end_block();
      // A heading starts from the plain style, so an enclosing colour or link does not reach into
      // it.
      RunStyle heading = RunStyle::plain(kBase);
      // The block list admits h1 to h6 only, which keeps the index within 0 to 5; h2 gives 1.5.
      heading.size_scale = std::array{2.0, 1.5, 1.17, 1.0, 0.83, 0.67}[name[1] - '1'];
      heading.weight = kBoldWeight;
      styles_.push_back(heading);
      blocks_.emplace_back();
    } else if (block) {
      end_block();
      ParagraphFormat format;
      if (name == "ul" || name == "ol") {
        counters_.push_back(name == "ul" ? 0 : 1);
      } else {
        if (name == "li" && counters_.empty()) format.marker = ListMarker::Bullet;
        if (name == "li" && !counters_.empty()) {
          format.marker = ListMarker::Item;
          format.number = counters_.back()++;
          // Depth counts the lists around the innermost one, so an item in a single list has 0.
          // The cap keeps the cast to eight bits from wrapping.
          format.list_depth = static_cast<std::uint8_t>(std::min<std::size_t>(counters_.size() - 1, 255));
        }
        // Set before the declarations are read, so a margin-left in the tag replaces it.
        if (name == "blockquote") format.indent = 24;
        declarations(attribute(text, "style").value_or(""), [&](const std::string& property, std::string_view value) {
          if (property == "text-align") format.alignment = value == "center" ? TextAlignment::Center : TextAlignment::Start;
          // std::stod throws on text that is no number, so the inputs may hold only numeric
          // margins.
          if (property == "margin-left") format.indent = std::stod(std::string(value));
        });
      }
      blocks_.push_back(format);
      // A block changes no style but pushes a copy, so that its closing tag has one to pop.
      styles_.push_back(styles_.back());
    } else {
      RunStyle style = styles_.back();
      // An "a" without href clears the link of an enclosing one.
      if (name == "a") style.link = attribute(text, "href");
      if (name == "b") style.weight = kBoldWeight;
      if (name == "i") style.italic = true;
      if (name == "u") style.underline = TextDecoration{};
      if (name == "code") style.monospace = true;
      // Read after the tag name is applied, so the style attribute has the last word.
      declarations(attribute(text, "style").value_or(""), [&](const std::string& property, std::string_view value) {
        // A colour that does not parse clears the inherited one.
        if (property == "color") style.foreground = color(value);
        if (property == "background") style.background = color(value);
        if (property == "font-style") style.italic = value == "italic";
        if (property == "font-weight") style.weight = value == "bold" ? std::optional(kBoldWeight) : std::nullopt;
      });
      styles_.push_back(style);
    }
  }

  void finish() {
    // Colours in markup are literal: resolving them changes nothing.
    std::vector<StyledRun> runs = styled_text_checks::kept_runs(out_.runs, kBase);
    // Moves ends that lie past the text back to its end, and ends inside a UTF-8 character back to
    // its first byte, then drops ranges left empty.
    auto clamp = [&](auto& ranges) {
      for (auto& range : ranges)
        for (std::uint64_t* end : {&range.start, &range.end}) {
          *end = std::min<std::uint64_t>(*end, out_.text.size());
          while (*end > 0 && *end < out_.text.size() && (out_.text[*end] & 0xC0) == 0x80) --*end;
        }
      std::erase_if(ranges, [](const auto& range) { return range.start >= range.end; });
    };
    clamp(runs);
    clamp(out_.paragraphs);
    out_.runs = std::move(runs);
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  StyledText out_;
  std::vector<RunStyle> styles_;
  std::vector<ParagraphFormat> blocks_;
  // The number the next item gets, one entry per open list.
  std::vector<std::uint32_t> counters_;
  // Byte offsets into out_.text.
  std::size_t run_start_ = 0, block_start_ = 0;
};

TEST(MarkupReference, AgreesWithTheLiteralRulesOnSmallInputs) {
  // Pieces are drawn independently, so unclosed, stray and wrongly nested tags all occur. A new
  // piece must stay within what attribute() and the margin-left parsing above can read.
  constexpr std::string_view kPieces[] = {
      "<b>", "</b>", "<i>", "</I>", "<u>", "<code>", "</code>", "<img>", "<>", "<a href=x>", "<a href='x'>",
      "<A HREF=\"y\">", "<a>", "</a>", "<span style='color:#f00'>", "<span style=\"color: #F00 ;font-weight:bold\">",
      "<span style='color:nonsense'>", "<span style='font-style:italic; background:#0f0'>", "<span style='font-weight:normal'>",
      "</span>", "<p>", "</p>", "<p style='text-align:center'>", "<div style='margin-left: 0'>", "</div>",
      "<blockquote>", "</blockquote>", "<ul>", "</ul>", "<ol>", "</ol>", "<li>", "</li>", "<h2>", "</h2>", "<h6>",
      "<br>", "<br/>", "</br>", "<style>x</style>", "<SCRIPT>", "</script>", "<", ">", " ", "  ", "\n", "\t", "a", "b",
      "\xc3\xa9", "\xe3\x80\x80", "\xff", "&amp;", "&lt;", "&nbsp;", "&#10;", "&#x41;", "&#xD800;", "&#+66;", "&bad;", "&",
  };
  // The fixed seed gives the same inputs on every run.
  std::mt19937 random(20261229);
  for (int i = 0; i < 100000; ++i) {
    std::string input;
    const int length = static_cast<int>(random() % 24);
    for (int j = 0; j < length; ++j) input += kPieces[random() % std::size(kPieces)];
    const StyledText expected = Reference(input).run();
    const StyledText actual = StyledText::from_markup(input, kBase);
    // Text is compared first, because run and paragraph offsets can only be compared over equal
    // text.
    ASSERT_EQ(actual.text, expected.text) << input;
    ASSERT_EQ(actual.runs, expected.runs) << input;
    ASSERT_EQ(actual.paragraphs, expected.paragraphs) << input;
  }
}

}  // namespace
}  // namespace orv_spec::markup_reference
