#include <array>

#include "orv/base/log.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/toolkit_winui/control_callbacks.hpp"
#include "orv/toolkit_winui/element_tables.hpp"
#include "orv/toolkit_winui/gesture_callbacks.hpp"
#include "orv/toolkit_winui/input_controls.hpp"
#include "orv/toolkit_winui/native_children.hpp"
#include "orv/toolkit_winui/navigation_hosting.hpp"
#include "orv/toolkit_winui/registry_operations.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

// A field that turns secure (or stops being secure) is rebuilt by the shim
// as another control; what the backend had attached to the old element
// moves to the new one.

namespace orv_toolkit_winui {
namespace {

struct InputType {
  std::int32_t scope;
  std::int32_t options;
};
// By keyboard kind 0 to 11; any other kind types as kind 0.
constexpr std::array<InputType, 12> kInputTypes{{
    {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {5, 0}, {0, 1}, {0, 1}, {0, 1}, {5, 1}, {0, 0},
}};

InputType input_type(std::uint8_t keyboard_kind) {
  return keyboard_kind < kInputTypes.size() ? kInputTypes[keyboard_kind] : kInputTypes[0];
}

// The registrations of the old control, carried to the one replacing it.
void move_registrations(ElementHandle* from, ElementHandle* to, ContextWord context) {
  WinuiState& state = winui_state();
  {
    auto fields = state.field_nodes.borrow_mut("text fields already borrowed");
    fields->erase(from);
    fields->insert_or_assign(to, context);
  }
  for (const std::uint64_t code : gesture_kinds_of(from))
    enable_gesture_native(to, context, static_cast<std::int32_t>(code));
  if (state.marked_drag_regions.borrow("drag regions already borrowed")->contains(from))
    set_drag_region_native(to, true);
  hand_over_drag_and_drop(from, to);
  replace_native_child(from, to);
  replace_hosted_child(from, to);
}

// The enabling asked of the old control is the new one's, first, so that
// holding or releasing the field works on the control now showing.
void move_enabling(ElementHandle* from, ElementHandle* to) {
  auto enabling = winui_state().field_enabling.borrow_mut("field enabling already borrowed");
  if (const auto it = enabling->find(from); it != enabling->end()) {
    enabling->insert_or_assign(to, it->second);
    enabling->erase(it);
  }
}

}  // namespace

orv_core::Rebuild WinuiBackend::set_secure(orv_core::NativeHandle view, const orv_core::TextEntryOptions& options) {
  const auto* request = options.get_if<orv_core::tree::TextOptions>();
  if (request == nullptr) return {};
  ElementHandle* old_field = element_of(view);
  std::optional<ContextWord> context;
  {
    const auto fields = winui_state().field_nodes.borrow("text fields already borrowed");
    if (const auto it = fields->find(old_field); it != fields->end()) context = it->second;
  }
  if (!context) return {};

  ElementHandle* rebuilt =
      orv_xaml_field_set_secure(old_field, request->secure ? 1 : 0, *context, on_field_text_changed, on_focus);
  ElementHandle* field = rebuilt != nullptr ? rebuilt : old_field;
  if (rebuilt != nullptr) move_enabling(old_field, rebuilt);
  const bool exposed = request->secure && orv_xaml_field_is_secure(field) == 0;
  if (exposed) {
    ORV_LOG(orv::log::error, "orv_toolkit_winui",
            "orv-toolkit-winui: a secure text field could not be rebuilt as a PasswordBox; its characters are "
            "showing");
    // Fail closed: nothing secret stays on screen. The emptied text is the
    // backend's own write, so its echo does not clear the binding.
    note_field_write(*context, std::string());
    orv_xaml_text_field_set_text(field, "");
    // Held so, against a later enabled flag, until it is secure or plain.
    hold_field_disabled(field, true);
  }
  const InputType type = input_type(request->keyboard_kind);
  orv_xaml_field_set_type(field, request->read_only ? 1 : 0, type.scope, type.options);
  if (rebuilt != nullptr) {
    move_registrations(old_field, rebuilt, *context);
    orv_xaml_on_control_loaded(rebuilt, *context, on_control_loaded);
    forget_view(old_field);
  }
  // Released once the field is the context's: the text kept from it is then
  // written as the backend's own.
  if (!exposed) hold_field_disabled(field, false);
  if (rebuilt == nullptr) return {};
  return {true, handle_of(rebuilt)};
}

}  // namespace orv_toolkit_winui
