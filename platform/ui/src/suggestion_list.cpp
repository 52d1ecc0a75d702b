/*
 * Runs the suggestion lists of auto-suggest boxes, whose children are the suggestions. Whether a
 * list is open and which row is highlighted are properties of the box, so the window's tree is
 * searched for open lists at each press, close and paint. Arrow keys choose a suggestion and leave
 * the list open; a press chooses and submits in one go; Enter submits what is there.
 */
#include "suggestion_list.hpp"

#include <cairo.h>

#include <vector>

#include "control_input.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/window.hpp"
#include "z_order.hpp"

namespace orv_ui {
namespace {

std::int64_t suggestion_count(const Element& box) { return std::int64_t(box.children().size()); }

// The open flag alone is not enough: a box whose suggestions are gone counts as closed, so it
// neither takes arrow keys nor paints an empty frame.
bool list_open(const Element& box) {
  return box.kind() == Kind::auto_suggest_box && box.get_bool(Prop::is_suggestion_list_open) &&
         suggestion_count(box) > 0;
}

// A collapsed ancestor hides the box without touching its own properties, so the whole chain is
// checked.
bool shown(const Element& e) {
  for (const Element* a = &e; a; a = a->parent())
    if (is_collapsed(*a)) return false;
  return true;
}

// The pointers hold no reference: they are good only while the tree stays as it was.
std::vector<Element*> open_lists(Window& window) {
  std::vector<Element*> lists;
  std::vector<Element*> pending;
  if (window.content()) pending.push_back(window.content());
  while (!pending.empty()) {
    Element* e = pending.back();
    pending.pop_back();
    if (list_open(*e) && shown(*e)) lists.push_back(e);
    for (const auto& child : e->children()) pending.push_back(child.get());
  }
  return lists;
}

// The list draws over everything else, so a change of it repaints all.
void set_open(Element& box, bool open) {
  if (box.get_bool(Prop::is_suggestion_list_open) == open) return;
  box.set(Prop::is_suggestion_list_open, open);
  if (Window* window = box.window()) window->invalidate_render();
}

void highlight(Element& box, std::int64_t index) {
  box.set(Prop::selected_index, index);
  if (Window* window = box.window()) window->invalidate_render();
}

void raise(Element& box, Event event) {
  EventArgs args{event, &box, false, {}};
  box.invoke_handlers(args);
}

// Writes suggestion `index` into the box, as choosing it does.
void choose(Element& box, std::int64_t index) {
  highlight(box, index);
  // Callers make sure the index is in range. The text is copied first, so the edit does not depend
  // on the suggestion outliving it. The reason given is not user_input, so after_user_edit does
  // not run and the highlight just set survives.
  const std::string text = box.children()[std::size_t(index)]->get_string(Prop::text);
  edit_with_reason(box, TextChangeReason::suggestion_chosen, [&] {
    box.set(Prop::text, text);
    caret_to_end(box);
  });
  raise(box, Event::suggestion_chosen);
}

void submit(Element& box) {
  // Closed before the event, so a handler finds the list shut and may open it again.
  set_open(box, false);
  raise(box, Event::query_submitted);
}

// The list's box in the auto-suggest box's coordinates: right below it.
Rect list_box(const Element& box) {
  const Size size = box.actual_size();
  return {0, size.height, size.width, kSuggestionRowHeight * double(suggestion_count(box))};
}

}  // namespace

void set_text_change_reason(Element& box, TextChangeReason reason) {
  box.set(Prop::text_change_reason, std::int64_t(reason));
}

void after_user_edit(Element& box) {
  // A new text starts a new round of suggestions, none highlighted yet.
  if (box.get_int(Prop::selected_index) != -1) highlight(box, -1);
  // This also closes an open list when no suggestions are left.
  set_open(box, suggestion_count(box) > 0);
}

bool suggestion_key(Element& box, std::uint32_t key) {
  if (box.kind() != Kind::auto_suggest_box || !box.is_enabled_in_tree()) return false;
  const std::int64_t count = suggestion_count(box), current = box.get_int(Prop::selected_index);
  switch (key) {
    case kKeyDown:
    case kKeyUp: {
      if (!list_open(box)) return false;
      // The highlight runs through the suggestions and back to the typed text (-1).
      const std::int64_t next = key == kKeyDown ? (current + 2) % (count + 1) - 1
                                                : (current + count + 1) % (count + 1) - 1;
      // With 3 suggestions, Down goes from -1 to 0 and from 2 to (2 + 2) % 4 - 1 = -1; Up goes
      // from -1 to (-1 + 4) % 4 - 1 = 2.
      if (next >= 0) choose(box, next);
      else highlight(box, -1);
      return true;
    }
    case kKeyEnter:
      // An index left from an earlier round must not pass for a choice: unless the list is open on
      // a valid row, the query is submitted with -1.
      if (!list_open(box) || current < 0 || current >= count) box.set(Prop::selected_index, std::int64_t{-1});
      submit(box);
      return true;
    case kKeyEscape:
      // With no list to close, the key is reported as unused.
      if (!list_open(box)) return false;
      set_open(box, false);
      return true;
    default: return false;
  }
}

bool press_suggestion_list(Window& window, Point position) {
  for (Element* box : open_lists(window)) {
    // The press is taken back into the box's own coordinates, where the list is an upright
    // rectangle however the box is moved or scaled.
    const Point local = box->transform_to_window().inverse().apply(position);
    const Rect list = list_box(*box);
    if (!list.contains(local)) continue;
    // Handlers run by choose may take the box out of the tree; the reference keeps it alive for
    // submit.
    Ref<Element> keep(box);
    // The fraction is cut off: a press 2.5 rows down picks index 2.
    choose(*box, std::int64_t((local.y - list.y) / kSuggestionRowHeight));
    submit(*box);
    // Stops at the first hit, as the handlers may have changed the tree and left the other
    // pointers stale.
    return true;
  }
  return false;
}

// A null `keep` closes them all.
void close_suggestion_lists(Window& window, const Element* keep) {
  for (Element* box : open_lists(window))
    if (box != keep) set_open(*box, false);
}

void paint_suggestion_lists(Window& window, cairo_t* cr) {
  for (Element* box : open_lists(window)) {
    const bool dark = box->actual_theme() == Theme::dark;
    const Rect list = list_box(*box);
    const Matrix m = box->transform_to_window();
    cairo_save(cr);
    // Cairo's matrix lists its fields column by column, hence yx before xy.
    cairo_matrix_t cm{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    cairo_transform(cr, &cm);
    cairo_rectangle(cr, list.x, list.y, list.width, list.height);
    dark ? cairo_set_source_rgb(cr, 0.17, 0.17, 0.17) : cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
    // The path is preserved for the outline stroked next.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, dark ? 1 : 0, dark ? 1 : 0, dark ? 1 : 0, 0.12);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const std::int64_t highlighted = box->get_int(Prop::selected_index);
    const auto suggestions = box->children();
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
      const double top = list.y + kSuggestionRowHeight * double(i);
      // Drawn before the text so that it lies beneath it; -1 matches no row.
      if (std::int64_t(i) == highlighted) {
        cairo_rectangle(cr, list.x, top, list.width, kSuggestionRowHeight);
        cairo_set_source_rgba(cr, dark ? 1 : 0, dark ? 1 : 0, dark ? 1 : 0, 0.08);
        cairo_fill(cr);
      }
      TextStyle style;
      style.font_size = 14;
      style.foreground = dark ? kWhite : kBlack;
      style.trimming = TextTrimming::character_ellipsis;
      TextRun run;
      run.text = suggestions[i]->get_string(Prop::text);
      // The 24 is the 12 of inset on both sides; a box narrower than that gets a width of 0, not a
      // negative one.
      TextLayout layout({std::move(run)}, style, std::max(0.0, list.width - 24));
      layout.paint(cr, {list.x + 12, top + (kSuggestionRowHeight - layout.size().height) / 2}, list.width - 24);
    }
    cairo_restore(cr);
  }
}

}  // namespace orv_ui
