#include "orv/ui/text_layout.hpp"

#include <pango/pangocairo.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "orv/base/utf8.hpp"
#include "orv/ui/font_config.hpp"
#include "orv/ui/utf16_offsets.hpp"
#include "text_contexts.hpp"

namespace orv_ui {
namespace {

// Clamped so that absurd sizes cannot overflow Pango's integer units.
// Font sizes beyond this leave the font engine's size range, and a face
// loaded that large spoils later drawing at ordinary sizes.
constexpr double kMaxFontSize = 16384;

double font_px(double size) { return std::clamp(size, 0.0, kMaxFontSize); }

int to_pango(double px) {
  constexpr double kLimit = 1e6;
  if (!(px == px)) return 0;
  return static_cast<int>(std::lround(std::clamp(px, -kLimit, kLimit) * PANGO_SCALE));
}
double from_pango(int units) { return static_cast<double>(units) / PANGO_SCALE; }

// FreeType keeps pixels per em in 16 bits and refuses a face sized beyond.
// Cairo then marks the whole font face in error, and Pango keeps that face
// for the font at this size: every later text in it, on any context, fails
// and stops its context for good. Text that large on the device is left out.
constexpr double kMaxDeviceEm = 65535;

// Cairo keeps a bitmap of every glyph it shows, at full size: gigabytes for
// one line with an em of 10000 pixels. Larger text is filled as outlines,
// which cost only the pixels in view.
constexpr double kMaxBitmapEm = 256;

// How far the context's user space stretches a length at most, with the
// scale of the surface it draws on: the larger singular value of the
// linear part of the two.
double largest_stretch(cairo_t* cr) {
  double xx = 1, yx = 0, xy = 0, yy = 1, sx = 1, sy = 1;
  cairo_user_to_device_distance(cr, &xx, &yx);
  cairo_user_to_device_distance(cr, &xy, &yy);
  cairo_surface_get_device_scale(cairo_get_group_target(cr), &sx, &sy);
  xx *= sx, xy *= sx, yx *= sy, yy *= sy;
  const double squares = xx * xx + yx * yx + xy * xy + yy * yy, det = xx * yy - xy * yx;
  return std::sqrt((squares + std::sqrt(std::max(0.0, squares * squares - 4 * det * det))) / 2);
}

guint16 channel(std::uint8_t v) { return static_cast<guint16>(v * 257); }

// The direction a text reads in, as the desktop's text controls take it by
// default: that of its first letter with a direction of its own, passing
// over what directional isolates hold; a text with no such letter reads in
// its box's. Alignment still follows the box: this only orders the text,
// so a Latin name in a right-to-left form keeps its closing mark at its end.
FlowDirection first_strong_direction(std::string_view text, FlowDirection box) {
  int isolates = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    switch (u_charDirection(static_cast<UChar32>(orv::utf8::decode(text, pos)))) {
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE: ++isolates; break;
      case U_POP_DIRECTIONAL_ISOLATE: isolates = std::max(0, isolates - 1); break;
      case U_LEFT_TO_RIGHT:
        if (isolates == 0) return FlowDirection::left_to_right;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        if (isolates == 0) return FlowDirection::right_to_left;
        break;
      default: break;
    }
  }
  return box;
}

// The font engine's alignment for the lines of a text, as `aligned_x`
// places the text in its box: in a right-to-left box a text aligned left
// starts at the right whichever way it reads, and justified lines end on
// their start's side.
PangoAlignment line_alignment(const TextStyle& style) {
  const bool rtl = style.direction == FlowDirection::right_to_left;
  switch (style.alignment) {
    case TextAlignment::center: return PANGO_ALIGN_CENTER;
    case TextAlignment::right: return rtl ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT;
    default: return rtl ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
  }
}

// The OpenType features the typography bits ask for.
std::string feature_text(std::int64_t bits) {
  std::string out;
  auto add = [&](const char* feature) {
    if (!out.empty()) out += ',';
    out += feature;
  };
  if (bits & kSmallCaps) add("smcp");
  if (bits & kOldStyleNumerals) add("onum");
  if (bits & kTabularNumerals) add("tnum");
  return out;
}

// The byte `chars` characters past `byte`. Pango takes each byte of an
// invalid sequence for a character of its own, as decoding does; the
// lengths a lead byte promises would skip the characters after it.
std::size_t advance_characters(std::string_view text, std::size_t byte, int chars) {
  while (chars-- > 0 && byte < text.size()) orv::utf8::decode(text, byte);
  return byte;
}

// The last byte of the first line break at or after `from`, or npos: a
// line feed, a carriage return and line feed, or a carriage return alone,
// each of which ends a paragraph for the font engine. A multi-line box
// keeps its breaks as lone carriage returns.
std::size_t next_break(std::string_view text, std::size_t from) {
  const std::size_t at = text.find_first_of("\r\n", from);
  return at != std::string_view::npos && text.compare(at, 2, "\r\n") == 0 ? at + 1 : at;
}

// Whether a paragraph starts at `byte`: after a line break, and not between
// the two characters of one.
bool after_break(std::string_view text, std::size_t byte) {
  if (byte == 0) return false;
  const char before = text[byte - 1];
  return before == '\n' || (before == '\r' && (byte == text.size() || text[byte] != '\n'));
}

// Where the last character of [start, end) starts, or `end` if none does,
// as decoding reads the text. A byte that continues no sequence is a
// character of its own, so stepping back over continuation bytes alone
// would take a stray one after a space for part of that space. Every other
// byte starts a character and none is longer than four: the characters
// are read forwards from the last such byte.
std::size_t last_character(std::string_view text, std::size_t start, std::size_t end) {
  if (end <= start) return end;
  const std::string_view upto = text.substr(0, end);
  std::size_t from = end - 1;
  while (from > start && end - from < 4 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
  std::size_t last = from;
  for (std::size_t at = from; at < end;) {
    last = at;
    orv::utf8::decode(upto, at);
  }
  return last;
}

// Whether the paragraph [start, end) ends in white space. Before a line
// break no line may end, so one layout wraps spaces that do not fit onto a
// line of their own; at the end of a layout they hang past the width. A
// block does not end after such a paragraph.
bool ends_in_white_space(std::string_view text, std::size_t start, std::size_t end) {
  const std::size_t last = last_character(text, start, end);
  if (last == end) return false;
  const gunichar c = g_utf8_get_char_validated(text.data() + last, static_cast<gssize>(end - last));
  return c < 0x110000 && g_unichar_isspace(c);
}

// Ends a text cut after its last shown line.
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// A paragraph of its own, not shown, before a cut one that starts in
// another font than the text: the font engine spaces a layout's tab stops
// by the font it starts in, which this way is the text's first font.
constexpr std::string_view kLeadIn = "\n";

void insert(PangoAttrList* list, PangoAttribute* attr, std::size_t start, std::size_t end) {
  attr->start_index = static_cast<guint>(start);
  attr->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, attr);
}

}  // namespace

TextLayout::TextLayout(std::vector<TextRun> runs, TextStyle style, double max_width, std::size_t block_bytes,
                       TextLayout* earlier)
    : TextLayout(std::make_shared<const std::vector<TextRun>>(std::move(runs)), std::move(style), max_width,
                 block_bytes, earlier) {}

TextLayout::TextLayout(SharedRuns runs, TextStyle style, double max_width, std::size_t block_bytes,
                       TextLayout* earlier)
    : runs_(std::move(runs)), style_(std::move(style)), max_width_(max_width) {
  run_starts_.reserve(runs_->size());
  largest_em_ = from_pango(to_pango(font_px(style_.font_size)));
  for (const TextRun& run : *runs_) {
    run_starts_.push_back(text_.size());
    text_ += run.text;
    one_colour_ = one_colour_ && !run.foreground && !run.background;
    if (run.font_size) largest_em_ = std::max(largest_em_, from_pango(to_pango(font_px(*run.font_size))));
  }

  shared_context(style_.direction);  // notes fonts added since the last layout
  fonts_ = font_set_generation();
  // One order for the whole text, whichever block a paragraph falls in.
  reading_ = first_strong_direction(std::string_view(text_).substr(0, text_.find('\0')), style_.direction);
  if (earlier && !(earlier->style_ == style_ && earlier->fonts_ == fonts_ && earlier->reading_ == reading_ &&
                   (earlier->max_width_ == max_width_ || (std::isnan(earlier->max_width_) && std::isnan(max_width_)))))
    earlier = nullptr;

  // The earlier layout's blocks by their bytes. A layout of one block, the
  // usual short text, seldom has any to lend (its text is what changed), so
  // a label's every change builds no table.
  Lendable lendable;
  if (earlier && earlier->blocks_.size() > 1)
    for (std::size_t i = 0; i < earlier->blocks_.size(); ++i) {
      const Block& block = earlier->blocks_[i];
      if (block.cut) continue;  // its layout shows other than its bytes
      // One that keeps its break is laid out with it, up to its reach.
      const std::size_t laid_end = block.hides_last_line ? block.reach : block.end;
      lendable[std::string_view(earlier->text_).substr(block.start, laid_end - block.start)].push_back(i);
    }

  // Blocks end at a line break once they
  // hold `block_bytes`, at the end of a paragraph its bytes pick, or at four
  // times that: where a block ends depends on the paragraphs near it, not
  // on the text before it, so the blocks after an edit are those before.
  // The break itself belongs to neither block. One rule holds a block open
  // whatever its size, so that a long text shows as a short one: a block
  // with tabs in or after it starts only where the text's first font is
  // (see `tabs_as_in_one_layout`; these ends also move with the text's
  // first font and its last tab). A block whose last paragraph ends in
  // white space is laid out with its break, as the spaces would otherwise
  // hang past the width.
  // The font engine ends a text at a NUL, so nothing after one is laid
  // out, in any block: every offset past it answers as the shown end.
  const std::size_t shown = std::min(text_.find('\0'), text_.size());
  const std::size_t most = block_bytes > SIZE_MAX / 4 ? SIZE_MAX : block_bytes * 4;
  last_tab_ = shown == 0 ? std::string::npos : text_.rfind('\t', shown - 1);
  std::size_t start = 0, paragraph = 0;
  for (std::size_t at = next_break(text_, 0); at < shown; paragraph = at + 1, at = next_break(text_, at + 1)) {
    if (at - start < block_bytes) continue;
    const std::size_t end = text_[at] == '\n' && at > start && text_[at - 1] == '\r' ? at - 1 : at;
    const bool picked = std::hash<std::string_view>()(std::string_view(text_).substr(paragraph, end - paragraph)) % 4 == 0;
    if (!picked && at - start < most) continue;
    if (!tabs_as_in_one_layout(at + 1)) continue;  // its tabs would stand elsewhere
    // Spaces that end a paragraph wrap before its line break but hang past
    // the width at the end of a layout: such a block keeps its break.
    const bool with_break = ends_in_white_space(text_, paragraph, end);
    blocks_.push_back({start, end, at + 1, block_layout(start, with_break ? at + 1 : end, at + 1, earlier, lendable),
                       0, false, with_break});
    start = at + 1;
  }
  blocks_.push_back({start, shown, text_.size(), block_layout(start, shown, text_.size(), earlier, lendable), 0});
  if (style_.max_lines > 0) cut_to_line_limit();

  int left = INT32_MAX, right = INT32_MIN, height = 0;
  for (Block& block : blocks_) {
    PangoRectangle logical;
    shown_extents(block, nullptr, &logical);
    block.top = from_pango(height);
    left = std::min(left, logical.x);
    right = std::max(right, logical.x + logical.width);
    height += logical.height;
  }
  left_ = left;
  size_ = {from_pango(right - left), from_pango(height)};
}

void TextLayout::cut_to_line_limit() {
  // The first block whose lines reach the limit; none is cut when the
  // text ends with it at or under the limit.
  int before = 0;
  std::size_t b = 0;
  for (; b < blocks_.size(); ++b) {
    const int lines = pango_layout_get_line_count(blocks_[b].layout) - blocks_[b].hides_last_line;
    if (before + lines >= style_.max_lines) break;
    before += lines;
  }
  if (b == blocks_.size() ||
      (b + 1 == blocks_.size() && before + pango_layout_get_line_count(blocks_[b].layout) <= style_.max_lines))
    return;
  const Block block = blocks_[b];
  auto line = [&](int i) { return pango_layout_get_line_readonly(block.layout, i); };
  auto end_of = [&](int i) {
    return std::min(block.end, block.start + static_cast<std::size_t>(line(i)->start_index + line(i)->length));
  };
  // The paragraph of the last line shown is laid out on its own, with as
  // many lines as are left to it; the paragraphs before it in its block
  // stay a block of their own.
  const int last_shown = style_.max_lines - before - 1;
  int first = last_shown, last = last_shown;
  while (first > 0 && !line(first)->is_paragraph_start) --first;
  while (line(last + 1) && !line(last + 1)->is_paragraph_start) ++last;
  const std::size_t from = block.start + static_cast<std::size_t>(line(first)->start_index), to = end_of(last);
  std::vector<Block> upper;
  if (first > 0) {
    // Spaces that end a paragraph wrap before its line break but hang past
    // the width at the end of a layout: such a paragraph keeps its break.
    const std::size_t upper_end = end_of(first - 1);
    const bool with_break = ends_in_white_space(text_, block.start, upper_end);
    upper.push_back({block.start, upper_end, from, layout_for(block.start, with_break ? from : upper_end, from), 0,
                     false, with_break});
  }
  // The paragraph is no block: it may start in another font than the text
  // and would space its tabs by that one, breaking its lines elsewhere.
  // Laid out after a lead-in line in the text's first font, it keeps at
  // least a space before each tab as one layout does, which tab stops set
  // explicitly would not.
  const std::size_t lead = tabs_as_in_one_layout(from) ? 0 : kLeadIn.size();
  PangoLayout* cut = layout_for(from, to, to, last_shown - first + 1, lead);
  double lead_height = 0;
  if (lead > 0) {
    PangoLayoutIter* iter = pango_layout_get_iter(cut);
    pango_layout_iter_next_line(iter);
    int top = 0, bottom = 0;
    pango_layout_iter_get_line_yrange(iter, &top, &bottom);
    pango_layout_iter_free(iter);
    lead_height = from_pango(top);
  }
  for (std::size_t i = b; i < blocks_.size(); ++i) g_object_unref(blocks_[i].layout);
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b), blocks_.end());
  blocks_.insert(blocks_.end(), upper.begin(), upper.end());
  blocks_.push_back({from, to, to, cut, 0, true, false, lead, lead_height});
}

void TextLayout::shown_extents(const Block& block, PangoRectangle* ink, PangoRectangle* logical) {
  PangoRectangle whole;
  pango_layout_get_extents(block.layout, ink, &whole);
  if (logical) *logical = whole;
  if (!block.hides_last_line && block.lead == 0) return;
  // The union of the lines shown, as the font engine unites a layout's
  // lines, empty ones included, from the top of the first.
  const int top = block.lead > 0 ? to_pango(block.lead_height) : whole.y;
  int ink_x0 = INT32_MAX, ink_y0 = INT32_MAX, ink_x1 = INT32_MIN, ink_y1 = INT32_MIN;
  int left = INT32_MAX, right = INT32_MIN, bottom = top;
  PangoLayoutIter* iter = pango_layout_get_iter(block.layout);
  if (block.lead > 0) pango_layout_iter_next_line(iter);
  do {
    if (block.hides_last_line && pango_layout_iter_at_last_line(iter)) break;
    PangoRectangle line_ink, line_logical;
    pango_layout_iter_get_line_extents(iter, &line_ink, &line_logical);
    ink_x0 = std::min(ink_x0, line_ink.x), ink_y0 = std::min(ink_y0, line_ink.y);
    ink_x1 = std::max(ink_x1, line_ink.x + line_ink.width), ink_y1 = std::max(ink_y1, line_ink.y + line_ink.height);
    left = std::min(left, line_logical.x), right = std::max(right, line_logical.x + line_logical.width);
    bottom = line_logical.y + line_logical.height;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  if (logical) *logical = {left, whole.y, right - left, bottom - top};
  if (ink) *ink = {ink_x0, ink_y0 - top + whole.y, ink_x1 - ink_x0, ink_y1 - ink_y0};
}

PangoLayout* TextLayout::layout_for(std::size_t start, std::size_t end, std::size_t reach, int cut_after,
                                    std::size_t lead) const {
  PangoLayout* layout = pango_layout_new(shared_context(reading_));
  // A cut paragraph's ellipsis takes the looks of the text's end.
  const std::size_t ellipsis = cut_after > 0 ? kEllipsis.size() : 0;
  if (cut_after > 0) {
    const std::string shown =
        std::string(kLeadIn.substr(0, lead)) + text_.substr(start, end - start) + std::string(kEllipsis);
    pango_layout_set_text(layout, shown.data(), static_cast<int>(shown.size()));
  } else {
    pango_layout_set_text(layout, text_.data() + start, static_cast<int>(end - start));
  }

  PangoFontDescription* font = font_description(style_font());
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);

  // The runs over [start, reach): past the text, to the break after it, so
  // an empty paragraph keeps the look of the run it lies in. A lead-in is
  // in the text's first font, where one layout of the text starts.
  PangoAttrList* attrs = pango_attr_list_new();
  auto add = [&](PangoAttribute* attr, std::size_t from, std::size_t to) {
    insert(attrs, attr, lead + from, lead + to);
  };
  if (lead > 0) {
    PangoFontDescription* first = font_description(font_at(0));
    insert(attrs, pango_attr_font_desc_new(first), 0, lead);
    pango_font_description_free(first);
  }
  for (auto [from, to, run_index] : runs_over(start, reach)) {
    if (to == reach - start) to += ellipsis;
    const TextRun& run = (*runs_)[run_index];
    if (run.bold) add(pango_attr_weight_new(*run.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL), from, to);
    if (run.italic) add(pango_attr_style_new(*run.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL), from, to);
    if (run.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), from, to);
    if (run.strikethrough) add(pango_attr_strikethrough_new(TRUE), from, to);
    if (run.font_size) add(pango_attr_size_new_absolute(to_pango(font_px(*run.font_size))), from, to);
    if (run.font_family) add(pango_attr_family_new(run.font_family->c_str()), from, to);
    if (run.background) {
      const Color& c = *run.background;
      add(pango_attr_background_new(channel(c.r), channel(c.g), channel(c.b)), from, to);
      add(pango_attr_background_alpha_new(channel(c.a)), from, to);
    }
    if (std::string features = feature_text(run.typography | style_.typography); !features.empty())
      add(pango_attr_font_features_new(features.c_str()), from, to);
    if (run.foreground) {
      const Color& c = *run.foreground;
      add(pango_attr_foreground_new(channel(c.r), channel(c.g), channel(c.b)), from, to);
      add(pango_attr_foreground_alpha_new(channel(c.a)), from, to);
    }
  }
  if (style_.character_spacing != 0)
    add(pango_attr_letter_spacing_new(to_pango(style_.character_spacing / 1000.0 * style_.font_size)), 0,
        reach - start + ellipsis);
  if (style_.line_height > 0)
    add(pango_attr_line_height_new_absolute(to_pango(style_.line_height)), 0, reach - start + ellipsis);
  // Spaces that end a cut paragraph wrap as before its line break, where no
  // line may end, instead of hanging past the width before the ellipsis: no
  // line ends between the last of them and the ellipsis.
  if (cut_after > 0 && ends_in_white_space(text_, start, end))
    add(pango_attr_allow_breaks_new(FALSE), last_character(text_, start, end) - start, end - start + ellipsis);
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);

  pango_layout_set_width(layout, wrap_width());
  if (style_.wrapping == TextWrapping::wrap) pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  if (style_.trimming == TextTrimming::character_ellipsis) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  if (style_.max_lines > 0) {
    pango_layout_set_height(layout, -(cut_after > 0 ? cut_after : style_.max_lines));
    if (style_.trimming == TextTrimming::none) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  pango_layout_set_auto_dir(layout, FALSE);
  // Lines wrapped or cut in a width stand on their side within it, the same
  // in every block as in one layout. Those of a layout without one would
  // stand within its own widest, another in each block: they keep to the
  // left, as the text's widest does.
  if (wrap_width() >= 0) pango_layout_set_alignment(layout, line_alignment(style_));
  pango_layout_set_justify(layout, style_.alignment == TextAlignment::justify);
  return layout;
}

int TextLayout::wrap_width() const {
  const bool limited = std::isfinite(max_width_) && max_width_ > 0;
  const bool cuts = style_.wrapping == TextWrapping::wrap || style_.trimming == TextTrimming::character_ellipsis;
  return limited && cuts ? to_pango(max_width_) : -1;
}

bool TextLayout::tabs_as_in_one_layout(std::size_t start) const {
  return last_tab_ == std::string::npos || last_tab_ < start || font_at(start) == font_at(0);
}

TextLayout::Font TextLayout::font_at(std::size_t byte) const {
  // The last run starting at or before the byte holds it, unless the text
  // ends first: empty runs there end where the one holding it starts.
  const auto after = std::upper_bound(run_starts_.begin(), run_starts_.end(), byte);
  const TextRun* run = nullptr;
  if (after != run_starts_.begin()) {
    const std::size_t i = static_cast<std::size_t>(after - run_starts_.begin()) - 1;
    if (byte < run_starts_[i] + (*runs_)[i].text.size()) run = &(*runs_)[i];
  }
  const Font style = style_font();
  return {run && run->font_family ? *run->font_family : style.family,
          run && run->font_size ? to_pango(font_px(*run->font_size)) : style.size,
          run && run->bold ? (*run->bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL) : style.weight,
          run && run->italic ? *run->italic : style.italic};
}

TextLayout::Font TextLayout::style_font() const {
  const int weight = style_.weight > 0 ? std::clamp(style_.weight, 100, 1000)
                                       : (style_.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return {style_.font_family, to_pango(font_px(style_.font_size)), weight, style_.italic};
}

PangoFontDescription* TextLayout::font_description(const Font& font) {
  PangoFontDescription* description = pango_font_description_from_string(font.family.c_str());
  pango_font_description_set_absolute_size(description, font.size);
  pango_font_description_set_weight(description, static_cast<PangoWeight>(font.weight));
  pango_font_description_set_style(description, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

std::vector<TextLayout::RunPiece> TextLayout::runs_over(std::size_t start, std::size_t reach) const {
  std::vector<RunPiece> pieces;
  std::size_t first = static_cast<std::size_t>(
      std::lower_bound(run_starts_.begin(), run_starts_.end(), start) - run_starts_.begin());
  if (first > 0 && run_starts_[first - 1] + (*runs_)[first - 1].text.size() > start) --first;  // reaches in
  for (std::size_t i = first; i < runs_->size() && run_starts_[i] <= reach; ++i) {
    const std::size_t run_end = run_starts_[i] + (*runs_)[i].text.size();
    pieces.push_back({std::max(run_starts_[i], start) - start, std::min(run_end, reach) - start, i});
  }
  return pieces;
}

PangoLayout* TextLayout::block_layout(std::size_t start, std::size_t end, std::size_t reach, TextLayout* earlier,
                                      Lendable& lendable) const {
  auto found = lendable.find(std::string_view(text_).substr(start, end - start));
  if (found == lendable.end()) return layout_for(start, end, reach);
  std::vector<std::size_t>& same_bytes = found->second;
  for (auto it = same_bytes.begin(); it != same_bytes.end(); ++it) {
    Block& block = earlier->blocks_[*it];
    if (block.reach - block.start == reach - start && same_looks(start, reach, *earlier, block.start, block.reach)) {
      same_bytes.erase(it);
      return std::exchange(block.layout, nullptr);
    }
  }
  return layout_for(start, end, reach);
}

bool TextLayout::same_looks(std::size_t start, std::size_t reach, const TextLayout& other, std::size_t other_start,
                            std::size_t other_reach) const {
  const std::vector<RunPiece> mine = runs_over(start, reach), theirs = other.runs_over(other_start, other_reach);
  auto looks = [](const TextRun& r) {
    return std::tie(r.bold, r.italic, r.underline, r.strikethrough, r.foreground, r.font_size, r.font_family,
                    r.background, r.typography);
  };
  return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end(), [&](const RunPiece& a, const RunPiece& b) {
    return a.from == b.from && a.to == b.to && looks((*runs_)[a.run]) == looks((*other.runs_)[b.run]);
  });
}

const TextLayout::Block& TextLayout::block_at(std::size_t byte) const {
  auto after = std::upper_bound(blocks_.begin(), blocks_.end(), byte,
                                [](std::size_t b, const Block& block) { return b < block.start; });
  return after == blocks_.begin() ? blocks_.front() : *std::prev(after);
}

TextLayout::~TextLayout() {
  for (const Block& block : blocks_)
    if (block.layout) g_object_unref(block.layout);
}

bool TextLayout::built_from(std::span<const TextRun> runs, const TextStyle& style, double max_width) const {
  const bool same_runs = (runs.data() == runs_->data() && runs.size() == runs_->size()) ||
                         std::equal(runs.begin(), runs.end(), runs_->begin(), runs_->end());
  return same_runs && built_for(style, max_width);
}

bool TextLayout::built_from_text(std::string_view text, const std::optional<Color>& foreground, const TextStyle& style,
                                 double max_width) const {
  if (runs_->size() != 1) return false;
  const TextRun& run = runs_->front();
  TextRun looks;  // every field but the text, which is compared where it is
  looks.foreground = foreground;
  auto all_but_text = [](const TextRun& r) {
    return std::tie(r.bold, r.italic, r.underline, r.strikethrough, r.foreground, r.font_size, r.font_family,
                    r.background, r.typography, r.link);
  };
  return all_but_text(run) == all_but_text(looks) && run.text == text && built_for(style, max_width);
}

bool TextLayout::built_for(const TextStyle& style, double max_width) const {
  if (style != style_) return false;
  return !width_matters() || max_width == max_width_ || (std::isnan(max_width) && std::isnan(max_width_));
}

bool TextLayout::width_matters() const {
  return style_.wrapping == TextWrapping::wrap || style_.trimming != TextTrimming::none;
}

Rect TextLayout::ink_bounds() const {
  // The union of the blocks' own, as one layout unites its lines', empty
  // ones included.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Block& block : blocks_) {
    PangoRectangle ink;
    shown_extents(block, &ink, nullptr);
    x0 = std::min(x0, from_pango(ink.x - left_));
    y0 = std::min(y0, block.top + from_pango(ink.y));
    x1 = std::max(x1, from_pango(ink.x + ink.width - left_));
    y1 = std::max(y1, block.top + from_pango(ink.y + ink.height));
  }
  // Blank text draws nothing: no ink, rather than a point where a line
  // starts.
  if (!(x1 > x0 && y1 > y0)) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

double TextLayout::baseline() const { return from_pango(pango_layout_get_baseline(blocks_.front().layout)); }

int TextLayout::line_count() const {
  int lines = 0;
  for (const Block& block : blocks_)
    lines += pango_layout_get_line_count(block.layout) - block.hides_last_line - (block.lead > 0);
  return lines;
}

std::size_t TextLayout::hit_test(Point p) const {
  // The block whose lines span the point's height; the first above them
  // all, the last below. The height is taken in the font engine's units,
  // rounded as one layout rounds it: a point less than a unit above a
  // block's top is on the block's first line there too.
  const double y = std::round(p.y * PANGO_SCALE);
  auto below = std::upper_bound(blocks_.begin(), blocks_.end(), y,
                                [](double y, const Block& block) { return y < block.top * PANGO_SCALE; });
  const Block& block = below == blocks_.begin() ? blocks_.front() : *std::prev(below);
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(block.layout, to_pango(p.x) + left_,
                           to_pango((y - block.origin() * PANGO_SCALE) / PANGO_SCALE), &index, &trailing);
  // `trailing` counts the characters of the cluster the point lies past.
  // On a cut block's ellipsis, at the end of what is shown.
  const std::size_t byte = std::min(block.byte(index), block.end);
  return byte_to_utf16_offset(text_, std::min(advance_characters(text_, byte, trailing), block.end));
}

TextLayout::Line TextLayout::line_at(std::size_t utf16_offset) const {
  const std::size_t byte = utf16_to_byte_offset(text_, utf16_offset);
  const Block& block = block_at(byte);
  // As `caret` places it: an offset where a wrap falls is on the next line.
  int number = 0, x = 0;
  pango_layout_index_to_line_x(block.layout, block.index(std::min(byte, block.end)), FALSE, &number, &x);
  const PangoLayoutLine* line = pango_layout_get_line_readonly(block.layout, number);
  std::size_t start = block.byte(line->start_index);
  std::size_t end = std::min(block.end, start + static_cast<std::size_t>(line->length));
  // The break between paragraphs belongs to neither line.
  while (end > start && (text_[end - 1] == '\r' || text_[end - 1] == '\n')) --end;
  std::size_t next = text_.size();
  if (const PangoLayoutLine* below = pango_layout_get_line_readonly(block.layout, number + 1))
    next = block.byte(below->start_index);
  else if (&block != &blocks_.back())
    next = (&block + 1)->start;
  return {byte_to_utf16_offset(text_, start), byte_to_utf16_offset(text_, end), byte_to_utf16_offset(text_, next)};
}

std::size_t caret_stop_beside(std::string_view text, std::size_t utf16_offset, bool forward) {
  const std::size_t at = utf16_to_byte_offset(text, utf16_offset);
  // The font engine's break rules want valid UTF-8; other text steps by
  // code point.
  const bool clusters = text.size() < std::size_t{INT32_MAX} &&
                        g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
  std::vector<std::size_t> starts;  // of each code point, and the end
  for (std::size_t pos = 0; pos < text.size(); orv::utf8::decode(text, pos)) starts.push_back(pos);
  starts.push_back(text.size());
  std::vector<PangoLogAttr> attrs(clusters ? starts.size() : 0);
  if (clusters)
    pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(), attrs.data(),
                        static_cast<int>(attrs.size()));
  auto stop = [&](std::size_t i) { return !clusters || attrs[i].is_cursor_position; };
  std::size_t i = static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), at) - starts.begin());
  if (forward) {
    if (i + 1 >= starts.size()) return utf16_offset;
    do ++i; while (i + 1 < starts.size() && !stop(i));
  } else {
    if (i == 0) return utf16_offset;
    do --i; while (i > 0 && !stop(i));
  }
  return byte_to_utf16_offset(text, starts[i]);
}

Rect TextLayout::caret(std::size_t utf16_offset) const {
  // Past a NUL, at the shown end.
  const std::size_t byte = std::min(utf16_to_byte_offset(text_, utf16_offset), blocks_.back().end);
  const Block& block = block_at(byte);
  const int index = block.index(std::min(byte, block.end));
  PangoRectangle strong;
  pango_layout_get_cursor_pos(block.layout, index, &strong, nullptr);
  Rect box{from_pango(strong.x - left_), block.origin() + from_pango(strong.y), from_pango(strong.width),
           from_pango(strong.height)};
  const bool paragraph_empty = (byte == block.start || after_break(text_, byte)) &&
                               (byte == blocks_.back().end || text_[byte] == '\n' || text_[byte] == '\r');
  if (&block != &blocks_.front() && paragraph_empty) {
    // On an empty line the font engine sizes the caret by the font at its
    // layout's start, set on the line's baseline: in one layout, the text's.
    PangoLayoutIter* iter = pango_layout_get_iter(block.layout);
    int baseline = 0;
    do {
      if (pango_layout_iter_get_line_readonly(iter)->start_index == index) {
        baseline = pango_layout_iter_get_baseline(iter);
        break;
      }
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    PangoLayout* probe = layout_for(0, 0, std::min<std::size_t>(1, text_.size()));
    PangoRectangle first;
    pango_layout_get_cursor_pos(probe, 0, &first, nullptr);
    const int ascent = pango_layout_get_baseline(probe) - first.y;
    g_object_unref(probe);
    box.y = block.origin() + from_pango(baseline - ascent);
    box.height = from_pango(first.height);
  }
  return box;
}

std::size_t TextLayout::caret_moved_visually(std::size_t utf16_offset, bool rightward) const {
  const std::size_t byte = utf16_to_byte_offset(text_, utf16_offset);
  const std::size_t block_index = static_cast<std::size_t>(&block_at(byte) - blocks_.data());
  const Block& block = blocks_[block_index];
  int index = block.index(std::min(byte, block.end)), moved = 0, trailing = 0;
  pango_layout_move_cursor_visually(block.layout, TRUE, index, 0, rightward ? 1 : -1, &moved, &trailing);
  std::size_t base = block.start - block.lead;  // where the layout's text starts
  // Into a lead-in is into the block before; into a hidden last line, into
  // the next block.
  const bool before = moved < static_cast<int>(block.lead),
             after = moved == G_MAXINT || (block.hides_last_line && moved >= 0 && block.byte(moved) > block.end);
  if ((before && block_index > 0) || (after && block_index + 1 < blocks_.size())) {
    // Across a block's edge: the move between the two paragraphs that meet
    // there, laid out together as in one layout.
    const Block& upper = blocks_[before ? block_index - 1 : block_index];
    const Block& lower = blocks_[before ? block_index : block_index + 1];
    const std::size_t last_break =
        upper.end > upper.start ? text_.find_last_of("\r\n", upper.end - 1) : std::string::npos;
    std::size_t from = last_break == std::string::npos || last_break < upper.start ? upper.start : last_break + 1;
    // From the block's start, which is in the text's first font, where
    // the paragraph's own font would space tabs and so wrap otherwise.
    if (!tabs_as_in_one_layout(from)) from = upper.start;
    const std::size_t first_break = text_.find_first_of("\r\n", lower.start);
    std::size_t to = first_break == std::string::npos || first_break > lower.end ? lower.end : first_break;
    // A lower paragraph ending in white space keeps its break, as its block
    // does: its spaces wrap there, where at the pair's end they would hang.
    std::size_t break_end = to;
    if (text_.compare(break_end, 2, "\r\n") == 0) break_end += 2;
    else if (break_end < text_.size() && (text_[break_end] == '\n' || text_[break_end] == '\r')) ++break_end;
    if (break_end > to && ends_in_white_space(text_, lower.start, to)) to = break_end;
    PangoLayout* pair = layout_for(from, to, std::min(text_.size(), to + 2));
    // A caret inside a CR LF at the pair's edge moves from that edge.
    index = static_cast<int>(std::clamp(std::min(byte, block.end), from, to) - from);
    pango_layout_move_cursor_visually(pair, TRUE, index, 0, rightward ? 1 : -1, &moved, &trailing);
    g_object_unref(pair);
    base = from;
  }
  if (moved < 0 || moved == G_MAXINT) return utf16_offset;  // past the start or the end
  // `trailing` counts the characters of the cluster the caret moved past;
  // a cut text's ellipsis is no place for it.
  const std::size_t at = advance_characters(text_, base + static_cast<std::size_t>(moved), trailing);
  return byte_to_utf16_offset(text_, std::min(at, blocks_.back().end));
}

std::vector<Rect> TextLayout::range_boxes(std::size_t utf16_start, std::size_t utf16_length) const {
  std::vector<Rect> boxes;
  const std::size_t first = utf16_to_byte_offset(text_, utf16_start);
  const std::size_t last = utf16_to_byte_offset(text_, utf16_start + utf16_length);
  if (last <= first) return boxes;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const Block& block = blocks_[b];
    // Only the lines the range reaches answer, as in one layout, with the
    // range counted from its block: lines it passes reach the layout's
    // edge. The font engine would give a line before the range (after it,
    // right to left) that edge too. A line reaches to where the next starts.
    const std::size_t block_next = b + 1 < blocks_.size() ? blocks_[b + 1].start : SIZE_MAX;
    if (last <= block.start || first >= block_next) continue;
    // Past a cut, at the end of its ellipsis, as at the end of a text.
    auto index = [&](std::size_t byte) {
      if (block.cut && byte > block.end) byte = block.end + kEllipsis.size();
      return block.index(byte);
    };
    const int from = index(first), to = index(last);
    const GSList* below = pango_layout_get_lines_readonly(block.layout);
    PangoLayoutIter* iter = pango_layout_get_iter(block.layout);
    do {
      if (block.hides_last_line && pango_layout_iter_at_last_line(iter)) break;
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
      below = below ? below->next : nullptr;
      if (line->start_index < static_cast<int>(block.lead)) continue;  // the lead-in, not shown
      const std::size_t line_next =
          below ? block.byte(static_cast<const PangoLayoutLine*>(below->data)->start_index) : block_next;
      if (last <= block.byte(line->start_index) || first >= line_next) continue;
      int top = 0, bottom = 0;
      pango_layout_iter_get_line_yrange(iter, &top, &bottom);
      int* ranges = nullptr;
      int count = 0;
      pango_layout_line_get_x_ranges(line, from, to, &ranges, &count);
      for (int i = 0; i < count; ++i) {
        double x0 = from_pango(ranges[2 * i] - left_), x1 = from_pango(ranges[2 * i + 1] - left_);
        if (x1 > x0) boxes.push_back({x0, block.origin() + from_pango(top), x1 - x0, from_pango(bottom - top)});
      }
      g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
  }
  return boxes;
}

const TextRun* TextLayout::run_at(std::size_t utf16_offset) const {
  std::size_t byte = utf16_to_byte_offset(text_, utf16_offset), start = 0;
  for (const TextRun& run : *runs_) {
    if (byte >= start && byte < start + run.text.size()) return &run;
    start += run.text.size();
  }
  return nullptr;
}

double TextLayout::aligned_x(double width) const {
  bool rtl = style_.direction == FlowDirection::right_to_left;
  // Lines wider than the box keep their start in view and run out past the
  // end, whatever the alignment: right-to-left text past the left edge, as
  // left-to-right text runs out past the right one.
  if (size_.width > width) return rtl ? width - size_.width : 0;
  double slack = std::max(0.0, width - size_.width);
  TextAlignment align = style_.alignment;
  if (align == TextAlignment::center) return slack / 2;
  if ((align == TextAlignment::right) != rtl && align != TextAlignment::justify) return slack;
  if (align == TextAlignment::justify && rtl) return slack;
  return 0;
}

void TextLayout::draw(cairo_t* cr) const {
  const double device_em = largest_em_ * largest_stretch(cr);
  if (!(device_em <= kMaxDeviceEm)) return;
  double x = 0, y = 0;
  cairo_get_current_point(cr, &x, &y);
  // Blocks wholly above or below the clip show nothing.
  double clip_x0 = 0, clip_top = 0, clip_x1 = 0, clip_bottom = 0;
  cairo_clip_extents(cr, &clip_x0, &clip_top, &clip_x1, &clip_bottom);
  auto shown = [&](const Block& block) {
    if (blocks_.size() == 1) return true;
    PangoRectangle ink, logical;
    pango_layout_get_extents(block.layout, &ink, &logical);
    const double top = y + block.origin() + from_pango(std::min(ink.y, logical.y));
    const double bottom = y + block.origin() + from_pango(std::max(ink.y + ink.height, logical.y + logical.height));
    return bottom >= clip_top && top <= clip_bottom;
  };
  // Outlines take one source: runs of their own colours keep their bitmaps.
  if (device_em > kMaxBitmapEm && one_colour_) {
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);  // as glyph outlines are drawn
    for (const Block& block : blocks_) {
      if (!shown(block)) continue;
      cairo_move_to(cr, x - from_pango(left_), y + block.origin());
      pango_cairo_layout_path(cr, block.layout);
    }
    cairo_fill(cr);
    cairo_restore(cr);
  } else {
    for (const Block& block : blocks_) {
      if (!shown(block)) continue;
      cairo_move_to(cr, x - from_pango(left_), y + block.origin());
      pango_cairo_show_layout(cr, block.layout);
    }
  }
}

void TextLayout::show(cairo_t* cr, Point origin) const {
  cairo_move_to(cr, origin.x, origin.y);
  draw(cr);
}

void TextLayout::paint(cairo_t* cr, Point origin, double width) const {
  // Lines are placed inside the box: alignment is relative to its width,
  // mirrored for right-to-left text.
  double x = origin.x + aligned_x(width);
  const Color& c = style_.foreground;
  cairo_save(cr);
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
  cairo_move_to(cr, x, origin.y);
  draw(cr);
  cairo_restore(cr);
}

}  // namespace orv_ui
