#pragma once
// Where an input box shows its text, caret and selection: the box inside its
// padding, with the text scrolled so the caret stays in view. A password's
// dots stand one per code point, kDotPitch apart from the leading padding.

#include <string>
#include <vector>

#include "orv/ui/element.hpp"

namespace orv_ui {

inline constexpr double kDotPitch = 10, kDotRadius = 3;

// The selection as the user made it, in UTF-16 units within `text` (the
// box's, read once by the caller): Shift moves the active end and keeps the
// anchor. An end inside a surrogate pair counts from the pair's end, where
// the text is edited.
struct SelectionEnds {
  std::size_t anchor, active;
};
SelectionEnds selection_ends(const Element& box, const std::string& text);

// The part of `box` (its coordinates) the text shows in: inside the padding.
Rect text_viewport(const Element& box);
// Where the text draws: inside the border, and inside the padding on the
// sides where it reaches past it (scrolled, or too long), so none shows in
// the padding; glyphs that fit keep the ink that overhangs their advance.
Rect text_clip(const Element& box);
// How far the text is scrolled to the left and up within the viewport.
Point text_scroll(const Element& box);
// The top-left corner of the text's layout in `box`'s coordinates, as
// drawn: the padding, the alignment and the scroll applied.
Point text_origin(const Element& box);
// The caret at the selection's active end, one pixel wide and a line high,
// in `box`'s coordinates.
Rect caret_box(const Element& box);
// Boxes behind the selected text (or dots), in `box`'s coordinates; none
// for an empty selection.
std::vector<Rect> selection_boxes(const Element& box);
// Scrolls the text so the caret lies inside the viewport, and no further
// than the text reaches; answers whether the scroll changed.
bool keep_caret_in_view(Element& box);

}  // namespace orv_ui
