/*
 * Finds the elements under a window point by walking the tree from the topmost child down, taking
 * the point into each element's own coordinates through inverse transforms. Open popups are
 * searched before the content, in reverse of their list order. One walk serves three modes, which
 * differ in who takes part, what counts as a hit and whether the first hit ends it. A modal layer
 * then filters the content's hits, except in the mode that ignores hit-testability.
 */
#include "orv/ui/hit_test.hpp"

#include <cairo.h>

#include <algorithm>

#include "nesting.hpp"
#include "orv/ui/window.hpp"
#include "path_builder.hpp"
#include "z_order.hpp"

namespace orv_ui {
namespace {

// The right and bottom edges are outside: at width 100, x = 99.5 is in and x = 100 is not, so two
// adjoining boxes never both claim their shared edge.
bool in_box(const Element& e, Point p) {
  Size s = e.actual_size();
  return p.x >= 0 && p.y >= 0 && p.x < s.width && p.y < s.height;
}

bool in_path(const Element& e, Point p) {
  Value v = e.get(Prop::data);
  auto* g = std::get_if<GeometryRef>(&v);
  if (!g || !*g) return false;
  // One pixel is enough, as Cairo's fill and stroke queries test the geometry and ignore the
  // surface's size. The surface is made once and kept for later calls.
  static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  build_path(cr, **g);
  bool hit = (e.get_brush(Prop::fill) && cairo_in_fill(cr, p.x, p.y));
  if (!hit && e.get_brush(Prop::stroke)) {
    cairo_set_line_width(cr, e.get_double(Prop::stroke_thickness));
    hit = cairo_in_stroke(cr, p.x, p.y);
  }
  cairo_destroy(cr);
  return hit;
}

// Whether the element itself paints at `p` (its own coordinates).
bool paints_at(const Element& e, Point p) {
  if (e.kind() == Kind::path) return in_path(e, p);
  if (!in_box(e, p)) return false;
  switch (e.kind()) {
    case Kind::canvas:
    case Kind::grid:
    case Kind::stack_panel:
    case Kind::scroll_viewer: return e.get_brush(Prop::background) != nullptr;
    case Kind::border: {
      if (e.get_brush(Prop::background)) return true;
      if (!e.get_brush(Prop::border_brush)) return false;
      Thickness b = e.get_thickness(Prop::border_thickness);
      Size s = e.actual_size();
      // Without a background only the frame is hit: with a left border of 2, x = 1 hits, while x =
      // 2 falls through to what lies behind.
      return p.x < b.left || p.y < b.top || p.x >= s.width - b.right || p.y >= s.height - b.bottom;
    }
    case Kind::rectangle: return e.get_brush(Prop::fill) != nullptr;
    case Kind::viewbox:
    case Kind::popup: return false;
    default: return true;  // text, images and controls over their whole box
  }
}

bool hit_testable(const Element& e) { return !is_collapsed(e) && e.get_bool(Prop::is_hit_test_visible); }

enum class Search {
  first,  // the topmost hit only
  hits,   // every hit
  all,    // every element whose box holds the point, hit-testable or not
};

bool takes_part(const Element& e, Search mode) { return mode == Search::all ? !is_collapsed(e) : hit_testable(e); }

thread_local int collect_depth = 0;

// Collects the elements at `p` (parent coordinates), topmost first; with
// `Search::first` stops at the first.
bool collect(Element& e, Point p, Search mode, std::vector<Element*>& out) {
  const bool first_only = mode == Search::first;
  // What lies past the nesting limit is not laid out, so it holds no point.
  const NestingLevel level(collect_depth);
  if (!level.entered() || !takes_part(e, mode) || e.kind() == Kind::popup) return false;
  Point local = local_transform(e).inverse().apply(p);
  // Only a clipping element rules out its children here; otherwise a child that reaches outside
  // its parent's box is still found.
  if (clips_children(e) && !in_box(e, local)) return false;
  Point inner = e.layout().child_transform.inverse().apply(local);
  std::size_t before = out.size();
  // The callback returns true only in `first` mode, so the other modes visit the remaining
  // siblings too. Children are added before their parent, which keeps the list topmost first.
  if (any_child_topmost_first(e, [&](Element& child) { return collect(child, inner, mode, out) && first_only; }))
    return true;
  bool descendant_hit = out.size() > before;
  bool here = mode == Search::all ? in_box(e, local) : paints_at(e, local);
  // Outside `first` mode an ancestor of a hit is listed even where it paints nothing itself.
  if (here || (descendant_hit && !first_only)) {
    out.push_back(&e);
    return true;
  }
  return descendant_hit;
}

std::vector<Element*> search(Window& window, Point point, Search mode) {
  const bool first_only = mode == Search::first;
  std::vector<Element*> out;
  auto popups = window.has_popups() ? window.open_popups() : std::vector<Element*>{};
  for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
    Element* popup = *it;
    if (!popup->child() || !takes_part(*popup, mode)) continue;
    Point local = popup->transform_to_window().inverse().apply(point);
    if (collect(*popup->child(), local, mode, out) && first_only) return out;
  }
  // Popup hits lie before this index, and the modal filter below leaves them alone. In `first`
  // mode the content adds at most one element, so if that is outside the layer the result is
  // empty.
  const std::size_t in_popups = out.size();
  if (Element* content = window.content()) collect(*content, point, mode, out);
  // Nothing outside a modal layer takes the pointer while it shows.
  if (Element* layer = mode == Search::all ? nullptr : window.modal_layer())
    out.erase(std::remove_if(out.begin() + std::ptrdiff_t(in_popups), out.end(),
                             [&](const Element* e) { return !within(e, layer); }),
              out.end());
  return out;
}

}  // namespace

Element* hit_test(Window& window, Point point) {
  auto found = search(window, point, Search::first);
  return found.empty() ? nullptr : found.front();
}

std::vector<Element*> elements_at(Window& window, Point point) { return search(window, point, Search::hits); }
std::vector<Element*> elements_under(Window& window, Point point) { return search(window, point, Search::all); }

}  // namespace orv_ui
