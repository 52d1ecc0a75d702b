#include "pointer.hpp"

#include "callbacks.hpp"
#include "elements.hpp"
#include "orv/ui/window.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::Element;
using orv_ui::EventArgs;

// There is no touch screen in slate mode here, so the first kind is mouse.
int32_t remembered_kind = -1;

void note_pointer_kind(const orv_ui::PointerData& p, bool pressed) {
  int32_t kind;
  switch (p.device) {
    case orv_ui::PointerDevice::pen: kind = 2; break;
    case orv_ui::PointerDevice::mouse: kind = 1; break;
    default:
      if (!pressed) return;  // touch moves say nothing
      kind = 0;
  }
  if (kind == primary_pointer()) return;
  remembered_kind = kind;
  if (auto report = callbacks().pointer_mode) report(kind);
}

void show_cursor_under(Element& root, Element* source) {
  int32_t kind = 0;
  for (Element* at = source; at && !kind; at = at->parent()) kind = cursor_kind_of(at);
  if (orv_ui::Window* window = root.window()) window->set_cursor(system_cursor(kind));
}

}  // namespace

void watch_pointer(Element& root) {
  root.add_handler(
      orv_ui::Event::pointer_pressed,
      [](Element&, EventArgs& args) { note_pointer_kind(args.pointer(), true); }, true);
  root.add_handler(
      orv_ui::Event::pointer_moved,
      [](Element& self, EventArgs& args) {
        note_pointer_kind(args.pointer(), false);
        show_cursor_under(self, args.original_source);
      },
      true);
}

int32_t primary_pointer() {
  if (remembered_kind < 0) remembered_kind = 1;
  return remembered_kind;
}

void reset_pointer_kind() { remembered_kind = -1; }

}  // namespace orv_toolkit_xaml_sys::shim
