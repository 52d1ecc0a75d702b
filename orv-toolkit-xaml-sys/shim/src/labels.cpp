/*
 * Builds and updates text-block elements behind C-style handles, and measures text for callers. A
 * label shows either its text property or a list of runs, and each change of content passes
 * through clear_content, which drops runs, highlights and link targets together. Side tables keyed
 * by element hold the wrap choice, the line-spacing factor and the link targets. Runs are added in
 * reading order after label_runs_clear, because link numbers and highlight offsets are counted
 * from what was added before. Apart from alignment and direction, which also serve editable
 * elements, the setters ignore handles that are not text blocks.
 */
#include "labels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "callbacks.hpp"
#include "canvas_replay.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "font_sources.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/layout.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/utf16_offsets.hpp"
#include "records.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr const char* kMonospace = "Consolas, Courier New, monospace";
constexpr double kInf = std::numeric_limits<double>::infinity();

// What a click passes to the label_link callback. Runs refer to an entry by its index, so entries
// are appended or dropped all together, never removed singly.
struct Link {
  std::string target;
  uint64_t ctx = 0;
};

// The wrap choice made at creation: written by label_new, read by label_wraps.
SideTable<bool> label_wrap_flags;
// Line height as a multiple of the font size. Kept as a factor because the element stores an
// absolute height, which has to be recomputed when the font size changes.
SideTable<double> label_line_spacing;
// The links of each label's runs, by the runs' link numbers.
SideTable<std::vector<Link>> label_links;
// The context word the next link runs capture.
uint64_t link_context = 0;

Element* label_of(ElementHandle* handle) { return element_of_kind(handle, Kind::text_block); }

// Link numbers restart at 0 here, together with the runs that carry them.
void clear_content(Element& label) {
  label.set_runs({});
  // Highlight ranges belong to the old text; kept, they would paint over new text.
  label.set_highlighters({});
  label_links.erase(&label);
}

// Font size 14 with factor 1.5 gives a line height of 21; without a factor the local height is
// cleared. Must run after a change to either value.
void apply_line_spacing(Element& label) {
  if (double* factor = label_line_spacing.find(&label)) label.set(Prop::line_height, label.get_double(Prop::font_size) * *factor);
  else label.clear(Prop::line_height);
}

// Codes outside 1 to 3, negative ones included, mean left.
orv_ui::TextAlignment alignment_of(int32_t code) {
  switch (code) {
    case 1: return orv_ui::TextAlignment::center;
    case 2: return orv_ui::TextAlignment::right;
    case 3: return orv_ui::TextAlignment::justify;
    default: return orv_ui::TextAlignment::left;
  }
}

// Changes one bit and keeps the others, so tabular numerals, small capitals and old-style numerals
// set by separate calls do not undo each other. Without a local value it starts from no bits.
void set_typography_bit(Element& label, int64_t bit, bool on) {
  int64_t bits = label.has_local(Prop::typography) ? label.get_int(Prop::typography) : 0;
  label.set(Prop::typography, on ? bits | bit : bits & ~bit);
}

// Link clicks look the handler up when they happen, so a later
// registration also serves older links.
void follow_link(Element& label, orv_ui::EventArgs& args) {
  auto* data = std::get_if<orv_ui::LinkData>(&args.payload);
  std::vector<Link>* links = label_links.find(&label);
  // The table may have been emptied or refilled since the link was shown, so the number is checked
  // before it is used as an index.
  if (!data || !links || data->link < 0 || std::size_t(data->link) >= links->size()) return;
  // A copy, because the handler may replace the label's content, which would free the entry while
  // its target string is still in use.
  Link link = (*links)[std::size_t(data->link)];
  if (OrvXamlTextCallback handler = callbacks().label_link) handler(link.ctx, link.target.c_str());
}

}  // namespace

ElementHandle* label_new(const char* text, int32_t wrap) {
  Ref<Element> label = create_element(Kind::text_block);
  label->set(Prop::text, text_or_empty(text));
  label->set(Prop::text_wrapping, orv_ui::enum_value(wrap ? orv_ui::TextWrapping::wrap : orv_ui::TextWrapping::no_wrap));
  // The same one-line limits that label_set_lines applies when wrapping is off.
  if (!wrap) {
    label->set(Prop::max_lines, int64_t{1});
    label->set(Prop::text_trimming, orv_ui::enum_value(orv_ui::TextTrimming::character_ellipsis));
  }
  // Plain labels take no pointer input until a link or selection needs it.
  make_passthrough(*label);
  // Registered once per label rather than per link: follow_link finds the target by number, so
  // links added later need no handler of their own.
  label->add_handler(orv_ui::Event::hyperlink_click, follow_link);
  label_wrap_flags[label.get()] = wrap != 0;
  return new_handle(std::move(label));
}

void label_set_text(ElementHandle* handle, const char* text) {
  Element* label = label_of(handle);
  if (!label) return;
  // Runs have to go before the new text counts: label_text reads the text property only when there
  // are none.
  clear_content(*label);
  label->set(Prop::text, text_or_empty(text));
}

void label_set_text_named(ElementHandle* handle, const char* text, const char* name) {
  Element* label = label_of(handle);
  if (!label) return;
  label_set_text(handle, text);
  // The full text is a derived name: a name the framework gave the label
  // explicitly stays, as it does on buttons.
  if (!handle->explicit_name) set_automation_name(label, text_or_empty(name));
}

// Starts a new list of runs. The context is one value for all labels and is stored even if the
// handle is no label, so the link runs of one label must be added before another label's list is
// started.
void label_runs_clear(ElementHandle* handle, uint64_t ctx) {
  link_context = ctx;
  Element* label = label_of(handle);
  if (!label) return;
  label->set(Prop::text, std::string());
  clear_content(*label);
}

// Appends one run. color1 is used only with kRunForeground and color2 only with kRunHighlight; a
// null or empty link makes a plain run.
void label_runs_add(ElementHandle* handle, const char* text, uint32_t style, uint32_t color1, uint32_t color2,
                    int32_t relative_size, const char* link) {
  Element* label = label_of(handle);
  if (!label) return;
  orv_ui::TextRun run;
  run.text = text_or_empty(text);
  if (style & kRunBold) run.bold = true;
  if (style & kRunItalic) run.italic = true;
  if (style & kRunMonospace) run.font_family = kMonospace;
  if (style & kRunForeground) run.foreground = orv_ui::Color::argb(color1);
  if (style & kRunSmallCaps) run.typography |= orv_ui::kSmallCaps;
  if (style & kRunOldStyleNumerals) run.typography |= orv_ui::kOldStyleNumerals;
  run.strikethrough = style & kRunStrikethrough;
  run.underline = style & kRunUnderline;
  // Thousandths of the label's current font size: 1500 on a size of 14 gives 21. Zero, negative
  // values and 1000 leave the run's size unset. The result is absolute, so the label's font size
  // should be set before its runs are added.
  if (relative_size > 0 && relative_size != 1000) run.font_size = relative_size * label->get_double(Prop::font_size) / 1000;
  if (link && *link) {
    make_hit_testable(*label);
    std::vector<Link>& links = label_links[label];
    // The index the entry pushed next will get, so it has to be read before the push.
    run.link = int(links.size());
    links.push_back({link, link_context});
  }
  if (style & kRunHighlight) {
    // Counted over the plain runs only: runs inside links stand apart.
    std::size_t start = 0;
    // Offsets are in UTF-16 units while run texts are UTF-8: after a plain run "Hé", 3 bytes long,
    // a highlight starts at 2. The new run is not appended yet, so only earlier runs count.
    for (const orv_ui::TextRun& r : label->runs())
      if (r.link < 0) start += orv_ui::byte_to_utf16_offset(r.text, r.text.size());
    std::vector<orv_ui::TextHighlighter> marks(label->highlighters().begin(), label->highlighters().end());
    marks.push_back({start, orv_ui::byte_to_utf16_offset(run.text, run.text.size()), orv_ui::Color::argb(color2)});
    label->set_highlighters(std::move(marks));
  }
  label->append_run(std::move(run));
}

void label_report_selection(ElementHandle* handle, uint64_t ctx, OrvXamlSelectionCallback on_select) {
  Element* label = label_of(handle);
  if (!label || !on_select) return;
  // No real selection equals this starting pair, so a first event is reported even for an empty
  // selection at 0. The shared pointer lets copies of the handler see the same last range.
  auto last = std::make_shared<std::pair<uint32_t, uint32_t>>(UINT32_MAX, UINT32_MAX);
  label->add_handler(orv_ui::Event::selection_changed, [ctx, on_select, last](Element& e, orv_ui::EventArgs&) {
    int64_t a = e.get_int(Prop::selection_start), b = e.get_int(Prop::selection_end);
    // A selection made backwards has its end before its start: 9 to 4 is reported as 4, 9.
    auto start = uint32_t(std::max<int64_t>(0, std::min(a, b))), end = uint32_t(std::max<int64_t>(0, std::max(a, b)));
    if (std::pair(start, end) == *last) return;
    *last = {start, end};
    on_select(ctx, start, end);
  });
}

// Serves text fields and areas too.
void label_set_alignment(ElementHandle* handle, int32_t alignment) {
  Element* e = element_of(handle);
  if (!e) return;
  if (e->kind() == Kind::text_block) e->set(Prop::text_alignment, orv_ui::enum_value(alignment_of(alignment)));
  // Text boxes do not justify: they start-align instead.
  else if (e->has(orv_ui::kEditable))
    e->set(Prop::text_alignment, orv_ui::enum_value(alignment_of(alignment == 3 ? 0 : alignment)));
}

// Serves text fields and areas too, as the alignment does.
void label_set_direction(ElementHandle* handle, int32_t right_to_left, uint32_t alignment) {
  Element* e = element_of(handle);
  if (!e || (e->kind() != Kind::text_block && !e->has(orv_ui::kEditable))) return;
  e->set(Prop::flow_direction, orv_ui::enum_value(right_to_left ? orv_ui::FlowDirection::right_to_left
                                                               : orv_ui::FlowDirection::left_to_right));
  // Capped so that the cast cannot turn negative; such large codes end up as left.
  label_set_alignment(handle, int32_t(std::min<uint32_t>(alignment, INT32_MAX)));
}

void label_set_color(ElementHandle* handle, uint32_t color) {
  Element* label = label_of(handle);
  if (!label) return;
  // The top byte is alpha, so values up to 0xFFFFFF are fully transparent and stand for no colour:
  // 0xFF0000 clears the foreground, 0xFFFF0000 sets red.
  if (color > 0xFFFFFF) label->set(Prop::foreground, brush_from_argb(color));
  else label->clear(Prop::foreground);
}

void label_set_font(ElementHandle* handle, double size, int32_t weight, int32_t italic, int32_t tabular) {
  Element* label = label_of(handle);
  if (!label) return;
  label->set(Prop::font_size, size);
  // Needs the new font size, so it follows the line that sets it.
  apply_line_spacing(*label);
  label->set(Prop::font_weight, int64_t{weight >= 1 ? weight : 400});
  label->set(Prop::font_italic, italic != 0);
  set_typography_bit(*label, orv_ui::kTabularNumerals, tabular != 0);
}

void label_set_font_family(ElementHandle* handle, const char* family) {
  Element* label = label_of(handle);
  if (!label) return;
  label->set(Prop::font_family, load_font_source(text_or_empty(family)));
}

void label_set_features(ElementHandle* handle, int32_t small_caps, int32_t old_style_numerals) {
  Element* label = label_of(handle);
  if (!label) return;
  set_typography_bit(*label, orv_ui::kSmallCaps, small_caps != 0);
  set_typography_bit(*label, orv_ui::kOldStyleNumerals, old_style_numerals != 0);
}

void label_set_lines(ElementHandle* handle, int32_t wrap, int32_t max_lines, double letter_spacing,
                     double line_spacing) {
  Element* label = label_of(handle);
  if (!label) return;
  using orv_ui::TextTrimming;
  using orv_ui::TextWrapping;
  if (wrap) {
    label->set(Prop::text_wrapping, orv_ui::enum_value(TextWrapping::wrap));
    // A limit below 1 is stored as 0 and goes without an ellipsis.
    label->set(Prop::max_lines, int64_t{max_lines >= 1 ? max_lines : 0});
    label->set(Prop::text_trimming,
               orv_ui::enum_value(max_lines > 0 ? TextTrimming::character_ellipsis : TextTrimming::none));
  } else {
    label->set(Prop::text_wrapping, orv_ui::enum_value(TextWrapping::no_wrap));
    label->set(Prop::max_lines, int64_t{1});
    label->set(Prop::text_trimming, orv_ui::enum_value(TextTrimming::character_ellipsis));
  }
  // 0.05 becomes 50. Infinities and NaN count as 0, since clamp would let NaN through.
  double thousandths = std::isfinite(letter_spacing) ? std::round(letter_spacing * 1000) : 0;
  label->set(Prop::character_spacing, std::clamp(thousandths, -1e6, 1e6));
  // Zero, negative, infinite and NaN factors remove the stored one, and the call below then clears
  // the line height.
  if (line_spacing > 0 && std::isfinite(line_spacing)) label_line_spacing[label] = line_spacing;
  else label_line_spacing.erase(label);
  apply_line_spacing(*label);
}

void label_set_secondary(ElementHandle* handle) {
  // Built on first use and shared by the labels. It names a theme key instead of a fixed colour.
  static const orv_ui::StyleRef secondary = [] {
    auto style = std::make_shared<orv_ui::Style>();
    style->setters.push_back({Prop::foreground, orv_ui::ThemeKey{"TextFillColorSecondaryBrush"}});
    return style;
  }();
  if (Element* label = label_of(handle)) label->set_style(secondary);
}

void label_set_selectable(ElementHandle* handle, int32_t selectable) {
  Element* label = label_of(handle);
  if (!label) return;
  label->set(Prop::is_text_selection_enabled, selectable != 0);
  // Switching selection off leaves pointer input on, as links in the label may still depend on it.
  if (selectable) make_hit_testable(*label);
}

char* label_text(ElementHandle* handle) {
  Element* label = label_of(handle);
  if (!label) return malloc_text("");
  if (label->runs().empty()) return malloc_text(label->get_string(Prop::text));
  // With runs, the text is theirs, as a text element reads its inlines.
  std::string text;
  for (const orv_ui::TextRun& run : label->runs()) text += run.text;
  return malloc_text(text);
}

// Returns the width the text would take in the label's font, leaving the label itself untouched; 0
// when the handle is no label.
double label_text_size(ElementHandle* handle, const char* text) {
  Element* label = label_of(handle);
  if (!label) return 0;
  // A scratch text element in the label's font, measured on one line.
  Ref<Element> scratch = create_element(Kind::text_block);
  for (Prop p : {Prop::font_size, Prop::font_family, Prop::font_weight, Prop::font_italic, Prop::character_spacing})
    scratch->set(p, label->get(p));
  scratch->set(Prop::text, text_or_empty(text));
  return orv_ui::measure(*scratch, {kInf, kInf}).width;
}

// Answers 0 only for a recorded no-wrap choice; a missing element or one without an entry counts
// as wrapping.
int32_t label_wraps(ElementHandle* handle) {
  Element* e = element_of(handle);
  bool* wraps = e ? label_wrap_flags.find(e) : nullptr;
  return wraps && !*wraps ? 0 : 1;
}

// Returns 0 on success and 1 on failure. The metrics are valid only after 0, because some fields
// are already written when the second layout fails.
int32_t measure_text(const char* family, double size, int32_t weight, int32_t italic, const char* text,
                     OrvXamlTextMetrics* out) {
  // Written as a negation so that NaN is rejected too.
  if (!(size > 0) || !std::isfinite(size) || !out) return 1;
  std::string face = family && *family ? family : "Segoe UI";
  auto layout = make_text_layout(text_or_empty(text), float(size), weight ? weight : 400, italic != 0, face);
  if (!layout) return 1;
  out->width = layout->size().width;
  out->height = layout->size().height;
  out->baseline = layout->line_count() > 0 ? layout->baseline() : 0;
  // The height of a capital is taken from the ink of an "H" in the same font, so it does not
  // depend on the measured text.
  auto letter = make_text_layout("H", float(size), weight ? weight : 400, italic != 0, face);
  if (!letter) return 1;
  out->cap_height = letter->ink_bounds().height;
  orv_ui::Rect ink = layout->ink_bounds();
  out->ink_left = ink.x;
  out->ink_top = ink.y;
  out->ink_width = ink.width;
  out->ink_height = ink.height;
  return 0;
}

}  // namespace orv_toolkit_xaml_sys::shim
