#pragma once
// Damaged regions: a change of looks repaints only where the changed
// element and its descendants draw, and painting skips what lies outside.

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orv/ui/element.hpp"

typedef struct _cairo cairo_t;

namespace orv_ui {

// Whether a change of `prop` can move where an element draws (so the region
// it drew before is not known): such changes repaint the whole window.
bool moves_pixels(Prop prop);
// How far, in device pixels, an edge may run past a pixel's edge and still
// keep that pixel out of a clip: rounding error, as of an edge worked out
// from whole device pixels at a fractional scale.
inline constexpr double kPixelEdgeSlack = 1e-6;
// Clips to `area` (layout pixels) widened to whole device pixels.
void clip_to_device_pixels(cairo_t* cr, Rect area, double scale);
// Where elements and their descendants draw, in window coordinates, for
// one paint: each subtree is walked once however many of its elements ask,
// as nested translucent panels do, each for its own group.
class DrawnBounds {
 public:
  Rect of(const Element& e);

 private:
  std::unordered_map<const Element*, Rect> known_;
};
// Clips to `area` (window coordinates) widened to whole device pixels,
// whatever the context's user space.
void clip_to_window_area(cairo_t* cr, Rect area, double scale);
// Whether `e`'s own drawing (its box, shadow and overhanging strokes, in the
// context's current user space) can reach the clip.
bool reaches_clip(cairo_t* cr, const Element& e);
// A repaint of a damaged region (window coordinates), and where the turned
// or skewed subtrees, paths, pictures, text and rounded boxes that cross
// its edge draw: cairo cuts a slanted or curved edge or a glyph at the clip
// with rounding of its own, and samples a stretched picture from where the
// clip starts, so their pixels would differ from a full repaint's until the
// region takes them in whole.
struct RegionPass {
  Rect region;
  Rect cut;  // empty while none crossed
  // Where the boxes that clip what is being painted leave room, in window
  // coordinates; none while nothing clips it.
  std::optional<Rect> shown;
  // Notes where a subtree draws (`bounds`), turned or skewed, or drawing
  // slanted edges, glyphs or a picture, if it crosses the edge;
  // `where_shown` counts only what the clipping boxes leave of it, as a cut
  // where a box already cuts it shows nothing new.
  void take_in_if_cut(Rect bounds, bool where_shown);
  // Notes where the text block `text`, drawing within `bounds`, draws its
  // glyphs if the region cuts them, as far as the clipping boxes leave
  // them: text the region's edge passes by unseen stays as it is.
  void take_in_text_if_cut(const Element& text, Rect bounds, double scale);
  // Notes where `rounded`, a box whose corners are rounded by up to
  // `radius`, draws itself if the region reaches one of its corners without
  // holding it whole, as far as the clipping boxes leave it: its
  // descendants are not drawn rounded by it, and its straight sides are cut
  // exactly.
  void take_in_box_if_cut(const Element& rounded, double radius);
  // Notes the keyboard focus ring around `focused` if it crosses the edge:
  // cairo rounds its corners' antialiasing at the clip as its own.
  void take_in_focus_ring_if_cut(const Element& focused);
  // Notes the open lists and calendars of `window` that cross the edge: they
  // draw their text over the tree, outside the clips of their owners'
  // ancestors, which may keep the owners themselves from being visited.
  void take_in_flyouts_if_cut(Window& window);
  // Notes `clipping`'s box, to which it clips its drawing and its
  // children's, if the edge crosses it and the box is rounded or has an
  // edge between device pixels at `scale`: cairo antialiases what such a
  // clip keeps otherwise once the region's edge narrows it.
  void take_in_clip_if_cut(const Element& clipping, double scale);
  // Narrows what shows to `clipping`'s box, for painting its children.
  void clip_to(const Element& clipping);
  bool crossed() const { return cut.width > 0 && cut.height > 0; }
};
// Where `e` and its descendants draw, in its own coordinates, overhang
// included, known from the last time unless something changed there since;
// none where that depends on more than the subtree (an open list's place in
// the window, a path's mitres, values from resources).
std::optional<Rect> subtree_drawn_bounds(const Element& e);
// Forgets where `e` and its ancestors draw, after a change to `e`.
void forget_drawn_bounds(const Element& e);
// Whether `e` or a descendant can draw within the clip, in the context's
// current user space, which `e`'s own transform places it in.
bool subtree_reaches_clip(cairo_t* cr, const Element& e);
// The open lists and calendars of `window` with where they draw, in window
// coordinates. Each is kept within the window wherever its owner lies, so
// it moves otherwise than its owner: a layout pass compares them whole.
using FlyoutPlaces = std::vector<std::pair<Ref<Element>, Rect>>;
FlyoutPlaces open_flyout_places(Window& window);
// Repaints where those of `before` that moved, opened or closed since drew
// and draw.
void invalidate_moved_flyouts(Window& window, const FlyoutPlaces& before);

// Repaints what a new view of `viewer` (a scroll viewer) moves: its box, to
// which it clips its content, or the whole window when some of that content
// draws over the window instead (an open popup, list or calendar flyout).
void invalidate_view(const Element& viewer);
// Repaints where `e` itself draws, not its descendants: for a look of its
// own that follows the pointer (over it, pressing it).
void invalidate_own_looks(const Element& e);
// Repaints where `e` drew with a stroke of `thickness`, which it has no
// longer: a thinner stroke leaves its old reach unpainted.
void invalidate_stroke(const Element& e, double thickness);
// Repaints where the focus ring around `e` shows, or did, with what `e`
// draws itself: a focused box's underline, the ringed day of its open
// calendar.
void invalidate_focus_ring(const Element& e);

}  // namespace orv_ui
