#include "element_geometry.hpp"

#include "animations.hpp"
#include "containers.hpp"
#include "image_views.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {

void set_geometry(ElementHandle* element, int32_t x, int32_t y, int32_t width, int32_t height) {
  orv_ui::Element* e = element_of(element);
  if (!e) return;
  using orv_ui::Prop;
  // A failure part-way keeps what was done, as the platform's writes do.
  try {
    // A running animation of these would write over the new values.
    for (const char* name : {"(Canvas.Left)", "(Canvas.Top)", "Width", "Height"}) stop_animation(*e, name);
    for (Prop p : {Prop::canvas_left, Prop::canvas_top, Prop::width, Prop::height}) e->clear_animated(p);
    e->set(Prop::canvas_left, double(x));
    e->set(Prop::canvas_top, double(y));
    e->set(Prop::width, double(width));
    e->set(Prop::height, double(height));
    refit_image_view(*e, width, height);
    resize_container_decorations(*e, width, height);
  } catch (...) {
  }
}

}  // namespace orv_toolkit_xaml_sys::shim
