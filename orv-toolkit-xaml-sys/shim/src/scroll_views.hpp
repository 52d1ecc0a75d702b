#pragma once
// Scroll views: a scroll viewer over a canvas on which the backend places
// children by position. Reports offsets, the interaction phase (idle, moved
// by the user, settling) and the zoom through one callback, snaps to pages
// when asked, and reveals rectangles or zooms about the viewport's centre.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* scroll_new(ElementHandle** out_content, int32_t horizontal);
void scroll_configure(ElementHandle* view, uint64_t ctx, int32_t hide_bars, int32_t paging, double page_size,
                      double min_zoom, double max_zoom, int32_t report_offsets, int32_t report_phases,
                      OrvXamlScrollCallback on_scroll);
void scroll_set_content_size(ElementHandle* content, int32_t width, int32_t height);
void scroll_to(ElementHandle* view, double x, double y, double width, double height, int32_t animated);
void scroll_to_zoom(ElementHandle* view, double zoom, int32_t animated);
// Scrolls to `fraction` (limited to 0..1, NaN ignored) of the scrollable
// length on the view's axis: horizontal for a view that scrolls only
// horizontally, else vertical.
void scroll_to_fraction(ElementHandle* view, double fraction, int32_t animated);

// Test support: forgets every configured view.
void reset_scroll_registry();

}  // namespace orv_toolkit_xaml_sys::shim
