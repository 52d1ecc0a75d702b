#include "control_input.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "orv/base/utf8.hpp"
#include "orv/ui/driver.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/window.hpp"
#include "orv/ui/utf16_offsets.hpp"
#include "drop_down_list.hpp"
#include "flow_direction.hpp"
#include "text_input_view.hpp"
#include "typed_text.hpp"
#include "word_stops.hpp"

namespace orv_ui {
namespace {

constexpr std::uint32_t kKeyDelete = 0x2E, kKeyA = 0x41, kKeyC = 0x43, kKeyV = 0x56, kKeyX = 0x58;

std::size_t units_of(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

struct Selection {
  std::size_t lo, hi;  // UTF-16 units
};

Selection selection_of(SelectionEnds ends) {
  return {std::min(ends.anchor, ends.active), std::max(ends.anchor, ends.active)};
}

// Replaces units [lo, hi) of `text`, the box's, by `insert` and leaves the
// caret after it.
void replace(Element& box, std::string text, Selection range, std::string_view insert) {
  std::size_t from = utf16_to_byte_offset(text, range.lo), to = utf16_to_byte_offset(text, range.hi);
  text.replace(from, to - from, insert);
  std::size_t caret = range.lo + orv::utf8::utf16_length(insert);
  edit_with_reason(box, TextChangeReason::user_input, [&] { box.edit_text(std::move(text), caret); });
}

// The UTF-16 offset one code point before or after `at`.
std::size_t step(const std::string& text, std::size_t at, bool forward) {
  std::size_t byte = utf16_to_byte_offset(text, at), units = 0, pos = 0;
  if (forward) {
    if (byte >= text.size()) return at;
    pos = byte;
    return at + units_of(orv::utf8::decode(text, pos));
  }
  if (at == 0) return 0;
  // Walk from the start to the code point that ends at `byte`.
  std::size_t previous = 0;
  while (pos < byte) {
    previous = units;
    units += units_of(orv::utf8::decode(text, pos));
  }
  return previous;
}

// Whether the end of the box's text is on the left, where Left steps toward
// and a selection collapses to: in a right-to-left box when the text reads
// right to left, so a Latin name there ends on the right. A left-to-right
// box steps along the text, its end on the right; a password's dots read in
// the box's direction.
bool ends_on_the_left(const Element& box, const std::string& text) {
  if (!is_right_to_left(box)) return false;
  if (box.kind() == Kind::password_box || text.empty()) return true;
  const TextLayout& layout = box.text_layout(text_viewport(box).width);
  return layout.text() != text || layout.reading_direction() == FlowDirection::right_to_left;
}

// The caret one step to the left or right on screen: in a right-to-left box
// as its lines are laid out, so that Left moves toward the end of
// right-to-left text; otherwise one grapheme cluster along the text, toward
// its end on the side it ends. A password's dots read as one run of one dot
// per code point, whatever the characters behind them.
std::size_t caret_beside(const Element& box, const std::string& text, std::size_t at, bool rightward) {
  const bool rtl = is_right_to_left(box);
  const bool forward = rightward != rtl;
  if (box.kind() == Kind::password_box) return step(text, at, forward);
  if (rtl && !text.empty()) {
    Thickness p = box.get_thickness(Prop::padding);
    const TextLayout& layout = box.text_layout(std::max(0.0, box.actual_size().width - p.horizontal()));
    if (layout.text() == text) return layout.caret_moved_visually(at, rightward);
  }
  return caret_stop_beside(text, at, forward);
}

// The caret one word along the text, toward its end or its start. A
// password shows no words: it goes to the end.
std::size_t word_beside(const Element& box, const std::string& text, std::size_t at, bool toward_end) {
  if (box.kind() == Kind::password_box) return toward_end ? orv::utf8::utf16_length(text) : 0;
  return word_stop_beside(text, at, toward_end);
}

// A text box of more than one line, by breaks or by wrapping: Home and End
// keep to the line the caret is on, Up and Down move between lines.
bool multi_line(const Element& box) {
  return box.kind() == Kind::text_box && (box.get_bool(Prop::accepts_return) ||
                                          box.get_enum<TextWrapping>(Prop::text_wrapping) != TextWrapping::no_wrap);
}

// The lines the box shows `text` in, or null while its layout is of another.
const TextLayout* lines_of(const Element& box, const std::string& text) {
  const TextLayout& layout = box.text_layout(text_viewport(box).width);
  return layout.text() == text ? &layout : nullptr;
}

// Where End leaves the caret on `line`: before a wrap, since the offset at
// the wrap shows the caret at the next line's start.
std::size_t line_end(const std::string& text, const TextLayout::Line& line) {
  const bool wrapped = line.end == line.next && line.next < orv::utf8::utf16_length(text);
  return wrapped ? std::max(line.start, caret_stop_beside(text, line.end, false)) : line.end;
}

// The caret on the line above or below the one at `at`, nearest to `x` in
// the layout; from the first line up the text's start, from the last down
// its end.
std::size_t caret_across_line(const TextLayout& layout, const std::string& text, std::size_t at, double x,
                              bool down) {
  const TextLayout::Line line = layout.line_at(at);
  const std::size_t length = orv::utf8::utf16_length(text);
  if (down ? line.end == length : line.start == 0) return down ? length : 0;
  const TextLayout::Line target = layout.line_at(down ? line.next : caret_stop_beside(text, line.start, false));
  const Rect row = layout.caret(target.start);
  return std::clamp(layout.hit_test({x, row.y + row.height / 2}), target.start, line_end(text, target));
}

bool writable(const Element& box) { return box.is_enabled_in_tree() && !box.get_bool(Prop::is_read_only); }

Driver* driver_of(const Element& box) { return box.window() ? &box.window()->loop().driver() : nullptr; }

// What a paste puts in: all of it in a multi-line box, each line break a
// carriage return as Enter types it, else its first line; and, as typing,
// no other control character. The text ends at a NUL, as the desktop's
// clipboard text does: a box holding one would show and report only what
// comes before it.
std::string pasted_into(const Element& box, std::string text) {
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  const bool keeps_breaks = box.kind() == Kind::text_box && box.get_bool(Prop::accepts_return);
  if (keeps_breaks) {
    std::string breaks;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] != '\n' || i == 0 || text[i - 1] != '\r') breaks += text[i] == '\n' ? '\r' : text[i];
    text = std::move(breaks);
  } else if (const std::size_t line_end = first_line_break(text); line_end != std::string::npos) {
    text.resize(line_end);
  }
  drop_untypeable(text, keeps_breaks);
  return text;
}

// What a copy hands the clipboard: the line breaks a multi-line box keeps
// as "\r" go out as "\n", which other programs read as a line break (the
// driver gives the desktop its own form); a paste turns them back.
std::string copied_from(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace

bool toggles_on_click(const Element& e) {
  return e.kind() == Kind::toggle_button || e.kind() == Kind::check_box || e.kind() == Kind::toggle_switch ||
         e.kind() == Kind::radio_button || e.kind() == Kind::expander;
}

bool in_expander_header(const Element& expander, Point position) {
  Point local = expander.transform_to_window().inverse().apply(position);
  return local.y >= 0 && local.y < kExpanderHeaderHeight;
}

void flip(Element& e) {
  if (e.kind() == Kind::expander) {
    e.set(Prop::is_expanded, !e.get_bool(Prop::is_expanded));
    return;
  }
  if (e.kind() == Kind::radio_button) {  // a click only ever checks a radio button
    e.set(Prop::is_checked, true);
    return;
  }
  Value state = e.get(Prop::is_checked);
  auto* on = std::get_if<bool>(&state);
  e.set(Prop::is_checked, !(on && *on));
}

void slide_to(Element& slider, Point position) {
  double width = slider.actual_size().width;
  double x = slider.transform_to_window().inverse().apply(position).x;
  double lo = slider.get_double(Prop::minimum), hi = std::max(lo, slider.get_double(Prop::maximum));
  double fraction = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0;
  if (is_right_to_left(slider)) fraction = 1 - fraction;  // the minimum is on the right
  double value = lo + fraction * (hi - lo), stepping = slider.get_double(Prop::step_frequency);
  if (stepping > 0 && std::isfinite(stepping)) value = lo + std::round((value - lo) / stepping) * stepping;
  slider.set(Prop::range_value, std::min(value, hi));
}

bool slider_key(Element& slider, std::uint32_t key) {
  // Home and End go to the ends of the range whichever way the slider runs.
  if (key == kKeyHome || key == kKeyEnd) {
    double lo = slider.get_double(Prop::minimum), hi = std::max(lo, slider.get_double(Prop::maximum));
    slider.set(Prop::range_value, key == kKeyHome ? lo : hi);
    return true;
  }
  double sign = key == kKeyRight || key == kKeyUp ? 1 : key == kKeyLeft || key == kKeyDown ? -1 : 0;
  if (sign == 0) return false;
  // Left and Right move the thumb that way: right to left, Left raises the value.
  if (is_right_to_left(slider) && (key == kKeyLeft || key == kKeyRight)) sign = -sign;
  double stepping = slider.get_double(Prop::step_frequency);
  if (!(stepping > 0) || !std::isfinite(stepping)) stepping = 1;
  slider.set(Prop::range_value, slider.get_double(Prop::range_value) + sign * stepping);
  return true;
}

bool takes_typing(const Element& e) {
  return e.has(kEditable) || (e.kind() == Kind::combo_box && e.get_bool(Prop::is_editable));
}

void type_code_point(Element& box, char32_t cp) {
  if (!writable(box) || !typeable(cp)) return;
  std::string text = box.get_string(Prop::text);
  const Selection range = selection_of(selection_ends(box, text));
  replace(box, std::move(text), range, orv::utf8::encode(cp));
}

bool edit_key(Element& box, const KeyData& key) {
  std::string text = box.get_string(Prop::text);
  const SelectionEnds ends = selection_ends(box, text);
  Selection s = selection_of(ends);
  std::size_t length = orv::utf8::utf16_length(text);
  const bool control = key.modifiers & kModControl, shift = key.modifiers & kModShift;
  // Shift moves only the active end of the selection; without it the caret
  // goes there alone. A move, even one that stays, ends a run of Up and Down.
  auto move_to = [&](std::size_t caret) {
    box.set_caret_column(std::nullopt);
    box.select_text(shift ? ends.anchor : caret, caret);
    return true;
  };
  switch (key.key) {
    case kKeyBack:
    case kKeyDelete: {
      if (!writable(box)) return false;
      // Whole grapheme clusters go, as the arrows step over them, or with
      // Ctrl a word; a password's dots are one code point each.
      if (s.lo == s.hi) {
        const bool dots = box.kind() == Kind::password_box, back = key.key == kKeyBack;
        std::size_t& end = back ? s.lo : s.hi;
        end = control ? word_beside(box, text, end, !back) : dots ? step(text, end, !back)
                                                                   : caret_stop_beside(text, end, !back);
      }
      if (s.lo != s.hi) replace(box, std::move(text), s, "");
      return true;
    }
    case kKeyLeft:
    case kKeyRight: {
      bool rightward = key.key == kKeyRight, toward_end = rightward != ends_on_the_left(box, text);
      if (shift)
        return move_to(control ? word_beside(box, text, ends.active, toward_end)
                               : caret_beside(box, text, ends.active, rightward));
      // A selection collapses to its end on the arrow's side, where Ctrl
      // steps a word on from.
      if (s.lo != s.hi) {
        std::size_t edge = toward_end ? s.hi : s.lo;
        return move_to(control ? word_beside(box, text, edge, toward_end) : edge);
      }
      return move_to(control ? word_beside(box, text, s.lo, toward_end) : caret_beside(box, text, s.lo, rightward));
    }
    // In a multi-line box Home and End keep to the active end's line, and
    // Ctrl takes them to the text's ends, where a single-line box goes.
    case kKeyHome:
    case kKeyEnd: {
      const bool home = key.key == kKeyHome;
      const TextLayout* layout = control || !multi_line(box) ? nullptr : lines_of(box, text);
      if (!layout) return move_to(home ? 0 : length);
      const TextLayout::Line line = layout->line_at(ends.active);
      return move_to(home ? line.start : line_end(text, line));
    }
    // A single-line box leaves Up and Down to a list it drops down.
    case kKeyUp:
    case kKeyDown: {
      const TextLayout* layout = control || !multi_line(box) ? nullptr : lines_of(box, text);
      if (!layout) return false;
      const double x = box.caret_column().value_or(layout->caret(ends.active).x);
      move_to(caret_across_line(*layout, text, ends.active, x, key.key == kKeyDown));
      box.set_caret_column(x);
      return true;
    }
    case kKeyEnter:
      // A multi-line box keeps a carriage return, as the platform's does.
      if (box.kind() != Kind::text_box || !box.get_bool(Prop::accepts_return) || !writable(box)) return false;
      replace(box, std::move(text), s, "\r");
      return true;
    case kKeyA:
      if (!control) return false;
      box.select_text(0, length);
      return true;
    case kKeyC:
    case kKeyX: {
      if (!control) return false;
      // A password is never copied out; a cut takes only what it may delete.
      if (box.kind() == Kind::password_box || s.lo == s.hi) return true;
      Driver* driver = driver_of(box);
      if (!driver) return false;
      const std::size_t from = utf16_to_byte_offset(text, s.lo), to = utf16_to_byte_offset(text, s.hi);
      driver->set_clipboard_text(copied_from(std::string_view(text).substr(from, to - from)));
      if (key.key == kKeyX && writable(box)) replace(box, std::move(text), s, "");
      return true;
    }
    case kKeyV: {
      if (!control || !writable(box)) return false;
      Driver* driver = driver_of(box);
      if (!driver) return false;
      std::string pasted = pasted_into(box, driver->clipboard_text());
      orv::utf8::make_valid(pasted);
      if (!pasted.empty()) replace(box, std::move(text), s, pasted);
      return true;
    }
    default: return false;
  }
}

void caret_to_end(Element& box) {
  std::size_t length = orv::utf8::utf16_length(box.get_string(Prop::text));
  box.select_text(length, length);
}

void select_word_at(Element& box, std::size_t at) {
  const std::string text = box.get_string(Prop::text);
  at = byte_to_utf16_offset(text, utf16_to_byte_offset(text, at));
  std::size_t end = word_beside(box, text, at, true);
  const std::size_t start = word_beside(box, text, end, false);
  // The spaces after a word end with its line: the line break stays out,
  // so typing over the word keeps the lines apart, and a double click on a
  // blank line or past a line's end selects nothing.
  if (box.kind() != Kind::password_box) {
    const std::size_t line_end = text.find_first_of("\r\n", utf16_to_byte_offset(text, start));
    if (line_end < utf16_to_byte_offset(text, end)) {
      end = byte_to_utf16_offset(text, line_end);
      if (at > end) {
        box.select_text(at, at);
        return;
      }
    }
  }
  box.select_text(start, end);
}

void place_caret(Element& box, std::size_t at, bool extend) {
  const std::string text = box.get_string(Prop::text);
  at = byte_to_utf16_offset(text, utf16_to_byte_offset(text, at));
  box.select_text(extend ? selection_ends(box, text).anchor : at, at);
}

std::size_t caret_offset_at(const Element& box, Point position) {
  const std::string text = box.get_string(Prop::text);
  // An empty box shows its placeholder, where no caret goes.
  if (text.empty()) return 0;
  const Point local = box.transform_to_window().inverse().apply(position);
  const Rect view = text_viewport(box);
  const Point scroll = text_scroll(box);
  if (box.kind() == Kind::password_box) {
    // Between the dots as the painter draws them, from the leading padding.
    const double lead =
        is_right_to_left(box) ? view.right() - scroll.x - local.x : local.x - view.x + scroll.x;
    const auto count = static_cast<double>(orv::utf8::count_code_points(text));
    std::size_t pos = 0;
    for (auto n = static_cast<std::size_t>(std::clamp(std::round(lead / kDotPitch), 0.0, count)); n > 0; --n)
      orv::utf8::decode(text, pos);
    return byte_to_utf16_offset(text, pos);
  }
  const TextLayout& layout = box.text_layout(view.width);
  if (layout.text() != text) return orv::utf8::utf16_length(text);
  const Point origin = text_origin(box);
  return layout.hit_test({local.x - origin.x, local.y - origin.y});
}

}  // namespace orv_ui
