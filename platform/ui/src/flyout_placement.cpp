#include "orv/ui/flyout_placement.hpp"

#include "overlays.hpp"

namespace orv_ui {

void fit_flyout_in_window(Element& flyout, double top, bool right_to_left) {
  Window* window = flyout.window();
  Element* host = flyout.parent();
  if (!window || !host) return;
  window->update_layout();
  // What arrived with the flyout, its content too, may close the window as
  // it loads, or move the flyout: it is fitted where it is now, if anywhere.
  host = flyout.parent();
  if (!flyout.window() || !host) return;
  const Size size = flyout.child() ? flyout.child()->actual_size() : Size{};
  const Rect placed = fitted_flyout(
      {flyout.get_double(Prop::horizontal_offset), flyout.get_double(Prop::vertical_offset), size.width, size.height},
      window_box_in(*host, *window), top, right_to_left);
  flyout.set(Prop::horizontal_offset, placed.x);
  flyout.set(Prop::vertical_offset, placed.y);
  window->update_layout();
}

}  // namespace orv_ui
