/*
 * Creates toggle switches and check boxes that report through an integer callback, and sets their
 * state from the program. The starting state is written before the handlers are added, so creation
 * itself reports nothing.
 */
#include "toggles.hpp"

#include <utility>

#include "control_names.hpp"
#include "elements.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* toggle_new(int32_t on, uint64_t ctx, OrvXamlIntCallback on_toggle) {
  orv_ui::Ref<Element> toggle = create_element(Kind::toggle_switch);
  toggle->set(Prop::is_checked, on != 0);
  toggle->set(Prop::min_width, 0.0);
  // A switch has one event for both directions, so the new state is read from the element; a check
  // box has one event per state.
  toggle->add_handler(Event::toggled, [ctx, on_toggle](Element& self, EventArgs&) {
    if (on_toggle) on_toggle(ctx, self.get_bool(Prop::is_checked) ? 1 : 0);
  });
  return new_handle(std::move(toggle));
}

ElementHandle* checkbox_new(int32_t checked, uint64_t ctx, OrvXamlIntCallback on_toggle) {
  orv_ui::Ref<Element> box = create_element(Kind::check_box);
  box->set(Prop::is_checked, checked != 0);
  box->set(Prop::min_width, 0.0);
  // The unset state is not reported.
  box->add_handler(Event::checked, [ctx, on_toggle](Element&, EventArgs&) {
    if (on_toggle) on_toggle(ctx, 1);
  });
  box->add_handler(Event::unchecked, [ctx, on_toggle](Element&, EventArgs&) {
    if (on_toggle) on_toggle(ctx, 0);
  });
  return new_handle(std::move(box));
}

void toggle_set_on(ElementHandle* handle, int32_t on) {
  Element* e = element_of(handle);
  // Elements of other kinds are left alone.
  if (!e || (e->kind() != Kind::toggle_switch && e->kind() != Kind::check_box)) return;
  // Read as a raw value because an unset check box holds no bool; the null pointer then forces the
  // write.
  orv_ui::Value state = e->get(Prop::is_checked);
  auto* current = std::get_if<bool>(&state);
  if (!current || *current != (on != 0)) e->set(Prop::is_checked, on != 0);
}

}  // namespace orv_toolkit_xaml_sys::shim
