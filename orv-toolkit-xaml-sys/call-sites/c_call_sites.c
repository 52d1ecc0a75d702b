/* The interface used from C: the header must compile as C11 and link. */
#include "orv_xaml.h"

static void on_click(uint64_t ctx) { (void)ctx; }

double orv_call_sites_from_c(void) {
  ElementHandle* label = orv_xaml_label_new("from C", 0);
  OrvXamlChrome chrome = {0, 0, 0, 1, 1, 0, 0.0, 0.0};
  double width = -1.0, height = -1.0;
  orv_xaml_label_set_font(label, 14.0, 400, 0, 0);
  orv_xaml_measure(label, 100.0, -1.0, &width, &height);
  ElementHandle* button = orv_xaml_button_new("OK", 7u, on_click);
  orv_xaml_add_child(label, button);
  (void)chrome;
  orv_xaml_destroy_element(button);
  orv_xaml_destroy_element(label);
  return width + height;
}
