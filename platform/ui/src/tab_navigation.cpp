#include "tab_navigation.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

#include "flow_direction.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "overlays.hpp"

namespace orv_ui {
namespace {

bool can_take_focus(const Element& e) { return e.get_bool(Prop::is_tab_stop) && e.is_enabled_in_tree(); }

// The items of a list that can take focus.
std::vector<Element*> focusable_items(const Element& list) {
  std::vector<Element*> items;
  for (const auto& child : list.children())
    if (child->kind() == Kind::list_view_item && !is_collapsed(*child) && can_take_focus(*child))
      items.push_back(child.get());
  return items;
}

// The item that stands for its list in tab order: the selected one when it
// can take focus, else the first that can.
const Element* list_stop(const Element& list) {
  const std::vector<Element*> items = focusable_items(list);
  if (items.empty()) return nullptr;
  const auto children = list.children();
  const std::int64_t selected = list.get_int(Prop::selected_index);
  if (selected >= 0 && std::size_t(selected) < children.size()) {
    const Element* chosen = children[std::size_t(selected)].get();
    if (std::ranges::find(items, chosen) != items.end()) return chosen;
  }
  return items.front();
}

// Tab stops in tab order. With a `mark`, `mark_at` ends as the number of
// stops before it (or before its outermost hidden ancestor).
struct Collector {
  std::vector<Element*> stops;
  const Element* mark = nullptr;
  std::size_t mark_at = 0;
};

// A pre-order walk from a list of what is still to visit, not a nested call
// per level. The mark's ancestors are found once: asking of each element
// whether the mark lies within it walked them all again.
void collect(Element& root, Collector& c) {
  std::vector<Element*>& stops = c.stops;
  std::unordered_set<const Element*> holding_mark;
  for (const Element* a = c.mark; a; a = a->parent()) holding_mark.insert(a);
  std::vector<Element*> pending{&root};
  while (!pending.empty()) {
    Element& e = *pending.back();
    pending.pop_back();
    if (holding_mark.contains(&e)) c.mark_at = stops.size();
    if (is_collapsed(e)) continue;
    if (e.kind() == Kind::popup && !e.get_bool(Prop::is_open)) continue;
    if (can_take_focus(e)) stops.push_back(&e);
    if (e.kind() == Kind::combo_box) continue;
    const Element* stop = e.kind() == Kind::list_view ? list_stop(e) : nullptr;
    // A list whose items can take focus is reached through one of them.
    if (stop && !stops.empty() && stops.back() == &e) stops.pop_back();
    const auto children = e.children();
    for (auto child = children.rbegin(); child != children.rend(); ++child)
      if (!stop || (*child)->kind() != Kind::list_view_item || child->get() == stop) pending.push_back(child->get());
  }
}

// The roots Tab cycles in: the last open popup that holds a stop, else the
// modal layer on top, else the content.
Collector collect_window(const Window& window, const Element* mark) {
  const std::vector<Element*> popups = window.open_popups();
  for (auto popup = popups.rbegin(); popup != popups.rend(); ++popup) {
    Collector c{{}, mark, 0};
    collect(**popup, c);
    if (!c.stops.empty()) return c;
  }
  Collector c{{}, mark, 0};
  if (Element* layer = window.modal_layer()) collect(*layer, c);
  else if (Element* content = window.content()) collect(*content, c);
  return c;
}

Rect window_box(const Element& e) {
  const Matrix m = e.transform_to_window();
  const Size s = e.actual_size();
  const Point a = m.apply({0, 0}), b = m.apply({s.width, s.height});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// How far a view must move along one axis to show [start, end] within
// [view_start, view_end]; the start wins when both cannot show.
double shift(double start, double end, double view_start, double view_end) {
  if (start < view_start) return start - view_start;
  if (end > view_end) return std::min(end - view_end, start - view_start);
  return 0;
}

// An item the arrows moved to stands in tab order where its list does, so
// Tab leaves the list rather than going back to the list's stop. One that
// can no longer take focus keeps its own place: the focus it passes on
// stays in the list.
const Element* tab_place(const Element* from) {
  const Element* list = from && from->kind() == Kind::list_view_item ? from->parent() : nullptr;
  if (!list || list->kind() != Kind::list_view) return from;
  const std::vector<Element*> items = focusable_items(*list);
  return std::ranges::find(items, from) != items.end() ? list_stop(*list) : from;
}

}  // namespace

void bring_into_view(Element& e) {
  // Held: the layout below runs handlers, which may change the tree or close the window.
  const Ref<Element> held(&e);
  for (Ref<Element> viewer(e.parent()); viewer; viewer = Ref<Element>(viewer->parent())) {
    // A popup shows over the page: the viewers around it do not hold its view.
    if (viewer->kind() == Kind::popup) return;
    if (viewer->kind() != Kind::scroll_viewer) continue;
    const Rect target = window_box(e), view = window_box(*viewer);
    const double dx = shift(target.x, target.right(), view.x, view.right());
    const double dy = shift(target.y, target.bottom(), view.y, view.bottom());
    if (dx == 0 && dy == 0) continue;
    const ScrollState& s = viewer->scroll();
    const double zoom = s.zoom > 0 ? s.zoom : 1;
    change_view(*viewer, dx != 0 ? std::optional(horizontal_offset_moved(*viewer, dx / zoom)) : std::nullopt,
                dy != 0 ? std::optional(s.vertical_offset + dy / zoom) : std::nullopt, std::nullopt, true);
    // An outer viewer measures where the inner one left the element.
    if (Window* window = viewer->window()) window->update_layout();
    if (!e.window()) return;  // the window closed, or the element left it
  }
}

Element* next_tab_stop(const Window& window, const Element* focused, bool back) {
  const Element* from = tab_place(focused);
  const Collector c = collect_window(window, from);
  const std::vector<Element*>& stops = c.stops;
  if (stops.empty()) return nullptr;
  const std::size_t n = stops.size();
  if (const auto at = std::ranges::find(stops, from); at != stops.end()) {
    const std::size_t i = std::size_t(at - stops.begin());
    return stops[back ? (i + n - 1) % n : (i + 1) % n];
  }
  // From outside the stops (nothing, or a control that is not one), the
  // stops either side of where it lies.
  if (!from) return back ? stops.back() : stops.front();
  if (back) return c.mark_at > 0 ? stops[c.mark_at - 1] : stops.back();
  return c.mark_at < n ? stops[c.mark_at] : stops.front();
}

Element* first_tab_stop(Element& root) {
  Collector c;
  if (root.is_shown_in_tree()) collect(root, c);
  return c.stops.empty() ? nullptr : c.stops.front();
}

bool list_item_key(Window& window, Element& item, std::uint32_t key) {
  Element* list = item.parent();
  if (!list || list->kind() != Kind::list_view || !item.is_enabled_in_tree()) return false;
  if (key == kKeyEnter || key == kKeySpace) {
    const auto children = list->children();
    for (std::size_t i = 0; i < children.size(); ++i)
      if (children[i].get() == &item) list->set(Prop::selected_index, std::int64_t(i));
    return true;
  }
  const std::vector<Element*> items = focusable_items(*list);
  const auto at = std::ranges::find(items, &item);
  if (items.empty() || at == items.end()) return false;
  Element* next = nullptr;
  switch (key) {
    case kKeyUp: next = at == items.begin() ? *at : *(at - 1); break;
    case kKeyDown: next = at + 1 == items.end() ? *at : *(at + 1); break;
    case kKeyLeft:
    case kKeyRight: {
      // Along a row of items the arrows follow the reading direction.
      if (list->get_enum<Orientation>(Prop::orientation) != Orientation::horizontal) return false;
      const bool forward = (key == kKeyRight) != is_right_to_left(*list);
      if (forward) next = at + 1 == items.end() ? *at : *(at + 1);
      else next = at == items.begin() ? *at : *(at - 1);
      break;
    }
    case kKeyHome: next = items.front(); break;
    case kKeyEnd: next = items.back(); break;
    default: return false;
  }
  window.focus(*next, FocusState::keyboard);
  return true;
}

}  // namespace orv_ui
