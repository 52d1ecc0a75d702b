// Random markup built from pieces whose meaning is known beforehand, read and
// compared with a plain model. Each piece carries its markup and what it
// means (characters, an opening tag with the style or block it sets, a
// closing tag, a break); the model applies those meanings with plain stacks
// and keeps every run until the finishing steps. What a tag, a character
// reference or a CSS declaration means comes from the tables below, never
// from reading the markup, so a fault in the reader's scanning shows as a
// difference from the model.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "orv/base/ascii.hpp"
#include "orv/base/utf8.hpp"
#include "orv/spec/styled_text.hpp"
#include "orv/testing/model_seeds.hpp"
#include "styled_text_checks.hpp"

namespace orv_spec::markup_model {
namespace {

const FontSpec kBase = FontSpec::named(6);

using StyleEdit = std::function<void(RunStyle&)>;
using FormatEdit = std::function<void(ParagraphFormat&)>;

// --- the model ------------------------------------------------------------------

bool white(char32_t c) {
  constexpr char32_t kWhite[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680, 0x2000,
                                 0x2001, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  return std::find(std::begin(kWhite), std::end(kWhite), c) != std::end(kWhite);
}

class Model {
 public:
  Model() {
    styles_.push_back(RunStyle::plain(kBase));
    blocks_.emplace_back();
  }

  const RunStyle& top() const { return styles_.back(); }
  std::size_t open_lists() const { return counters_.size(); }

  void character(char32_t c) {
    std::string& text = out_.text;
    if (!white(c)) return orv::utf8::append(text, c);
    if (text.empty() || (text.back() != '\n' && text.back() != ' ')) text.push_back(' ');
  }

  // Every tag closes the run before it and starts a new one after it.
  void tag(const std::function<void()>& meaning) {
    close_run();
    meaning();
    run_start_ = out_.text.size();
  }

  void open_inline(RunStyle style) { styles_.push_back(std::move(style)); }

  void open_heading(int level) {
    constexpr double kScales[] = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
    end_block();
    RunStyle heading = RunStyle::plain(kBase);
    heading.size_scale = kScales[level - 1];
    heading.weight = kBoldWeight;
    styles_.push_back(heading);
    blocks_.emplace_back();
  }

  void open_list(bool ordered) {
    end_block();
    counters_.push_back(ordered ? 1 : 0);
    blocks_.emplace_back();
    styles_.push_back(styles_.back());
  }

  // "p", "div", "pre", "blockquote" and "li", with their block CSS.
  void open_block(std::string_view name, const std::vector<FormatEdit>& css) {
    end_block();
    ParagraphFormat format;
    if (name == "li") {
      if (counters_.empty()) {
        format.marker = ListMarker::Bullet;
      } else {
        format.marker = ListMarker::Item;
        format.number = counters_.back()++;
        format.list_depth = static_cast<std::uint8_t>(std::min<std::size_t>(counters_.size() - 1, 255));
      }
    }
    if (name == "blockquote") format.indent = 24;
    for (const FormatEdit& edit : css) edit(format);
    blocks_.push_back(format);
    styles_.push_back(styles_.back());
  }

  void close(bool block, bool list) {
    if (block) {
      end_block();
      if (blocks_.size() > 1) blocks_.pop_back();
      if (list && !counters_.empty()) counters_.pop_back();
    }
    if (styles_.size() > 1) styles_.pop_back();
  }

  void line_break() { end_block(); }

  StyledText finish() && {
    close_run();
    end_block();
    if (!out_.text.empty() && out_.text.back() == '\n') out_.text.pop_back();
    // Markup colours are literal, so resolving them changes nothing.
    std::vector<StyledRun> runs = styled_text_checks::kept_runs(out_.runs, kBase);
    const std::uint64_t size = out_.text.size();
    for (StyledRun& run : runs) run.end = std::min(run.end, size);
    for (ParagraphFormat& paragraph : out_.paragraphs) paragraph.end = std::min(paragraph.end, size);
    std::erase_if(runs, [](const StyledRun& run) { return run.start >= run.end; });
    std::erase_if(out_.paragraphs, [](const ParagraphFormat& p) { return p.start >= p.end; });
    out_.runs = std::move(runs);
    return std::move(out_);
  }

 private:
  void close_run() {
    if (out_.text.size() > run_start_ && !(styles_.back() == RunStyle::plain(kBase)))
      out_.runs.push_back({styles_.back(), run_start_, out_.text.size()});
  }

  void end_block() {
    std::string& text = out_.text;
    if (text.empty()) return;
    if (!styled_text_checks::end_markup_paragraph(out_, block_start_, blocks_.back())) {
      // Runs that reached into the trimmed spaces end at the text, so they
      // style nothing that follows.
      for (StyledRun& run : out_.runs) run.end = std::min<std::uint64_t>(run.end, text.size());
    }
  }

  StyledText out_;
  std::vector<RunStyle> styles_;
  std::vector<ParagraphFormat> blocks_;
  std::vector<std::uint32_t> counters_;
  std::size_t run_start_ = 0, block_start_ = 0;
};

// --- what the pieces mean ---------------------------------------------------------

struct Characters {
  std::string_view markup;
  std::u32string decoded;
};

// Plain characters, white space by the Unicode rule and its look-alikes, and
// bytes that are not UTF-8.
const Characters kCharacters[] = {
    {"a", U"a"},
    {"Z", U"Z"},
    {"/", U"/"},
    {">", U">"},
    {"=", U"="},
    {"\"", U"\""},
    {"'", U"'"},
    {"\xc3\xa9", U"\u00e9"},
    {"\xe2\x82\xac", U"\u20ac"},
    {"\xf0\x9f\x98\x80", U"\U0001F600"},
    {" ", U" "},
    {"   ", U"   "},
    {"\t", U"\t"},
    {"\n", U"\n"},
    {"\r\n", U"\r\n"},
    {"\v\f", U"\v\f"},
    {"\xc2\x85", U"\u0085"},
    {"\xc2\xa0", U"\u00a0"},
    {"\xe1\x9a\x80", U"\u1680"},
    {"\xe2\x80\x80", U"\u2000"},
    {"\xe2\x80\x8a", U"\u200a"},
    {"\xe2\x80\xa8", U"\u2028"},
    {"\xe2\x80\xa9", U"\u2029"},
    {"\xe2\x80\xaf", U"\u202f"},
    {"\xe2\x81\x9f", U"\u205f"},
    {"\xe3\x80\x80", U"\u3000"},
    {"\xe2\x80\x8b", U"\u200b"},  // zero width space: not white space
    {"\xef\xbb\xbf", U"\ufeff"},
    {"\xe1\xa0\x8e", U"\u180e"},
    {"\x07", U"\x07"},
    {"\xff", U"\ufffd"},
    {"\xc3", U"\ufffd"},
    {"\xc0\xaf", U"\ufffd\ufffd"},
};

// Character references, decoded or left as written. None ends where a
// following piece could complete it.
const Characters kReferences[] = {
    {"&amp;", U"&"},
    {"&lt;", U"<"},
    {"&gt;", U">"},
    {"&quot;", U"\""},
    {"&apos;", U"'"},
    {"&#39;", U"'"},
    {"&nbsp;", U"\u00a0"},
    {"&#10;", U"\n"},
    {"&#32;", U" "},
    {"&#x3000;", U"\u3000"},
    {"&#8203;", U"\u200b"},
    {"&#x41;", U"A"},
    {"&#x4a;", U"J"},
    {"&#X41;", U"&#X41;"},
    {"&#x+41;", U"A"},
    {"&#+66;", U"B"},
    {"&#0065;", U"A"},
    {"&#x1F600;", U"\U0001F600"},
    {"&#x10FFFF;", U"\U0010FFFF"},
    {"&#x110000;", U"&#x110000;"},
    {"&#xD800;", U"&#xD800;"},
    {"&#57343;", U"&#57343;"},
    {"&#99999999;", U"&#99999999;"},
    {"&#1234567890;", U"&#1234567890;"},  // the name is longer than nine bytes
    {"&#x;", U"&#x;"},
    {"&#;", U"&#;"},
    {"&#+;", U"&#+;"},
    {"&#x-41;", U"&#x-41;"},
    {"&bad;", U"&bad;"},
    {"&AMP;", U"&AMP;"},
    {"& x", U"& x"},
    {"&amp ", U"&amp "},
};

struct Declaration {
  std::string_view css;
  StyleEdit edit;
};

void nothing(RunStyle&) {}
StyleEdit foreground(std::optional<Rgba> color) {
  return [=](RunStyle& s) { s.foreground = color ? std::optional(ColorRef(*color)) : std::nullopt; };
}
StyleEdit background(std::optional<Rgba> color) {
  return [=](RunStyle& s) { s.background = color ? std::optional(ColorRef(*color)) : std::nullopt; };
}
StyleEdit scale(double value) {
  return [=](RunStyle& s) { s.size_scale = value; };
}
StyleEdit pixels(double value) {
  return [=](RunStyle& s) { s.font = FontSpec::size(value), s.size_scale = 1.0; };
}
StyleEdit italic(bool on) {
  return [=](RunStyle& s) { s.italic = on; };
}
StyleEdit bold(bool on) {
  return [=](RunStyle& s) { s.weight = on ? std::optional(kBoldWeight) : std::nullopt; };
}
StyleEdit monospace(bool on) {
  return [=](RunStyle& s) { s.monospace = on; };
}
StyleEdit decorations(bool underline, bool strikethrough) {
  return [=](RunStyle& s) {
    if (underline) s.underline = TextDecoration{};
    if (strikethrough) s.strikethrough = TextDecoration{};
  };
}

// No declaration holds ";", a quote, ">" or an attribute name followed by "=".
const Declaration kInlineCss[] = {
    {"color: #f00", foreground(Rgba{1, 0, 0, 1})},
    {"COLOR:#0000FF", foreground(Rgba{0, 0, 1, 1})},
    {"color: rgb(255, 0, 0)", foreground(Rgba{1, 0, 0, 1})},
    {"color:rgb( 0 ,51, 255 )", foreground(Rgba{0, 0.2, 1, 1})},
    {"color: rgb(510, 0, 0, 9)", foreground(Rgba{2, 0, 0, 1})},
    {"color: rgb(255,0)", foreground(std::nullopt)},
    {"color: rgb(x, 0, 0)", foreground(std::nullopt)},
    {"color: nonsense", foreground(std::nullopt)},
    {"color: 0 0.5 1", foreground(Rgba{0, 0.5, 1, 1})},
    {"background: #0f0", background(Rgba{0, 1, 0, 1})},
    {"Background-Color: rgb(0, 0, 255)", background(Rgba{0, 0, 1, 1})},
    {"background: none", background(std::nullopt)},
    {"font-size: 1.5em", scale(1.5)},
    {"font-size:2 em", scale(2)},
    {"font-size: 12px", pixels(12)},
    {"font-size: 150%", scale(1.5)},
    {"font-size: 12pt", pixels(16)},
    {"font-size: 9pt", pixels(12)},
    {"font-size: large", nothing},
    {"font-size: em", nothing},
    {"font-size: 20", nothing},
    {"font-size: 1.5EM", nothing},
    // No size below zero or past every number.
    {"font-size: -2em", nothing},
    {"font-size: NaN%", nothing},
    {"font-size: -12px", nothing},
    {"font-size: inf pt", nothing},
    {"font-size: 1.7e308pt", nothing},
    {"font-size: 0%", scale(0)},
    {"font-style: italic", italic(true)},
    {"font-style:oblique", italic(true)},
    {"font-style: normal", italic(false)},
    {"font-style: Italic", italic(false)},
    {"font-weight: bold", bold(true)},
    {"font-weight:700", bold(true)},
    {"font-weight: +600", bold(true)},
    {"font-weight: 600", bold(true)},
    {"font-weight: 599", bold(false)},
    {"font-weight: 99999999999999999999", bold(true)},
    {"font-weight: -700", bold(false)},
    {"font-weight: normal", bold(false)},
    {"font-weight: bolder", bold(false)},
    {"font-family: monospace", monospace(true)},
    {"font-family: Courier New", monospace(true)},
    {"font-family: ui-monospace, serif", monospace(true)},
    {"font-family: courier", monospace(false)},
    {"font-family: serif", monospace(false)},
    {"text-decoration: underline", decorations(true, false)},
    {"text-decoration: line-through", decorations(false, true)},
    {"text-decoration-line: underline line-through", decorations(true, true)},
    {"text-decoration: none", nothing},
    {"margin-left: 4px", nothing},
    {"text-align: center", nothing},
    {"nocolon", nothing},
    {"", nothing},
    {" : x", nothing},
};

struct BlockDeclaration {
  std::string_view css;
  FormatEdit edit;
};

FormatEdit align(TextAlignment alignment) {
  return [=](ParagraphFormat& f) { f.alignment = alignment; };
}
FormatEdit before(double value) {
  return [=](ParagraphFormat& f) { f.space_before = value; };
}
FormatEdit after(double value) {
  return [=](ParagraphFormat& f) { f.space_after = value; };
}
FormatEdit indent(double value) {
  return [=](ParagraphFormat& f) { f.indent = value; };
}
void unchanged(ParagraphFormat&) {}

const BlockDeclaration kBlockCss[] = {
    {"text-align: center", align(TextAlignment::Center)},
    {"text-align:right", align(TextAlignment::End)},
    {"text-align: end", align(TextAlignment::End)},
    {"text-align: justify", align(TextAlignment::Justify)},
    {"text-align: left", align(TextAlignment::Start)},
    {"text-align: CENTER", align(TextAlignment::Start)},
    {"margin-top: 4px", before(4)},
    {"margin-block-start: 2.5", before(2.5)},
    {"MARGIN-TOP: -1", before(-1)},
    {"margin-top: 2 px", before(2)},
    {"margin-bottom: 3pxpx", after(3)},
    {"margin-block-end:1px", after(1)},
    {"margin-left: 8px", indent(8)},
    {"margin-inline-start: 6", indent(6)},
    {"padding-inline-start: 0px", indent(0)},
    {"margin-left: abc", unchanged},
    {"margin-top: px", unchanged},
    {"margin-top: inf", unchanged},
    {"margin-left: NaNpx", unchanged},
    {"margin-bottom: -1e400", unchanged},
    {"color: red", unchanged},
    {"font-weight: bold", unchanged},
    {"", unchanged},
};

struct InlineTag {
  std::string_view name;
  StyleEdit edit;
};

const InlineTag kInlineTags[] = {
    {"b", bold(true)},
    {"STRONG", bold(true)},
    {"i", italic(true)},
    {"Em", italic(true)},
    {"u", decorations(true, false)},
    {"ins", decorations(true, false)},
    {"s", decorations(false, true)},
    {"del", decorations(false, true)},
    {"strike", decorations(false, true)},
    {"tt", monospace(true)},
    {"kbd", monospace(true)},
    {"code", monospace(true)},
    {"SAMP", monospace(true)},
    {"span", nothing},
    {"img", nothing},
    {"hr", nothing},
    {"font", nothing},
    {"x-y", nothing},
    {"bb", nothing},
    {"sup", nothing},
};

// Link attributes with the target they give when the tag ends after them and
// when another attribute follows them. An unclosed quote would run into a
// following attribute's quotes, so nothing follows it.
struct Link {
  std::string_view attribute;
  std::optional<std::string> last, followed;
  bool may_be_followed = true;
};

const Link kLinks[] = {
    {"href=x", "x", "x"},
    {"href='x y'", "x y", "x y"},
    {"HREF=\"Https://Ex.org/A\"", "Https://Ex.org/A", "Https://Ex.org/A"},
    {"href=a/b/", "a/b", "a/b/"},
    {"href=\"\"", "", ""},
    {"href=", std::nullopt, ""},
    {"href='open", std::nullopt, std::nullopt, false},
    {"title=t href=z", "z", "z"},
    {"", std::nullopt, std::nullopt},
};

const char* const kBlockNames[] = {"p", "P", "div", "pre", "blockquote", "li", "LI"};

// --- the generator ------------------------------------------------------------------

using orv::ascii::lowered;

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  // Builds the markup, feeding the model as it goes.
  std::string markup(Model& model) {
    std::string out;
    const unsigned pieces = 1 + pick(40);
    for (unsigned i = 0; i < pieces; ++i) out += piece(model);
    if (chance(8)) out += dropped_end();
    return out;
  }

 private:
  unsigned pick(std::size_t n) { return static_cast<unsigned>(rng_() % n); }
  bool chance(unsigned percent) { return pick(100) < percent; }
  template <class T, std::size_t N>
  const T& one_of(const T (&table)[N]) {
    return table[pick(N)];
  }

  std::string piece(Model& model) {
    const unsigned roll = pick(100);
    if (roll < 30) return characters(model, one_of(kCharacters));
    if (roll < 38) return characters(model, one_of(kReferences));
    if (roll < 54) return inline_tag(model);
    if (roll < 68) return block_tag(model);
    if (roll < 88) return closing_tag(model);
    if (roll < 93) return line_break(model);
    return raw_or_odd(model);
  }

  static std::string characters(Model& model, const Characters& piece) {
    for (char32_t c : piece.decoded) model.character(c);
    return std::string(piece.markup);
  }

  // What separates a tag's name from its attributes, and the attributes
  // from each other.
  std::string separator() {
    constexpr std::string_view kSeparators[] = {" ", " ", "  ", "\t", "\n"};
    return std::string(one_of(kSeparators));
  }

  // A tag's end: ">", or a self-closing "/>" or " />".
  std::string tag_end() {
    constexpr std::string_view kEnds[] = {">", ">", ">", "/>", " />"};
    return std::string(one_of(kEnds));
  }

  // A "style" attribute from declarations of the table, quoted one way or
  // another, with the edits it makes in order. Unquoted only without spaces.
  template <class Table, class Edit>
  std::string style_attribute(const Table& table, std::vector<Edit>& edits) {
    std::string css;
    for (unsigned i = 0, n = 1 + pick(3); i < n; ++i) {
      const auto& declaration = one_of(table);
      if (i > 0) css += chance(50) ? ";" : " ; ";
      css += declaration.css;
      edits.push_back(declaration.edit);
    }
    if (chance(20)) css += ";";
    const std::string name = chance(80) ? "style=" : "STYLE=";
    if (css.find_first_of(" \t") == std::string::npos && !css.empty() && chance(30)) return name + css;
    if (chance(8)) {
      edits.clear();  // an unclosed quote: no value at all
      return name + "\"" + css;
    }
    const char quote = chance(50) ? '"' : '\'';
    std::string attribute = name + quote + css + quote;
    // Only the first style attribute counts.
    if (chance(10)) attribute += " style=\"color: #123\"";
    return attribute;
  }

  std::string inline_tag(Model& model) {
    RunStyle style = model.top();
    std::string tag = "<";
    std::vector<StyleEdit> css;
    if (chance(20)) {
      const Link& link = one_of(kLinks);
      const bool with_style = link.may_be_followed && chance(40);
      tag += chance(50) ? "a" : "A";
      if (!link.attribute.empty()) tag += separator() + std::string(link.attribute);
      style.link = with_style ? link.followed : link.last;
      if (with_style) tag += " " + style_attribute(kInlineCss, css);
      tag += with_style || link.attribute.empty() ? tag_end() : std::string(">");
    } else if (chance(5)) {
      // A carriage return does not end the name, so the tag is no known one,
      // yet its style attribute counts.
      tag += std::string(chance(50) ? "b" : "p") + "\r" + style_attribute(kInlineCss, css) + ">";
    } else if (chance(4)) {
      // No name before the attributes.
      tag += " " + style_attribute(kInlineCss, css) + ">";
    } else {
      const InlineTag& known = one_of(kInlineTags);
      tag += known.name;
      known.edit(style);
      if (chance(35)) tag += separator() + style_attribute(kInlineCss, css);
      tag += tag_end();
    }
    for (const StyleEdit& edit : css) edit(style);
    model.tag([&] { model.open_inline(style); });
    return tag;
  }

  std::string block_tag(Model& model) {
    const unsigned roll = pick(100);
    std::vector<StyleEdit> ignored;
    if (roll < 15) {
      const int level = 1 + static_cast<int>(pick(6));
      std::string tag = fmt::format("<{}{}", chance(80) ? 'h' : 'H', level);
      if (chance(20)) tag += " " + style_attribute(kInlineCss, ignored);  // headings ignore it
      model.tag([&] { model.open_heading(level); });
      return tag + ">";
    }
    if (roll < 35) {
      const bool ordered = chance(50);
      std::string tag = ordered ? (chance(80) ? "<ol" : "<OL") : "<ul";
      if (chance(15)) tag += " " + style_attribute(kBlockCss, ignored_formats_);  // lists ignore it
      ignored_formats_.clear();
      model.tag([&] { model.open_list(ordered); });
      return tag + ">";
    }
    const std::string name = one_of(kBlockNames);
    std::string tag = "<" + name;
    std::vector<FormatEdit> css;
    if (chance(40)) tag += separator() + style_attribute(kBlockCss, css);
    model.tag([&] { model.open_block(lowered(name), css); });
    return tag + tag_end();
  }

  std::string closing_tag(Model& model) {
    constexpr std::string_view kBlocks[] = {"p",  "div", "pre", "blockquote", "li", "LI", "ul", "ol",
                                            "UL", "h1",  "h2",  "h3",         "h4", "h5", "h6"};
    std::string name;
    bool block = false;
    if (chance(45)) {
      name = one_of(kBlocks);
      block = true;
    } else if (chance(90)) {
      name = one_of(kInlineTags).name;
      if (chance(15)) name = "a";
    }  // else a closing tag without a name
    const std::string l = lowered(name);
    const bool list = l == "ul" || l == "ol";
    model.tag([&] { model.close(block, list); });
    constexpr std::string_view kForms[] = {"</{}>", "</{}>", "</{}>", "<//{}>", "</{}/>", "</{} >", "</{}\tx>"};
    return fmt::format(fmt::runtime(one_of(kForms)), name);
  }

  std::string line_break(Model& model) {
    constexpr std::string_view kBreaks[] = {"<br>", "<BR/>", "</br>", "<br />", "<br style='color:red'>"};
    model.tag([&] { model.line_break(); });
    return std::string(one_of(kBreaks));
  }

  std::string raw_or_odd(Model& model) {
    switch (pick(6)) {
      case 0:
        model.tag([] {});
        model.tag([] {});  // the closing tag is read as a tag of its own
        return "<style>p{color:red} <b>x</b> &amp;</style>";
      case 1:
        model.tag([] {});
        model.tag([] {});
        return "<SCRIPT type=x>if (a < b) c();</script >";
      case 2: {
        // "</scripts" closes the script, and is then a closing tag itself.
        model.tag([] {});
        model.tag([&] { model.close(false, false); });
        return "<script>a</scripts>";
      }
      case 3: {
        // The tag ends at the first ">", even inside a quoted value.
        const RunStyle style = model.top();
        model.tag([&] { model.open_inline(style); });
        for (char32_t c : std::u32string_view(U"b'>")) model.character(c);
        return "<span title='a>b'>";
      }
      case 4:
        // An empty tag is an unknown inline tag.
        model.tag([&] { model.open_inline(model.top()); });
        return "<>";
      default: {
        // A lone "<" at the end of a piece would swallow what follows; a
        // "<" read as "&lt;" is ordinary text.
        model.character(U'<');
        return "&lt;";
      }
    }
  }

  // An ending that drops the rest of the input: the model sees nothing more.
  std::string dropped_end() {
    constexpr std::string_view kEnds[] = {"<b", "<p style='x", "<style>abc", "<script>a<b>c</scrip", "<"};
    return std::string(one_of(kEnds)) + (chance(50) ? " tail & text" : "");
  }

  std::mt19937_64 rng_;
  std::vector<FormatEdit> ignored_formats_;
};

// --- comparison ----------------------------------------------------------------------

std::string shown(std::string_view text) { return styled_text_checks::shown_bytes(text); }

std::string shown(const std::optional<ColorRef>& color) {
  if (!color) return "-";
  const Rgba rgba = color->resolve_current();
  return fmt::format("({},{},{},{})", rgba.r, rgba.g, rgba.b, rgba.a);
}

std::string shown(const RunStyle& s) {
  std::string font = fmt::format("tag{}", s.font.tag());
  if (const auto* sized = std::get_if<SizedFont>(&s.font.value())) font += fmt::format(":{}", sized->pixels);
  return fmt::format("{} x{} i{} m{} w{} link={} fg={} bg={} u{} s{}", font, s.size_scale, s.italic, s.monospace,
                     s.weight ? int(*s.weight) : -1, s.link ? "'" + shown(*s.link) + "'" : "-", shown(s.foreground),
                     shown(s.background), s.underline.has_value(), s.strikethrough.has_value());
}

std::string shown(const StyledText& styled) {
  std::string out = "text '" + shown(styled.text) + "'\n";
  for (const StyledRun& run : styled.runs) out += fmt::format("  run [{},{}) {}\n", run.start, run.end, shown(run.style));
  for (const ParagraphFormat& p : styled.paragraphs)
    out += fmt::format("  paragraph [{},{}) marker {} number {} indent {} before {} after {} align {} depth {}\n",
                       p.start, p.end, static_cast<unsigned>(p.marker), p.number, p.indent, p.space_before,
                       p.space_after, static_cast<unsigned>(p.alignment), p.list_depth);
  return out;
}

TEST(MarkupModel, RandomMarkupReadsAsTheMeaningOfItsPieces) {
  orv::testing::for_each_model_seed(1, 4000, [&](std::uint64_t seed) {
    Model model;
    const std::string markup = Generator(seed).markup(model);
    const StyledText expected = std::move(model).finish();
    const StyledText actual = StyledText::from_markup(markup, kBase);
    if (actual.text != expected.text || actual.runs != expected.runs || actual.paragraphs != expected.paragraphs) {
      ADD_FAILURE() << "seed " << seed << "\nmarkup '" << shown(markup) << "'\nexpected " << shown(expected)
                    << "actual " << shown(actual);
      return;
    }
  });
}

// Markup from map sources may be anything. Whatever bytes come, the value
// keeps its invariants: runs and paragraphs within the text, on character
// boundaries, in order and apart, no run in the plain style and no two
// touching runs alike; the text is UTF-8 with its white space collapsed
// (no doubled space, no space before or after a line feed, no empty line,
// no line feed at the end).
TEST(MarkupModel, ArbitraryBytesGiveAWellFormedValue) {
  constexpr std::string_view kFragments[] = {
      "<", ">", "/", "b", "p", "li", "ul", "ol", "h1", "a", " href=", "style=", "'", "\"", "color:#f00", ";", ":",
      "font-size:2em", "&", "#", "x", "1", "41", "amp", "lt", "nbsp", " ", "\n", "\t", "\xff", "\xc3", "\xa9",
      "\xe2\x80", "\xa8", std::string_view("\0", 1), "script", "style", "</", "br", "=", "\xc2\xa0", "e", "\xf0\x9f"};
  orv::testing::for_each_model_seed(1, 4000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::string markup;
    for (std::size_t i = 0, n = rng() % 60; i < n; ++i) markup += kFragments[rng() % std::size(kFragments)];
    const StyledText styled = StyledText::from_markup(markup, kBase);
    const std::string& text = styled.text;
    const auto boundary = [&](std::uint64_t at) {
      return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
    };
    std::string fault;
    if (!orv::utf8::is_valid(text)) fault = "the text is not UTF-8";
    for (std::string_view bad : {"  ", " \n", "\n ", "\n\n"})
      if (text.find(bad) != std::string::npos) fault = "the text holds '" + shown(bad) + "'";
    if (text.ends_with('\n')) fault = "the text ends in a line feed";
    for (std::size_t i = 0; i < styled.runs.size(); ++i) {
      const StyledRun& run = styled.runs[i];
      if (!(run.start < run.end && run.end <= text.size() && boundary(run.start) && boundary(run.end)))
        fault = fmt::format("run {} is [{},{})", i, run.start, run.end);
      if (run.style == RunStyle::plain(kBase)) fault = fmt::format("run {} has the plain style", i);
      if (i > 0 && styled.runs[i - 1].end > run.start) fault = fmt::format("run {} overlaps the one before", i);
      if (i > 0 && styled.runs[i - 1].end == run.start && styled.runs[i - 1].style == run.style)
        fault = fmt::format("run {} is like the one before it", i);
    }
    for (std::size_t i = 0; i < styled.paragraphs.size(); ++i) {
      const ParagraphFormat& p = styled.paragraphs[i];
      if (!(p.start < p.end && p.end <= text.size() && boundary(p.start) && boundary(p.end)))
        fault = fmt::format("paragraph {} is [{},{})", i, p.start, p.end);
      if (i > 0 && styled.paragraphs[i - 1].end > p.start) fault = fmt::format("paragraph {} overlaps", i);
    }
    if (!fault.empty()) {
      ADD_FAILURE() << "seed " << seed << ": " << fault << "\nmarkup '" << shown(markup) << "'\n" << shown(styled);
      return;
    }
  });
}

}  // namespace
}  // namespace orv_spec::markup_model
