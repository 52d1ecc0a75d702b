#include "drop_down_list.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "control_input.hpp"
#include "flow_direction.hpp"
#include "orv/ui/font_config.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/window.hpp"
#include "overlays.hpp"
#include "path_builder.hpp"

namespace orv_ui {
namespace {

bool has_list(const Element& e) { return e.kind() == Kind::auto_suggest_box || e.kind() == Kind::combo_box; }
Prop open_prop(const Element& box) {
  return box.kind() == Kind::combo_box ? Prop::is_drop_down_open : Prop::is_suggestion_list_open;
}
std::int64_t row_count(const Element& box) { return std::int64_t(box.children().size()); }

bool list_open(const Element& box) { return has_list(box) && box.get_bool(open_prop(box)) && row_count(box) > 0; }

std::vector<Element*> open_lists(Window& window) { return shown_flyout_owners_where(window, list_open); }

// The first text in a row's subtree: a suggestion's own, an item's content.
std::string row_text(const Element& row) {
  if (std::string text = row.get_string(Prop::text); !text.empty()) return text;
  for (const auto& child : row.children())
    if (std::string text = row_text(*child); !text.empty()) return text;
  return {};
}

// The list draws over everything else, so a change of it repaints all.
void repaint_all(Element& box) {
  if (Window* window = box.window()) window->invalidate_render();
}

void raise(Element& box, Event event) {
  EventArgs args{event, &box, false, {}};
  box.invoke_handlers(args);
}

// A combo box's list marks rows apart from its selection while it shows,
// so the arrows browse it and only Enter (or a click) changes what is chosen.
bool browses(const Element& box) { return box.kind() == Kind::combo_box; }
bool editable(const Element& box) { return box.get_bool(Prop::is_editable); }

// Where the mark starts: at the selection; in an editable box at the row
// that reads as its text, none when it reads as no row.
std::int64_t first_mark(const Element& box) {
  const std::int64_t selected = box.get_int(Prop::selected_index);
  if (!editable(box)) return selected;
  const std::string text = box.get_string(Prop::text);
  const auto rows = box.children();
  if (selected >= 0 && selected < row_count(box) && row_text(*rows[std::size_t(selected)]) == text) return selected;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (row_text(*rows[i]) == text) return std::int64_t(i);
  return -1;
}

// The marked row; a list the program opened starts at the first mark.
std::int64_t marked_row(const Element& box) {
  const std::int64_t marked = box.get_int(Prop::highlighted_index);
  return marked >= 0 && marked < row_count(box) ? marked : first_mark(box);
}

// Rows and their texts grow with the system's text scale, as every text does.
double row_height() { return kDropDownRowHeight * overlay_text_scale(); }

// How many rows the open list shows: all of them, or as many whole rows as
// the window is high for; the others scroll into view.
std::int64_t shown_rows(const Element& box) {
  const std::int64_t count = row_count(box);
  const Window* window = box.window();
  if (!window || count == 0) return count;
  const double room = std::floor(window_box_in(box, *window).height / row_height());
  // A window of no measurable height cuts nothing.
  if (!(room < double(count))) return count;
  return std::max<std::int64_t>(1, room > 0 ? std::int64_t(room) : 0);
}

// The first row shown, so that the rows shown are rows of the list.
std::int64_t first_shown(const Element& box) {
  return std::clamp<std::int64_t>(box.get_int(Prop::first_shown_row), 0, row_count(box) - shown_rows(box));
}

void show_from(Element& box, std::int64_t first) {
  first = std::clamp<std::int64_t>(first, 0, std::max<std::int64_t>(0, row_count(box) - shown_rows(box)));
  if (first == box.get_int(Prop::first_shown_row)) return;
  box.set(Prop::first_shown_row, first);
  repaint_all(box);
}

// Scrolls the open list as little as brings `row` into view.
void reveal_row(Element& box, std::int64_t row) {
  if (row < 0 || row >= row_count(box)) return;
  const std::int64_t first = first_shown(box), shown = shown_rows(box);
  show_from(box, row < first ? row : row >= first + shown ? row - shown + 1 : first);
}

void set_open(Element& box, bool open) {
  if (box.get_bool(open_prop(box)) == open) return;
  Ref<Element> keep(&box);
  if (browses(box)) box.set(Prop::highlighted_index, open ? first_mark(box) : std::int64_t{-1});
  box.set(open_prop(box), open);
  // A list opens at its top, scrolled to its mark.
  if (open) {
    show_from(box, 0);
    reveal_row(box, browses(box) ? marked_row(box) : box.get_int(Prop::selected_index));
  }
  repaint_all(box);
  if (box.kind() == Kind::combo_box) raise(box, open ? Event::opened : Event::closed);
}

void highlight(Element& box, std::int64_t index) {
  box.set(Prop::selected_index, index);
  reveal_row(box, index);
  repaint_all(box);
}

// Writes suggestion `index` into an auto-suggest box, as choosing it does.
void choose_suggestion(Element& box, std::int64_t index) {
  Ref<Element> keep(&box);
  highlight(box, index);
  // Whoever heard of the highlight may have replaced the suggestions.
  if (index < 0 || index >= row_count(box)) return;
  const std::string text = row_text(*box.children()[std::size_t(index)]);
  edit_with_reason(box, TextChangeReason::suggestion_chosen, [&] {
    box.set(Prop::text, text);
    caret_to_end(box);
  });
  raise(box, Event::suggestion_chosen);
}

// Chooses row `index` of a combo box; an editable one shows its text, also
// when the row was chosen before and the user typed since, with the caret
// after it.
void choose_row(Element& combo, std::int64_t index) {
  Ref<Element> keep(&combo);
  highlight(combo, index);
  if (!editable(combo) || index < 0 || index >= row_count(combo)) return;
  if (std::string text = row_text(*combo.children()[std::size_t(index)]); text != combo.get_string(Prop::text))
    combo.set(Prop::text, std::move(text));
  caret_to_end(combo);
}

// Closes an open combo box's list choosing its marked row, as Enter does;
// answers whether that changed the text.
bool choose_marked(Element& combo) {
  Ref<Element> keep(&combo);
  const std::string before = combo.get_string(Prop::text);
  if (list_open(combo)) {
    const std::int64_t marked = marked_row(combo);
    if (marked >= 0 && marked < row_count(combo)) choose_row(combo, marked);
  }
  set_open(combo, false);
  return combo.get_string(Prop::text) != before;
}

void submit(Element& box) {
  set_open(box, false);
  raise(box, Event::query_submitted);
}

// A row's text, at text scale 1, and the room either side of it.
constexpr double kRowFontSize = 14, kRowInset = 12;

// How a row's text reads: right to left from the list's right edge in a
// right-to-left box.
TextStyle row_style(const Element& box) {
  TextStyle style;
  style.direction = box.get_enum<FlowDirection>(Prop::flow_direction);
  style.font_size = kRowFontSize * overlay_text_scale();
  style.foreground = box.actual_theme() == Theme::dark ? kWhite : kBlack;
  style.trimming = TextTrimming::character_ellipsis;
  return style;
}

// How wide the widest row's text lays out in `style` on one line. The
// list's box is asked for several times a paint (damage, clips, the paint
// itself) and after each change of a row, and it measures every row: the
// widths of the texts already measured are kept, for the fonts and the
// style they were measured in (its colour and trimming change nothing on an
// unbounded line). A list of more texts than are kept only measures them
// again.
double widest_row_text(const Element& box, const TextStyle& style) {
  struct Widths {
    std::uint64_t fonts = 0;
    TextStyle style;
    std::unordered_map<std::string, double> by_text;
  };
  constexpr std::size_t kMostKept = std::size_t(1) << 16;
  thread_local Widths widths;
  TextStyle measured = style;
  measured.foreground = {};
  measured.trimming = {};
  const std::uint64_t fonts = font_set_generation();
  if (widths.fonts != fonts || widths.style != measured) widths = {fonts, measured, {}};
  double widest = 0;
  for (const auto& row : box.children()) {
    if (widths.by_text.size() >= kMostKept) widths.by_text.clear();
    const auto [kept, fresh] = widths.by_text.try_emplace(row_text(*row), 0.0);
    if (fresh) {
      TextRun run;
      run.text = kept->first;
      kept->second = TextLayout({std::move(run)}, style, std::numeric_limits<double>::infinity()).size().width;
    }
    widest = std::max(widest, kept->second);
  }
  return widest;
}

// The list's box in the owner's coordinates: right below it, at least as
// wide, and for a combo box wider where an item's text needs it and the
// window has room, so a squeezed box still lists whole texts (suggestions
// keep to their field's width, as the platform's do); its leading edge
// lines up with the owner's, and it stays within the window.
Rect list_box(const Element& box) {
  const Size size = box.actual_size();
  double width = size.width;
  const TextStyle style = row_style(box);
  if (box.kind() == Kind::combo_box) width = std::max(width, widest_row_text(box, style) + 2 * kRowInset);
  if (const Window* window = box.window()) width = std::min(width, std::max(size.width, window_box_in(box, *window).width));
  const double x = is_right_to_left(box) ? size.width - width : 0;
  return fitted_in_window(box, {x, size.height, width, row_height() * double(shown_rows(box))});
}

bool suggestion_key(Element& box, std::uint32_t key) {
  const std::int64_t count = row_count(box), current = box.get_int(Prop::selected_index);
  switch (key) {
    case kKeyDown:
    case kKeyUp: {
      if (!list_open(box)) return false;
      // The highlight runs through the suggestions and back to the typed text (-1).
      const std::int64_t next = key == kKeyDown ? (current + 2) % (count + 1) - 1
                                                : (current + count + 1) % (count + 1) - 1;
      if (next >= 0) choose_suggestion(box, next);
      else highlight(box, -1);
      return true;
    }
    case kKeyEnter:
      if (!list_open(box) || current < 0 || current >= count) box.set(Prop::selected_index, std::int64_t{-1});
      submit(box);
      return true;
    default: return false;
  }
}

bool combo_key(Element& combo, const KeyData& data) {
  const std::int64_t count = row_count(combo), current = combo.get_int(Prop::selected_index);
  const std::uint32_t key = data.key;
  const bool alt = data.modifiers & kModAlt, control = data.modifiers & kModControl;
  // Alt+Down and F4 open the list, Alt+Up and F4 close it choosing the
  // marked row, as the platform's combo box does (Alt+F4 and Ctrl+F4 close
  // windows and tabs).
  if ((key == kKeyF4 && !alt && !control) || (alt && (key == kKeyDown || key == kKeyUp))) {
    const bool open = combo.get_bool(Prop::is_drop_down_open);
    const bool opening = key == kKeyF4 ? !open : key == kKeyDown;
    // An editable box submits the text a chosen row gave it, which may be
    // the row chosen before the user typed.
    if (opening && !open) set_open(combo, true);
    else if (!opening && open && choose_marked(combo) && editable(combo)) raise(combo, Event::text_submitted);
    return true;
  }
  switch (key) {
    case kKeyDown:
    case kKeyUp: {
      // The arrows move the selection, stopping at the ends; in a list
      // that shows, only its mark.
      if (count == 0) return true;
      const bool marking = browses(combo) && list_open(combo);
      const std::int64_t from = marking ? marked_row(combo) : current;
      const std::int64_t to = std::clamp<std::int64_t>(from + (key == kKeyDown ? 1 : -1), 0, count - 1);
      if (marking) {
        combo.set(Prop::highlighted_index, to);
        reveal_row(combo, to);
        repaint_all(combo);
      } else {
        choose_row(combo, to);
      }
      return true;
    }
    case kKeyEnter:
    case kKeySpace:
      if (editable(combo)) {
        // In an editable box a space is typed, and Enter submits the text,
        // the marked row's when the list shows one.
        if (key == kKeySpace) return false;
        Ref<Element> keep(&combo);
        choose_marked(combo);
        raise(combo, Event::text_submitted);
        return true;
      }
      // A held key opens or chooses once: its repeats would close the list
      // it opened, and open it again.
      if (data.repeat) return true;
      if (list_open(combo)) {
        // The marked row is chosen, as a click on it would be.
        choose_marked(combo);
        return true;
      }
      set_open(combo, !combo.get_bool(Prop::is_drop_down_open));
      return true;
    default: return false;
  }
}

}  // namespace

void set_text_change_reason(Element& box, TextChangeReason reason) {
  box.set(Prop::text_change_reason, std::int64_t(reason));
}

void after_user_edit(Element& box) {
  // A new text starts a new round of suggestions, none highlighted yet.
  if (box.get_int(Prop::selected_index) != -1) highlight(box, -1);
  set_open(box, row_count(box) > 0);
}

bool drop_down_key(Element& box, const KeyData& key) {
  if (!has_list(box) || !box.is_enabled_in_tree()) return false;
  if (key.key == kKeyEscape) {
    if (!list_open(box)) return false;
    close_drop_down_list(box);
    return true;
  }
  return box.kind() == Kind::combo_box ? combo_key(box, key) : suggestion_key(box, key.key);
}

void close_drop_down_list(Element& box) {
  if (has_list(box)) set_open(box, false);
}

bool press_list_row(Window& window, Point position) {
  for (Element* box : open_lists(window)) {
    const Point local = box->transform_to_window().inverse().apply(position);
    const Rect list = list_box(*box);
    if (!list.contains(local)) continue;
    Ref<Element> keep(box);
    const std::int64_t row =
        std::min(first_shown(*box) + std::int64_t((local.y - list.y) / row_height()), row_count(*box) - 1);
    if (box->kind() == Kind::combo_box) {
      choose_row(*box, row);
      set_open(*box, false);
    } else {
      choose_suggestion(*box, row);
      submit(*box);
    }
    return true;
  }
  return false;
}

bool close_lists_outside(Window& window, Element* hit) {
  const Element* combo = enclosing_of_kind(hit, Kind::combo_box);
  // Held: a Closed handler may drop another box.
  std::vector<Ref<Element>> closing;
  for (Element* box : open_lists(window))
    if (box != combo && box != hit) closing.emplace_back(box);
  bool dismissed = false;
  for (const Ref<Element>& box : closing) {
    dismissed = dismissed || box->kind() == Kind::combo_box;
    set_open(*box, false);
  }
  return dismissed;
}

void press_list_owner(Window& window, Element* hit) {
  Element* combo = enclosing_of_kind(hit, Kind::combo_box);
  if (!combo || !combo->is_enabled_in_tree()) return;
  Ref<Element> keep(combo);
  // Focused, so the keyboard goes on in its list and the list closes as
  // the focus leaves.
  window.focus(*combo, FocusState::pointer);
  if (combo->window() != &window) return;  // a focus handler closed the window, or took the box out
  set_open(*combo, !combo->get_bool(Prop::is_drop_down_open));
}

namespace {

// The turn of the wheel short of a whole row, kept for the next turn over
// the same list: a touchpad turns it a small part of a notch at a time.
struct WheelRest {
  Weak<Element> box;
  double rows = 0;
};

WheelRest& wheel_rest() {
  thread_local WheelRest rest;
  return rest;
}

}  // namespace

bool wheel_list_rows(Window& window, const PointerData& wheel) {
  if (wheel.horizontal_wheel) return false;
  for (Element* box : open_lists(window)) {
    if (!list_box(*box).contains(box->transform_to_window().inverse().apply(wheel.position))) continue;
    // A list that shows all its rows lets the wheel scroll what holds it.
    if (shown_rows(*box) >= row_count(*box)) return false;
    // Three rows a notch, as the platform's lists scroll; the page behind
    // keeps still.
    const double turned = -wheel.wheel_delta / 120.0 * 3;
    if (!std::isfinite(turned)) return true;
    WheelRest& rest = wheel_rest();
    if (rest.box.lock().get() != box) rest = {Weak<Element>(box), 0};
    const double rows = std::clamp(rest.rows + turned, -1e6, 1e6), whole = std::trunc(rows);
    rest.rows = rows - whole;
    show_from(*box, first_shown(*box) + std::int64_t(whole));
    return true;
  }
  return false;
}

Rect open_list_box(const Element& box) { return list_open(box) ? list_box(box) : Rect{}; }

void paint_drop_down_lists(Window& window, cairo_t* cr) {
  for (Element* box : open_lists(window)) {
    const bool dark = box->actual_theme() == Theme::dark;
    const double ink = dark ? 1 : 0;
    const Rect list = list_box(*box);
    cairo_save(cr);
    // A box scaled to nothing shows no list.
    if (!apply_transform(cr, box->transform_to_window())) {
      cairo_restore(cr);
      continue;
    }
    paint_overlay_panel(cr, list, dark);
    // A list too narrow for a row's text cuts it at its edge.
    cairo_rectangle(cr, list.x, list.y, list.width, list.height);
    cairo_clip(cr);
    const std::int64_t highlighted = browses(*box) ? marked_row(*box) : box->get_int(Prop::selected_index);
    const auto rows = box->children();
    const double height = row_height();
    const TextStyle style = row_style(*box);
    const std::size_t first = std::size_t(first_shown(*box)), end = first + std::size_t(shown_rows(*box));
    for (std::size_t i = first; i < end; ++i) {
      const double top = list.y + height * double(i - first);
      if (std::int64_t(i) == highlighted) {
        cairo_rectangle(cr, list.x, top, list.width, height);
        cairo_set_source_rgba(cr, ink, ink, ink, 0.08);
        cairo_fill(cr);
      }
      TextRun run;
      run.text = row_text(*rows[i]);
      const double width = std::max(0.0, list.width - 2 * kRowInset);
      TextLayout layout({std::move(run)}, style, width);
      layout.paint(cr, {list.x + kRowInset, top + (height - layout.size().height) / 2}, width);
    }
    cairo_restore(cr);
  }
}

}  // namespace orv_ui
