/*
 * Gives tests access to the shim's internals by forwarding to its handle, window and loop lookups,
 * and clears the state it keeps between tests.
 */
#include "orv/xaml_sys/shim_testing.hpp"

#include "animations.hpp"
#include "drag_drop.hpp"
#include "gestures.hpp"
#include "host.hpp"
#include "image_registry.hpp"
#include "list_view.hpp"
#include "records.hpp"
#include "scroll_views.hpp"
#include "semantics.hpp"
#include "side_table.hpp"
#include "tree_view.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {

orv_ui::Element* element_of(ElementHandle* handle) { return shim::element_of(handle); }
ElementHandle* handle_of(orv_ui::Ref<orv_ui::Element> element) {
  return new_handle(std::move(element));
}
orv_ui::Window* window_of(void* window) { return native_window(window); }
// Dereferences the host's loop unchecked, so the host must already have one.
orv_ui::Loop& loop() { return *host().loop; }
int side_tables_holding(const orv_ui::Element* element) {
  return shim::side_tables_holding(element);
}
// Covers lists, trees, host, images, announcements, scroll views, transfers, animations and
// gestures; state kept elsewhere survives.
void reset() {
  forget_lists();
  forget_trees();
  reset_host();
  clear_image_registry();
  announcements().clear();
  reset_scroll_registry();
  reset_transfer();
  reset_animations();
  reset_gestures();
}

}  // namespace orv_toolkit_xaml_sys::shim::testing
