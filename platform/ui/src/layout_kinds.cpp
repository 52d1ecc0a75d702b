#include "layout_kinds.hpp"

namespace orv_ui {

Size measure_kind(Element& e, Size available) {
  switch (e.kind()) {
    case Kind::canvas: return measure_canvas(e);
    case Kind::stack_panel:
    case Kind::list_view: return measure_stack_panel(e, available);
    case Kind::grid: return measure_grid(e, available);
    case Kind::border:
    case Kind::content_control:
    case Kind::list_view_item:
    case Kind::button:
    case Kind::toggle_button: return measure_decorated(e, available);
    case Kind::viewbox: return measure_viewbox(e, available);
    case Kind::popup: return measure_popup(e);
    case Kind::scroll_viewer: return measure_scroll_viewer(e, available);
    default: return measure_leaf(e, available);
  }
}

void arrange_kind(Element& e, Size size) {
  switch (e.kind()) {
    case Kind::canvas: return arrange_canvas(e);
    case Kind::stack_panel:
    case Kind::list_view: return arrange_stack_panel(e, size);
    case Kind::grid: return arrange_grid(e, size);
    case Kind::border:
    case Kind::content_control:
    case Kind::list_view_item:
    case Kind::button:
    case Kind::toggle_button: return arrange_decorated(e, size);
    case Kind::viewbox: return arrange_viewbox(e, size);
    case Kind::popup: return arrange_popup(e);
    case Kind::scroll_viewer: return arrange_scroll_viewer(e, size);
    default: return;
  }
}

}  // namespace orv_ui
