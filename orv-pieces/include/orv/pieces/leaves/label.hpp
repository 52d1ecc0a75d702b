#pragma once
// The label piece: a plain text, a text with styled runs, or inline
// markdown, in a font, a colour and line settings, optionally as a link and
// optionally selectable. It builds one native "orv.label" node and keeps it
// in step with the settings given as function objects.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/spec/styled_text.hpp"

namespace orv_pieces::leaves {

inline constexpr std::string_view kLogTarget = "orv_pieces::leaves";

using orv_core::tree::LabelFont;
using orv_core::tree::LabelLines;
using orv_spec::StyledRun;
using sources::ColorSource;
using sources::NumberSource;
using sources::Source;
using sources::TextSource;

using LinkCallback = std::function<void(const std::string& link)>;
// The selected text with its start and end byte offsets.
using SelectionCallback =
    std::function<void(const std::string& text, std::uint64_t start, std::uint64_t end)>;

// What a label is made of. A new label shows an empty text in the body
// style (kind 6), one line, the default colour, scale 1 and natural lines.
struct LabelSettings {
  TextSource text;
  std::vector<StyledRun> runs;  // byte ranges of the text; empty for plain text
  bool markdown = false;
  std::optional<std::string> link;  // a link for the whole label
  LabelFont font;
  std::optional<ColorSource> color;  // none: the default text colour
  // Inherited by every run that lacks its own.
  std::optional<orv_spec::TextDecoration> underline;
  std::optional<orv_spec::TextDecoration> strikethrough;
  NumberSource scale{1.0};
  std::optional<double> max_scale;  // the highest system text scale followed
  NumberSource letter_spacing{0.0};
  NumberSource line_height{0.0};
  Source<std::int32_t> line_limit{0};
  Source<std::uint8_t> truncation{0};
  bool wrap = false;
  bool secondary = false;
  std::uint8_t alignment = 0;   // 0 leading, 1 centred, 2 trailing, 3 justified
  LinkCallback on_link;         // receives activated links instead of open_link
  SelectionCallback on_select;  // its presence makes the label selectable
};

// The record a built label's handlers and effects share: its base style,
// and what it sent last (the selection handler slices the text the user
// sees).
struct LabelStyle {
  LabelFont font;
  std::optional<std::string> link;
  double scale = 1.0;
  std::optional<orv_spec::TextDecoration> underline;
  std::optional<orv_spec::TextDecoration> strikethrough;
  bool markdown = false;
  std::string source;           // the text as given, before markdown: what rebuilds start from
  std::string text;             // the text sent last
  std::vector<StyledRun> runs;  // the runs sent last

  // A link or an inherited part makes every run carry the base values.
  bool styles_runs() const { return link || underline || strikethrough; }
  orv_spec::RunStyle base_run_style() const;
};

struct LabelContent {
  std::string text;
  std::vector<StyledRun> runs;
};

class LabelPiece {
 public:
  LabelPiece() = default;
  explicit LabelPiece(TextSource text) { settings_.text = std::move(text); }

  const LabelSettings& settings() const { return settings_; }

  // ---- modifiers ----
  LabelPiece& text(TextSource text) & { return set(settings_.text, std::move(text)); }
  LabelPiece& runs(std::vector<StyledRun> runs) & { return set(settings_.runs, std::move(runs)); }
  LabelPiece& markdown(bool on = true) & { return set(settings_.markdown, on); }
  LabelPiece& link(std::string link) & { return set(settings_.link, std::move(link)); }
  LabelPiece& style(orv_spec::FontSpec style) & {
    return set(settings_.font.style, std::move(style));
  }
  // A custom size in pixels (text style kind 11).
  LabelPiece& font_size(double pixels) & { return style(orv_spec::FontSpec::size(pixels)); }
  LabelPiece& font(LabelFont font) & { return set(settings_.font, std::move(font)); }
  LabelPiece& color(ColorSource color) & { return set(settings_.color, std::move(color)); }
  LabelPiece& underline(orv_spec::TextDecoration d) & { return set(settings_.underline, d); }
  LabelPiece& strikethrough(orv_spec::TextDecoration d) & {
    return set(settings_.strikethrough, d);
  }
  LabelPiece& scale(NumberSource scale) & { return set(settings_.scale, std::move(scale)); }
  LabelPiece& max_scale(double m) & { return set(settings_.max_scale, m); }
  LabelPiece& letter_spacing(NumberSource ems) & {
    return set(settings_.letter_spacing, std::move(ems));
  }
  LabelPiece& line_height(NumberSource factor) & {
    return set(settings_.line_height, std::move(factor));
  }
  // Wrapping with at most `limit` lines (0: no limit).
  LabelPiece& lines(Source<std::int32_t> limit) & {
    settings_.wrap = true;
    return set(settings_.line_limit, std::move(limit));
  }
  LabelPiece& truncation(Source<std::uint8_t> mode) & {
    return set(settings_.truncation, std::move(mode));
  }
  LabelPiece& wrap(bool on = true) & { return set(settings_.wrap, on); }
  LabelPiece& secondary(bool on = true) & { return set(settings_.secondary, on); }
  LabelPiece& alignment(std::uint8_t a) & { return set(settings_.alignment, a); }
  LabelPiece& selectable(SelectionCallback cb) & { return set(settings_.on_select, std::move(cb)); }
  LabelPiece& on_link(LinkCallback cb) & { return set(settings_.on_link, std::move(cb)); }

  LabelPiece text(TextSource v) && { return std::move(text(std::move(v))); }
  LabelPiece runs(std::vector<StyledRun> v) && { return std::move(runs(std::move(v))); }
  LabelPiece markdown(bool on = true) && { return std::move(markdown(on)); }
  LabelPiece link(std::string v) && { return std::move(link(std::move(v))); }
  LabelPiece style(orv_spec::FontSpec v) && { return std::move(style(std::move(v))); }
  LabelPiece font_size(double v) && { return std::move(font_size(v)); }
  LabelPiece font(LabelFont v) && { return std::move(font(std::move(v))); }
  LabelPiece color(ColorSource v) && { return std::move(color(std::move(v))); }
  LabelPiece underline(orv_spec::TextDecoration v) && { return std::move(underline(v)); }
  LabelPiece strikethrough(orv_spec::TextDecoration v) && { return std::move(strikethrough(v)); }
  LabelPiece scale(NumberSource v) && { return std::move(scale(std::move(v))); }
  LabelPiece max_scale(double v) && { return std::move(max_scale(v)); }
  LabelPiece letter_spacing(NumberSource v) && { return std::move(letter_spacing(std::move(v))); }
  LabelPiece line_height(NumberSource v) && { return std::move(line_height(std::move(v))); }
  LabelPiece lines(Source<std::int32_t> v) && { return std::move(lines(std::move(v))); }
  LabelPiece truncation(Source<std::uint8_t> v) && { return std::move(truncation(std::move(v))); }
  LabelPiece wrap(bool on = true) && { return std::move(wrap(on)); }
  LabelPiece secondary(bool on = true) && { return std::move(secondary(on)); }
  LabelPiece alignment(std::uint8_t v) && { return std::move(alignment(v)); }
  LabelPiece selectable(SelectionCallback v) && { return std::move(selectable(std::move(v))); }
  LabelPiece on_link(LinkCallback v) && { return std::move(on_link(std::move(v))); }

  // Builds the "orv.label" node under ctx.parent and answers it.
  NodeId build(BuildCtx ctx) &&;

  // The text and runs to send for `text`: markdown parsed, runs checked
  // (rejected runs are logged and dropped), runs filled out with the base
  // style when the style asks for it. Keeps both in the style record.
  static LabelContent build_content(LabelStyle& style, std::string text,
                                    std::vector<StyledRun> runs);

 private:
  template <class Field, class Value>
  LabelPiece& set(Field& field, Value&& value) {
    field = std::forward<Value>(value);
    return *this;
  }

  LabelSettings settings_;
};

// The first reason the runs cannot style `text`, or empty when they can.
std::string check_label_runs(std::string_view text, const std::vector<StyledRun>& runs);

}  // namespace orv_pieces::leaves
