#pragma once
// Per-kind layout: `measure_kind` answers the content size within `available`
// (margins, explicit sizes and limits are the caller's); `arrange_kind` places
// the children inside the element's own box of `size`.

#include <limits>

#include "orv/ui/element.hpp"

namespace orv_ui {

// The offer of unbounded room: a child measured in it answers its natural size.
inline constexpr double kInf = std::numeric_limits<double>::infinity();

Size measure_kind(Element& e, Size available);
void arrange_kind(Element& e, Size size);

Size measure_canvas(Element& e);
void arrange_canvas(Element& e);
Size measure_stack_panel(Element& e, Size available);
void arrange_stack_panel(Element& e, Size size);
Size measure_grid(Element& e, Size available);
void arrange_grid(Element& e, Size size);

Size measure_decorated(Element& e, Size available);  // Border, ContentControl, Button
void arrange_decorated(Element& e, Size size);
Size measure_viewbox(Element& e, Size available);
void arrange_viewbox(Element& e, Size size);
Size measure_popup(Element& e);
void arrange_popup(Element& e);
Size measure_scroll_viewer(Element& e, Size available);
void arrange_scroll_viewer(Element& e, Size size);

Size measure_leaf(Element& e, Size available);  // text, images, shapes, range controls

// An element that draws its own text as a text block does, in a box at its
// origin within its padding: a text block in its box, an expander in its
// header. A control that clips its text inside its box (a text box, a
// picker) needs neither.
// Notes, while measuring, whether the glyphs of `layout`, its text, keep
// within their lines at any width.
void note_text_lines(Element& e, const TextLayout& layout);
// Notes where its glyphs draw their ink, its text drawn in a box of `size`,
// as `LayoutState::ink`.
void note_text_ink(Element& e, Size size);

// The width a text block of `size` lays its text out in, within its padding.
double text_block_width(Size size, const Thickness& padding);
// Whether `layout`, drawn as a text block of `size` draws it, runs past the
// block's box on any side, which then cuts it there.
bool text_runs_past(const TextLayout& layout, Size size, const Thickness& padding);
// Where the glyphs of `e`'s text, drawn as a text block of `size` draws
// them, draw their ink, in its own coordinates, as the box cuts text that
// runs past it; empty for none.
Rect text_block_ink(const Element& e, Size size);

// Arranges `e` in `slot` mirrored, as a right-to-left panel places a child in
// its cell: the child's margins and horizontal alignment change sides.
void arrange_mirrored(Element& e, Rect slot);

// Arranges `child` in `slot` of `parent`, mirrored when the parent flows
// right to left: a right-to-left parent mirrors its coordinate space, so a
// child's margins and horizontal alignment change sides in borders, stacks,
// grids and every other container alike. `slot` is already where it lies.
void arrange_child(const Element& parent, Element& child, Rect slot);

// The room a closed combo box keeps for its chevron at its trailing edge.
inline constexpr double kComboChevron = 32;

// Where a closed combo box of `size` shows its selected item: inside its
// border and padding, clear of the chevron.
Rect combo_content_box(const Element& e, Size size);

// The scale factors that fit `natural` into `available` under `stretch`.
Size stretch_scale(Stretch stretch, Size natural, Size available);

}  // namespace orv_ui
