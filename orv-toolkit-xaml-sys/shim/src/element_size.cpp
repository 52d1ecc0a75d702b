#include "element_size.hpp"

#include "disclosures.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {

void width_height(ElementHandle* element, double* out_width, double* out_height) {
  orv_ui::Element* e = element_of(element);
  orv_ui::Size size = e ? e->actual_size() : orv_ui::Size{};
  if (out_width) *out_width = size.width;
  if (out_height) *out_height = size.height;
}

void resize(ElementHandle* element, double width, double height) {
  orv_ui::Element* e = element_of(element);
  if (!e) return;
  e->set(orv_ui::Prop::width, width);
  e->set(orv_ui::Prop::height, height);
  // A popover's content that grew may no longer fit where it was put.
  follow_popover_size(*e);
}

}  // namespace orv_toolkit_xaml_sys::shim
