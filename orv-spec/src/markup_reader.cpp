// The markup reader behind StyledText::from_markup. One pass over the input
// with three stacks (styles, block formats, list counters); malformed markup
// is absorbed, never reported.
//
// Memory stays a small multiple of the input, which comes from map sources.
// A style is some 450 bytes, so copying one per tag and per run would take
// hundreds of bytes per input byte. A stack level equal to the one below it
// is counted, not copied; a run that continues the previous one with the same
// style extends it; links are views of the input until the end. What the
// styling still holds (stack levels, runs, their links, paragraph formats)
// has a budget: past it only the text is kept.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "orv/base/ascii.hpp"
#include "orv/base/number.hpp"
#include "orv/base/utf8.hpp"
#include "orv/spec/styled_text.hpp"
#include "styled_text_finish.hpp"

namespace orv_spec::styled_codec {
namespace {

constexpr std::array<std::string_view, 13> kBlockTags = {
    "p", "li", "ul", "ol", "h1", "h2", "h3", "h4", "h5", "h6", "div", "pre", "blockquote"};
constexpr std::array<double, 6> kHeadingScales = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};

// Bytes the styling may hold, per input byte plus a floor, and at most.
constexpr std::size_t kStyleBytesPerInputByte = 64, kStyleBytesFloor = 256 * 1024;
constexpr std::size_t kStyleBytesCeiling = std::size_t{16} << 20;

bool is_block_tag(std::string_view name) {
  return std::find(kBlockTags.begin(), kBlockTags.end(), name) != kBlockTags.end();
}

std::optional<double> read_f64(std::string_view text) {
  return orv::number::parse_double(orv::utf8::trim_white_space(text),
                                   {.allow_plus = true, .allow_inf_nan = true});
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}

// The value of `name` in a tag's text, read as written. The name must stand
// on its own: "data-href=" is not "href=".
std::optional<std::string_view> tag_attribute(std::string_view tag_text, std::string_view name) {
  const std::string lowered = orv::ascii::lowered(tag_text);
  const std::string key = std::string(name) + "=";
  std::size_t at = lowered.find(key);
  while (at != std::string::npos && at > 0 && is_name_char(lowered[at - 1]))
    at = lowered.find(key, at + 1);
  if (at == std::string::npos) return std::nullopt;
  std::size_t start = at + key.size();
  if (start >= tag_text.size()) return std::nullopt;
  const char quote = tag_text[start];
  if (quote == '"' || quote == '\'') {
    const std::size_t close = tag_text.find(quote, start + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return tag_text.substr(start + 1, close - start - 1);
  }
  const std::size_t end = std::min(tag_text.find(' ', start), tag_text.find('\t', start));
  return tag_text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Calls `apply(property, value)` for each "property: value" part of a style
// attribute; the property is lower-cased, both are trimmed.
template <class Apply>
void for_each_declaration(std::string_view css, Apply apply) {
  std::size_t pos = 0;
  while (pos <= css.size()) {
    std::size_t semicolon = css.find(';', pos);
    if (semicolon == std::string_view::npos) semicolon = css.size();
    const std::string_view part = css.substr(pos, semicolon - pos);
    pos = semicolon + 1;
    const std::size_t colon = part.find(':');
    if (colon == std::string_view::npos) continue;
    apply(orv::ascii::lowered(orv::utf8::trim_white_space(part.substr(0, colon))),
          orv::utf8::trim_white_space(part.substr(colon + 1)));
  }
}

std::optional<Rgba> parse_css_color(std::string_view value) {
  value = orv::utf8::trim_white_space(value);
  if (value.starts_with("rgb(") && value.ends_with(")")) {
    std::string_view inner = value.substr(4, value.size() - 5);
    std::array<double, 3> channels{};
    for (std::size_t i = 0; i < 3; ++i) {
      const std::size_t comma = inner.find(',');
      if (comma == std::string_view::npos && i < 2) return std::nullopt;
      auto number = read_f64(inner.substr(0, comma));
      if (!number) return std::nullopt;
      channels[i] = *number / 255.0;
      inner = comma == std::string_view::npos ? std::string_view{} : inner.substr(comma + 1);
    }
    return Rgba{channels[0], channels[1], channels[2], 1.0};
  }
  return parse_color(value);
}

std::optional<ColorRef> css_color_ref(std::string_view value) {
  if (auto color = parse_css_color(value)) return ColorRef(*color);
  return std::nullopt;
}

void apply_font_size(RunStyle& style, std::string_view value) {
  // A size is a finite number and not below zero, in its unit and in pixels
  // ("1.7e308pt" is past every number once in pixels): any other would
  // reach the text layout as a font it cannot draw.
  auto number_before = [&](std::size_t unit) -> std::optional<double> {
    const auto n = read_f64(value.substr(0, value.size() - unit));
    if (!n || !std::isfinite(*n) || *n < 0) return std::nullopt;
    return n;
  };
  if (value.ends_with("em")) {
    if (auto n = number_before(2)) style.size_scale = *n;
  } else if (value.ends_with("px")) {
    if (auto n = number_before(2)) style.font = FontSpec::size(*n), style.size_scale = 1.0;
  } else if (value.ends_with("%")) {
    if (auto n = number_before(1)) style.size_scale = *n / 100.0;
  } else if (value.ends_with("pt")) {
    const auto n = number_before(2);
    const double pixels = n ? *n * 96.0 / 72.0 : 0.0;
    if (n && std::isfinite(pixels)) style.font = FontSpec::size(pixels), style.size_scale = 1.0;
  }
}

// A decimal number (one "+" allowed) above 599, however many digits it has:
// a number too long for any integer type is still above 599.
bool is_bold_weight_number(std::string_view value) {
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  value.remove_prefix(std::min(value.find_first_not_of('0'), value.size()));
  return value.size() > 3 || (value.size() == 3 && value >= "600");
}

void apply_inline_css(RunStyle& style, std::string_view css) {
  for_each_declaration(css, [&](const std::string& property, std::string_view value) {
    if (property == "color") {
      style.foreground = css_color_ref(value);
    } else if (property == "background" || property == "background-color") {
      style.background = css_color_ref(value);
    } else if (property == "font-size") {
      apply_font_size(style, value);
    } else if (property == "font-style") {
      style.italic = value == "italic" || value == "oblique";
    } else if (property == "font-weight") {
      style.weight.reset();
      if (value == "bold" || is_bold_weight_number(value)) style.weight = kBoldWeight;
    } else if (property == "font-family") {
      style.monospace = value.find("monospace") != std::string_view::npos ||
                        value.find("Courier") != std::string_view::npos;
    } else if (property == "text-decoration" || property == "text-decoration-line") {
      if (value.find("underline") != std::string_view::npos) style.underline = TextDecoration{};
      if (value.find("line-through") != std::string_view::npos) style.strikethrough = TextDecoration{};
    }
  });
}

void read_length(double& field, std::string_view value) {
  while (value.ends_with("px")) value.remove_suffix(2);
  // The text layout places a paragraph only a finite distance away.
  if (auto n = read_f64(value); n && std::isfinite(*n)) field = *n;
}

void apply_block_css(ParagraphFormat& format, std::string_view css) {
  for_each_declaration(css, [&](const std::string& property, std::string_view value) {
    if (property == "text-align") {
      format.alignment = value == "end" || value == "right" ? TextAlignment::End
                         : value == "center"                ? TextAlignment::Center
                         : value == "justify"               ? TextAlignment::Justify
                                                            : TextAlignment::Start;
    } else if (property == "margin-top" || property == "margin-block-start") {
      read_length(format.space_before, value);
    } else if (property == "margin-bottom" || property == "margin-block-end") {
      read_length(format.space_after, value);
    } else if (property == "margin-left" || property == "margin-inline-start" ||
               property == "padding-inline-start") {
      read_length(format.indent, value);
    }
  });
}

// A stack whose levels equal to the one below them are counted, not copied,
// so "<b><b><b>" or a row of "<p>" holds one entry. The bottom level is never
// popped. Push and pop answer whether an entry came or went.
template <class T, class Same>
class CountedStack {
 public:
  struct Entry {
    T value;
    std::size_t count = 1;
  };

  explicit CountedStack(T bottom) { entries_.push_back({std::move(bottom)}); }

  const T& top() const { return entries_.back().value; }
  template <class U>
  bool push(U&& value) {
    if (Same{}(entries_.back().value, value)) {
      ++entries_.back().count;
      return false;
    }
    entries_.push_back({std::forward<U>(value)});
    return true;
  }
  bool pop() {
    if (entries_.back().count > 1) {
      --entries_.back().count;
      return false;
    }
    if (entries_.size() == 1) return false;
    entries_.pop_back();
    return true;
  }
  void keep_bottom_only() {
    entries_.resize(1);
    entries_.shrink_to_fit();
  }

 private:
  std::vector<Entry> entries_;
};

std::optional<std::uint32_t> read_code_point(std::string_view digits, int base) {
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

std::optional<char32_t> named_reference(std::string_view name) {
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "amp") return U'&';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  if (name == "nbsp") return U'\u00A0';
  if (name.starts_with("#x")) return read_code_point(name.substr(2), 16);
  if (name.starts_with("#")) return read_code_point(name.substr(1), 10);
  return std::nullopt;
}

class MarkupReader {
  // Links are views of the input; a level or run copied from another keeps
  // its view, so comparing where they point is enough, and costs nothing.
  static bool same_link(const std::optional<std::string_view>& a, const std::optional<std::string_view>& b) {
    return a.has_value() == b.has_value() && (!a || (a->data() == b->data() && a->size() == b->size()));
  }

  // A style level's link is a view of the input, the style's own left empty.
  struct Level {
    RunStyle style;
    std::optional<std::string_view> link;
  };
  struct SameLevel {
    bool operator()(const Level& a, const Level& b) const { return same_link(a.link, b.link) && a.style == b.style; }
  };
  using StyleStack = CountedStack<Level, SameLevel>;
  using BlockStack = CountedStack<ParagraphFormat, std::equal_to<>>;

 public:
  MarkupReader(std::string_view input, const FontSpec& base_font)
      : input_(input),
        base_font_(base_font),
        default_style_(RunStyle::plain(base_font)),
        styles_(Level{default_style_, std::nullopt}),
        blocks_(ParagraphFormat{}),
        budget_(std::min(kStyleBytesPerInputByte * input.size() + kStyleBytesFloor, kStyleBytesCeiling)) {}

  StyledText read() && {
    while (pos_ < input_.size()) {
      const char c = input_[pos_];
      if (c == '<') {
        close_run();
        read_tag();
        run_start_ = out_.text.size();
      } else if (c == '&') {
        read_reference();
      } else {
        push_char(orv::utf8::decode(input_, pos_));
      }
    }
    close_run();
    end_block();
    if (!out_.text.empty() && out_.text.back() == '\n') out_.text.pop_back();
    for (std::size_t i = 0; i < out_.runs.size(); ++i)
      if (run_links_[i]) out_.runs[i].style.link = std::string(*run_links_[i]);
    finish_styled_text(out_, default_style_);
    return std::move(out_);
  }

 private:
  void push_char(char32_t c) {
    std::string& text = out_.text;
    if (orv::utf8::is_white_space(c)) {
      if (!text.empty() && (text.back() == '\n' || text.back() == ' ')) return;
      text.push_back(' ');
    } else {
      orv::utf8::append(text, c);
    }
  }

  void read_reference() {
    // The name is at most nine bytes, so ";" must come within ten.
    const std::string_view window = input_.substr(pos_ + 1, 10);
    const std::size_t semicolon = window.find(';');
    if (semicolon != std::string_view::npos) {
      if (auto c = named_reference(window.substr(0, semicolon))) {
        push_char(*c);
        pos_ += semicolon + 2;
        return;
      }
    }
    push_char(U'&');
    ++pos_;
  }

  // Takes `bytes` from the budget; past it, the styling is given up.
  void charge(std::size_t bytes) {
    if (bytes <= budget_) {
      budget_ -= bytes;
      return;
    }
    // Only hostile markup gets here (very many tags, or a long link target
    // around very many runs): the text is kept, the styling given up.
    styling_given_up_ = true;
    out_.runs = {};
    out_.paragraphs = {};
    run_links_ = {};
    styles_.keep_bottom_only();
    blocks_.keep_bottom_only();
    list_counters_ = {};
  }

  void push_style(Level&& level) {
    if (!styling_given_up_ && styles_.push(std::move(level))) charge(sizeof(StyleStack::Entry));
  }
  void push_block(const ParagraphFormat& format) {
    if (!styling_given_up_ && blocks_.push(format)) charge(sizeof(BlockStack::Entry));
  }

  void close_run() {
    if (out_.text.size() <= run_start_ || styling_given_up_) return;
    const Level& top = styles_.top();
    if (!top.link && top.style == default_style_) return;
    if (!out_.runs.empty() && out_.runs.back().end == run_start_ && same_link(run_links_.back(), top.link) &&
        out_.runs.back().style == top.style) {
      out_.runs.back().end = out_.text.size();  // the finishing step would merge them
      return;
    }
    charge(sizeof(StyledRun) + sizeof(top.link) + (top.link ? top.link->size() : 0));
    if (styling_given_up_) return;
    out_.runs.push_back({top.style, run_start_, out_.text.size()});
    run_links_.push_back(top.link);
  }

  void end_block() {
    std::string& text = out_.text;
    if (text.empty()) return;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty() || text.size() <= block_start_) {
      // No line feed takes the trimmed space's place, so a run that ended on
      // it would take in the next text: such runs end at the text now.
      clamp_runs_to_text();
      return;
    }
    text.push_back('\n');
    const ParagraphFormat& top = blocks_.top();
    if (top.has_formatting()) {
      ParagraphFormat paragraph = top;
      paragraph.start = block_start_;
      paragraph.end = text.size();
      charge(sizeof(ParagraphFormat));
      if (!styling_given_up_) out_.paragraphs.push_back(paragraph);
    }
    block_start_ = text.size();
  }

  void clamp_runs_to_text() {
    auto& runs = out_.runs;
    while (!runs.empty() && runs.back().end > out_.text.size()) {
      runs.back().end = out_.text.size();
      if (runs.back().start < runs.back().end) break;
      runs.pop_back();
      run_links_.pop_back();
    }
  }

  void pop_style() {
    if (styles_.pop()) budget_ += sizeof(StyleStack::Entry);
  }
  void pop_block() {
    if (blocks_.pop()) budget_ += sizeof(BlockStack::Entry);
  }

  void read_tag() {
    const std::size_t gt = input_.find('>', pos_);
    if (gt == std::string_view::npos) {
      pos_ = input_.size();
      return;
    }
    std::string_view tag_text = input_.substr(pos_ + 1, gt - pos_ - 1);
    pos_ = gt + 1;
    const bool closing = tag_text.starts_with('/');
    while (tag_text.starts_with('/')) tag_text.remove_prefix(1);
    while (tag_text.ends_with('/')) tag_text.remove_suffix(1);
    const std::string name = orv::ascii::lowered(tag_text.substr(0, tag_text.find_first_of(" \t\n")));

    if (name == "style" || name == "script") {
      if (!closing) skip_raw_content(name);
      return;
    }
    if (name == "br") {
      end_block();
    } else if (closing) {
      if (is_block_tag(name)) {
        end_block();
        pop_block();
        if ((name == "ul" || name == "ol") && !list_counters_.empty()) list_counters_.pop_back();
      }
      pop_style();
    } else if (is_block_tag(name)) {
      open_block(name, tag_text);
    } else {
      open_inline(name, tag_text);
    }
  }

  // Moves to the "</name" that closes a style or script element.
  void skip_raw_content(const std::string& name) {
    std::size_t at = input_.find("</", pos_);
    while (at != std::string_view::npos &&
           !orv::ascii::equals_ignoring_case(input_.substr(at + 2, name.size()), name))
      at = input_.find("</", at + 1);
    pos_ = at == std::string_view::npos ? input_.size() : at;
  }

  void open_inline(const std::string& name, std::string_view tag_text) {
    if (styling_given_up_) return;
    Level level = styles_.top();
    RunStyle& style = level.style;
    if (name == "a") {
      level.link = tag_attribute(tag_text, "href");
    } else if (name == "b" || name == "strong") {
      style.weight = kBoldWeight;
    } else if (name == "i" || name == "em") {
      style.italic = true;
    } else if (name == "u" || name == "ins") {
      style.underline = TextDecoration{};
    } else if (name == "s" || name == "del" || name == "strike") {
      style.strikethrough = TextDecoration{};
    } else if (name == "tt" || name == "kbd" || name == "code" || name == "samp") {
      style.monospace = true;
    }
    if (auto css = tag_attribute(tag_text, "style")) apply_inline_css(style, *css);
    push_style(std::move(level));
  }

  void open_block(const std::string& name, std::string_view tag_text) {
    end_block();
    if (styling_given_up_) return;
    if (name.size() == 2 && name[0] == 'h') {
      RunStyle heading = RunStyle::plain(base_font_);
      heading.size_scale = kHeadingScales[name[1] - '1'];
      heading.weight = kBoldWeight;
      push_style({std::move(heading), std::nullopt});
      push_block(ParagraphFormat{});
      return;
    }
    ParagraphFormat format;
    if (name == "ul" || name == "ol") {
      list_counters_.push_back(name == "ul" ? 0 : 1);
    } else {
      if (name == "li") {
        if (list_counters_.empty()) {
          format.marker = ListMarker::Bullet;
        } else {
          format.marker = ListMarker::Item;
          format.number = list_counters_.back()++;
          format.list_depth = static_cast<std::uint8_t>(std::min<std::size_t>(list_counters_.size() - 1, 255));
        }
      } else if (name == "blockquote") {
        format.indent = 24.0;
      }
      if (auto css = tag_attribute(tag_text, "style")) apply_block_css(format, *css);
    }
    push_block(format);
    Level inherited = styles_.top();
    push_style(std::move(inherited));
  }

  std::string_view input_;
  const FontSpec& base_font_;
  const RunStyle default_style_;
  std::size_t pos_ = 0;
  StyledText out_;
  std::vector<std::optional<std::string_view>> run_links_;  // the link of each run, copied in at the end
  StyleStack styles_;
  BlockStack blocks_;
  std::vector<std::uint32_t> list_counters_;
  std::size_t run_start_ = 0;
  std::size_t block_start_ = 0;
  std::size_t budget_;  // bytes the styling may still take
  bool styling_given_up_ = false;
};

}  // namespace
}  // namespace orv_spec::styled_codec

namespace orv_spec {

StyledText StyledText::from_markup(std::string_view markup, const FontSpec& base_font) {
  return styled_codec::MarkupReader(markup, base_font).read();
}

}  // namespace orv_spec
