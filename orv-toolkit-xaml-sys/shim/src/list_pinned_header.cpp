/*
 * Keeps one extra header element at the top of a list's viewport while the current section's own
 * header is scrolled out above. update_pinned_header finds the section from the visible cells and
 * asks for a relayout when it changes; the backend then fetches the host through
 * list_pinned_header and reports the size through list_pinned_header_place, which updates again.
 * The header is shown only once the placed row is the current section's header.
 */
#include "list_pinned_header.hpp"

#include <algorithm>

#include "elements.hpp"
#include "list_records.hpp"
#include "theme.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::Element;
using orv_ui::Prop;

constexpr double kTolerance = 0.5;
constexpr int64_t kAbove = 1000;

// The page's own background, so rows do not show through.
void paint_background(Element& border) {
  // Without an override the theme key resolves the brush; with one, a fixed colour is picked from
  // the theme in force at this call.
  if (!theme_override_in_force()) {
    border.set(Prop::background, orv_ui::ThemeKey{"ApplicationPageBackgroundThemeBrush"});
    return;
  }
  border.set(Prop::background, orv_ui::solid(orv_ui::Color::argb(is_dark_theme() ? 0xFF202020 : 0xFFF3F3F3)));
}

// The top of a bound row's cell in the viewport, or nothing.
std::optional<double> realised_top(const WinuiList& list, int32_t row) {
  const orv_ui::ItemsRepeater& r = *list.repeater;
  Element* e = r.try_get_element(std::size_t(row));
  // The negated comparison also rejects a height that is NaN, not only zero.
  if (!e || !(e->get_double(Prop::height) > 0)) return std::nullopt;
  return r.top_of(std::size_t(row)) - r.offset();
}

// Hides the border but keeps pinned_row and the placed size, so the same header can come back
// without a new relayout.
void collapse(Element& border) {
  border.set(Prop::visibility, orv_ui::enum_value(orv_ui::Visibility::collapsed));
}

}  // namespace

void make_pinned_header(WinuiList& list) {
  // Later calls find the border and return, so a list gets one pinned header. The theme callback
  // below is registered once for the whole process and walks all lists.
  if (list.pinned_border) return;
  // A fixed colour does not follow a theme switch by itself.
  static const bool following = [] {
    follow_theme([] {
      for (const auto& [handle, shown] : winui_lists)
        if (shown->pinned_border) paint_background(*shown->pinned_border);
    });
    return true;
  }();
  (void)following;
  list.pinned_border = create_element(orv_ui::Kind::border);
  list.pinned_host = create_element(orv_ui::Kind::canvas);
  list.pinned_host->set(Prop::background, orv_ui::solid(orv_ui::Color::argb(0)));
  if (auto set = list.pinned_border->set_child(list.pinned_host); !set) return;
  // The backend reaches the canvas through this handle, which the list owns.
  list.pinned_host_handle.reset(new ElementHandle{list.pinned_host, 0});
  list.pinned_border->set(Prop::z_index, kAbove);
  collapse(*list.pinned_border);
  paint_background(*list.pinned_border);
  (void)list.repeater->panel().append_child(list.pinned_border);
}

double pinned_inset(const WinuiList& list, int32_t row) {
  if (!list.pinned_border || list.header_rows.contains(row)) return 0;
  // Until the backend has placed a header, the list's header height stands in for the real one.
  return list.placed_height > 0 ? list.placed_height : list.header_height;
}

void update_pinned_header(WinuiList& list) {
  if (!list.pinned_border) return;
  Element& border = *list.pinned_border;
  const orv_ui::ItemsRepeater& r = *list.repeater;
  const double viewport = r.viewport_height();
  // The lowest bound row that shows in the viewport by more than the tolerance. The cells are in
  // no assumed order, hence the minimum.
  std::optional<int32_t> first;
  for (const auto& cell : list.cells) {
    if (cell->row < 0) continue;
    std::optional<double> y = realised_top(list, cell->row);
    double h = cell->root().get_double(Prop::height);
    if (y && *y + h > kTolerance && *y < viewport && (!first || cell->row < *first)) first = cell->row;
  }
  if (!first) return collapse(border);
  // The last header at or before that row: with headers 0, 10 and 20 and first row 12, upper_bound
  // finds 20 and the step back gives 10.
  auto at_or_before = list.header_rows.upper_bound(*first);
  if (at_or_before == list.header_rows.begin()) return collapse(border);
  const int32_t header = *std::prev(at_or_before);
  // The section's own header is still in view, so no copy is needed. A header without a realised
  // cell counts as scrolled away.
  if (std::optional<double> y = realised_top(list, header); y && *y >= -kTolerance) return collapse(border);
  if (header != list.pinned_row) {
    // Set before the callback, so an update made from within it sees no change and does not ask
    // again.
    list.pinned_row = header;
    list.relayout();
  }
  double shift = 0;
  // The next header pushes this one up: at 30 below the viewport top with a placed height of 44
  // the shift is -14; at 60 it is 0.
  if (auto next = list.header_rows.upper_bound(header); next != list.header_rows.end())
    if (std::optional<double> y = realised_top(list, *next)) shift = std::min(*y - list.placed_height, 0.0);
  // Stays hidden while the host still holds another section's content, has no height, or is pushed
  // out entirely.
  if (list.placed_row != header || list.placed_height <= 0 || shift <= -list.placed_height) return collapse(border);
  list.pinned_shift = shift;
  // Rows draw inside the viewport only, which cuts the part pushed above it.
  border.set(Prop::height, list.placed_height);
  border.set(Prop::width, r.scroll_viewer().scroll().viewport.width);
  border.set(Prop::canvas_left, 0.0);
  // The border lies in the scrolled panel, so the offset is added to hold it still: offset 500 and
  // shift -14 give 486.
  border.set(Prop::canvas_top, r.offset() + shift);
  border.set(Prop::visibility, orv_ui::enum_value(orv_ui::Visibility::visible));
}

// Returns -1 and leaves the outputs alone when there is no pinned header. Otherwise the row is the
// section last chosen, even if the header is hidden now.
int32_t list_pinned_header(ElementHandle* handle, ElementHandle** out_host, double* out_width) {
  WinuiList* list = list_of(handle);
  if (!list || !list->pinned_border) return -1;
  update_pinned_header(*list);
  if (out_host) *out_host = list->pinned_host_handle.get();
  const orv_ui::ScrollState& s = list->repeater->scroll_viewer().scroll();
  if (out_width) *out_width = s.viewport.width > 0 ? s.viewport.width : list->repeater->scroll_viewer().actual_size().width;
  return list->pinned_row;
}

void list_pinned_header_place(ElementHandle* handle, int32_t row, double width, double height) {
  WinuiList* list = list_of(handle);
  if (!list || !list->pinned_border) return;
  list->pinned_host->set(Prop::width, width);
  list->pinned_host->set(Prop::height, height);
  list->placed_row = row;
  list->placed_height = height;
  update_pinned_header(*list);
}

}  // namespace orv_toolkit_xaml_sys::shim
