// The markup reader behind StyledText::from_markup. One pass over the input
// with three stacks (styles, block formats, list counters); malformed markup
// is absorbed, never reported.
//
// Memory stays linear in the input. Every level of the style stack and every
// run carries the link it is in, and one long target around many tags would
// otherwise be copied once per tag: the stack holds links as views of the
// input, and the runs' copies have a budget past which the runs are given up.

#include <algorithm>
#include <array>

#include "ascii.hpp"
#include "orv/base/number.hpp"
#include "orv/base/utf8.hpp"
#include "orv/spec/styled_text.hpp"
#include "styled_text_finish.hpp"

namespace orv_spec::styled_codec {
namespace {

constexpr std::array<std::string_view, 13> kBlockTags = {
    "p", "li", "ul", "ol", "h1", "h2", "h3", "h4", "h5", "h6", "div", "pre", "blockquote"};
constexpr std::array<double, 6> kHeadingScales = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};

// Bytes of link targets over all runs, per input byte plus a floor.
constexpr std::size_t kLinkBytesPerInputByte = 16, kLinkBytesFloor = 64 * 1024;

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
  const std::string lowered = ascii_lowered(tag_text);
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
    apply(ascii_lowered(orv::utf8::trim_white_space(part.substr(0, colon))),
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
  auto number_before = [&](std::size_t unit) { return read_f64(value.substr(0, value.size() - unit)); };
  if (value.ends_with("em")) {
    if (auto n = number_before(2)) style.size_scale = *n;
  } else if (value.ends_with("px")) {
    if (auto n = number_before(2)) style.font = FontSpec::size(*n), style.size_scale = 1.0;
  } else if (value.ends_with("%")) {
    if (auto n = number_before(1)) style.size_scale = *n / 100.0;
  } else if (value.ends_with("pt")) {
    if (auto n = number_before(2)) style.font = FontSpec::size(*n * 96.0 / 72.0), style.size_scale = 1.0;
  }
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
      const auto number = orv::number::parse_int<std::int64_t>(value, true);
      if (value == "bold" || (number && *number > 599)) style.weight = kBoldWeight;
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
  if (auto n = read_f64(value)) field = *n;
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
 public:
  MarkupReader(std::string_view input, const FontSpec& base_font)
      : input_(input),
        base_font_(base_font),
        default_style_(RunStyle::plain(base_font)),
        link_budget_(kLinkBytesPerInputByte * input.size() + kLinkBytesFloor) {
    styles_.push_back({default_style_, std::nullopt});
    blocks_.emplace_back();
  }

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

  void close_run() {
    if (out_.text.size() <= run_start_ || runs_given_up_) return;
    const Level& top = styles_.back();
    if (!top.link && top.style == default_style_) return;
    if (top.link && top.link->size() > link_budget_) {
      // Only a long target around very many tags gets here: the text and
      // paragraphs are kept, the runs given up.
      runs_given_up_ = true;
      out_.runs.clear();
      return;
    }
    StyledRun run{top.style, run_start_, out_.text.size()};
    if (top.link) {
      run.style.link = std::string(*top.link);
      link_budget_ -= top.link->size();
    }
    out_.runs.push_back(std::move(run));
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
    const ParagraphFormat& top = blocks_.back();
    if (top.has_formatting()) {
      ParagraphFormat paragraph = top;
      paragraph.start = block_start_;
      paragraph.end = text.size();
      out_.paragraphs.push_back(paragraph);
    }
    block_start_ = text.size();
  }

  void clamp_runs_to_text() {
    auto& runs = out_.runs;
    while (!runs.empty() && runs.back().end > out_.text.size()) {
      runs.back().end = out_.text.size();
      if (runs.back().start < runs.back().end) break;
      runs.pop_back();
    }
  }

  void pop_style() {
    if (styles_.size() > 1) styles_.pop_back();
  }
  void pop_block() {
    if (blocks_.size() > 1) blocks_.pop_back();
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
    const std::string name = ascii_lowered(tag_text.substr(0, tag_text.find_first_of(" \t\n")));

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
           !ascii_iequals(input_.substr(at + 2, name.size()), name))
      at = input_.find("</", at + 1);
    pos_ = at == std::string_view::npos ? input_.size() : at;
  }

  void open_inline(const std::string& name, std::string_view tag_text) {
    Level level = styles_.back();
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
    styles_.push_back(std::move(level));
  }

  void open_block(const std::string& name, std::string_view tag_text) {
    end_block();
    if (name.size() == 2 && name[0] == 'h') {
      RunStyle heading = RunStyle::plain(base_font_);
      heading.size_scale = kHeadingScales[name[1] - '1'];
      heading.weight = kBoldWeight;
      styles_.push_back({std::move(heading), std::nullopt});
      blocks_.emplace_back();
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
    blocks_.push_back(format);
    Level inherited = styles_.back();
    styles_.push_back(std::move(inherited));
  }

  std::string_view input_;
  const FontSpec& base_font_;
  const RunStyle default_style_;
  std::size_t pos_ = 0;
  StyledText out_;
  // A style level's link is a view of the input, the style's own left empty.
  struct Level {
    RunStyle style;
    std::optional<std::string_view> link;
  };
  std::vector<Level> styles_;
  std::vector<ParagraphFormat> blocks_;
  std::vector<std::uint32_t> list_counters_;
  std::size_t run_start_ = 0;
  std::size_t block_start_ = 0;
  std::size_t link_budget_;  // bytes of link targets runs may still copy
  bool runs_given_up_ = false;
};

}  // namespace
}  // namespace orv_spec::styled_codec

namespace orv_spec {

StyledText StyledText::from_markup(std::string_view markup, const FontSpec& base_font) {
  return styled_codec::MarkupReader(markup, base_font).read();
}

}  // namespace orv_spec
