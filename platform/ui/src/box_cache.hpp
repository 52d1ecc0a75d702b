#pragma once
// Boxes (a background and a border ring, both with rounded corners) and a
// small cache of them as pixels. Scan converting curved edges costs far more
// than copying pixels, and interfaces repeat the same few boxes many times:
// a box with solid colours, at a whole device pixel under a plain
// translation and scale, is drawn once into a surface and copied from there.
// Copying gives the pixels drawing gives, up to 8-bit rounding at
// antialiased edges (a background then a ring over it is the same
// composite whichever way it is grouped). Such a box is copied from the
// first frame it shows in on, whatever clips it: drawn, a box a clip's edge
// cuts gets other antialiasing along the rows the edge crosses (cairo works
// out their coverage another way), and a box drawn in one frame and copied
// in the next would change by that rounding. Copied, its pixels are the
// same in every frame, so a clip of whole pixels cuts them exactly.

#include <cairo.h>

#include <cstddef>

#include "orv/ui/brush.hpp"
#include "orv/ui/geometry.hpp"

namespace orv_ui {

struct BoxLooks {
  CornerRadius radii;
  Thickness border_widths;
  const Brush* background = nullptr;  // none drawn when null
  const Brush* border = nullptr;      // none drawn when null or every width is zero
};

// Draws the box: its background, then the ring between the outer edge and
// the inner edge, whose radii shrink by the adjacent border widths.
void draw_box(cairo_t* cr, Rect box, const BoxLooks& looks);
// Draws the box from the cache where a copy gives its pixels, and otherwise
// draws it; whether it was copied.
bool paint_box_cached(cairo_t* cr, Rect box, const BoxLooks& looks);

// The cache belongs to the painting thread. Boxes differing in anything
// drawn are distinct entries, so none goes stale; a frame of another theme
// or scale still drops them all, as the old ones will rarely come back.
namespace box_cache {

struct Stats {
  std::size_t entries = 0;  // boxes seen, drawn or not
  std::size_t bytes = 0;    // pixels held
  std::size_t copies = 0;   // boxes copied from the cache since the last clear
};

// At most this many boxes are remembered, and this many bytes of pixels held.
inline constexpr std::size_t kMaxEntries = 256;
inline constexpr std::size_t kMaxBytes = std::size_t(4) << 20;

// Drops every box when the frame about to be painted differs in theme or
// scale from the last.
void begin_frame(int theme, double scale);
void clear();
Stats stats();
// Off, every box is drawn: for comparing the two.
void set_enabled(bool enabled);

}  // namespace box_cache
}  // namespace orv_ui
