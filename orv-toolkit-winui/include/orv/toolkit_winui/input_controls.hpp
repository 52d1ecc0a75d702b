#pragma once
// The input controls: toggles, sliders, text fields and pickers, created
// from their properties and changed by their update records. Their changes
// come back through the control callbacks as events for the node.

#include "orv/core/tree/builtin_props.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {

// A control made while layout runs right to left is mirrored from the start:
// the tree pushes a direction only where it differs from the layout's.
void take_layout_direction(ElementHandle* control);

ElementHandle* create_toggle(const orv_core::tree::ToggleProps& props, ContextWord context);
void update_toggle(ElementHandle* toggle, const orv_core::tree::ToggleUpdate& update);

// The given step, else a thousandth of the range; never below 1e-9.
double slider_step(const orv_core::tree::SliderProps& props);
ElementHandle* create_slider(const orv_core::tree::SliderProps& props, ContextWord context);
void update_slider(ElementHandle* slider, const orv_core::tree::SliderUpdate& update);

ElementHandle* create_text_field(const orv_core::tree::TextFieldProps& props, ContextWord context);
void update_text_field(ElementHandle* field, const orv_core::tree::TextFieldUpdate& update);
bool is_text_field(ElementHandle* element);

// A text field's enabled flag as the tree asks it; a field held disabled
// stays disabled, and takes the asked flag once it is released.
void set_field_enabled(ElementHandle* field, bool enabled);
// Holds a field disabled (or releases it) whatever the tree asks: a field
// that could not be made secure must not take typing in clear.
void hold_field_disabled(ElementHandle* field, bool held);

ElementHandle* create_picker(const orv_core::tree::PickerProps& props, ContextWord context);
void update_picker(ElementHandle* picker, const orv_core::tree::PickerUpdate& update);

}  // namespace orv_toolkit_winui
