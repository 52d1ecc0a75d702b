#pragma once
// Element handles: the tree, common state, and destruction.

#include <cstdint>
#include <string_view>

#include "orv_xaml.h"
#include "side_table.hpp"

namespace orv_toolkit_xaml_sys::shim {

// A new element of `kind`; a platform refusal throws the entry's failure.
orv_ui::Ref<orv_ui::Element> create_element(orv_ui::Kind kind);

void add_child(ElementHandle* parent, ElementHandle* child);
void remove_child(ElementHandle* parent, ElementHandle* child);
void reparent(ElementHandle* new_parent, ElementHandle* child);
// Erases the element from every side table and frees the handle.
void destroy_element(ElementHandle* element);

void set_visible(ElementHandle* element, int32_t visible);
void set_enabled(ElementHandle* element, int32_t enabled);
void set_name(ElementHandle* element, const char* name);
void set_tooltip(ElementHandle* element, const char* text);
void set_flow_direction(ElementHandle* element, int32_t right_to_left);
void set_passthrough(ElementHandle* element);
// Switches the element's pointer input off until `make_hit_testable`.
void make_passthrough(orv_ui::Element& element);
void hit_testable(ElementHandle* element);
// Gives pointer input back to an element the shim made pass-through, and
// a background to a panel so that its whole box takes it. Pointer input
// switched off for other reasons (inert content, read-only secure fields)
// stays off.
void make_hit_testable(orv_ui::Element& element);
void set_cursor(ElementHandle* element, int32_t cursor_kind);
void on_control_loaded(ElementHandle* element, uint64_t ctx, OrvXamlCallback on_loaded);
void control_focus(ElementHandle* element, int32_t focus);

// The cursor kind an element asked for (0: its parent's), for the pointer
// code that shows it.
int32_t cursor_kind_of(ElementKey element);
// The accessible name of an element (empty clears it), and the name or null.
void set_automation_name(orv_ui::Element* element, std::string_view name);
// "" when the element has none.
std::string automation_name_of(ElementKey element);
// The tooltip text of an element, or null.
const char* tooltip_of(ElementKey element);

}  // namespace orv_toolkit_xaml_sys::shim
