#include "text_fields.hpp"

#include <memory>
#include <string>
#include <utility>

#include "animations.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "keys.hpp"
#include "orv/base/utf8.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/window.hpp"
#include "records.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// Shared by a field's change handler and its registry entry: a field
// replaced by a rebuild is switched off, so its old control stays silent.
using ReportingFlag = std::shared_ptr<bool>;

SideTable<ReportingFlag> rebuildable_fields;
SideTable<std::shared_ptr<bool>> textarea_selectable;

// The control converts what is not UTF-8 as it takes the text, so a text
// that reads back different may still be the one it holds: setting it again
// changes nothing and reports nothing.

bool is_field(const Element* e) { return e && (e->kind() == Kind::text_box || e->kind() == Kind::password_box); }

Element* field_of(ElementHandle* handle) {
  Element* e = element_of(handle);
  return is_field(e) ? e : nullptr;
}

Element* area_of(ElementHandle* handle) {
  Element* e = element_of(handle);
  return e && e->kind() == Kind::text_box && textarea_selectable.find(e) ? e : nullptr;
}

ElementHandle* make_field(bool secure, const std::string& text, const std::string& placeholder, uint64_t ctx,
                          OrvXamlTextCallback on_change) {
  auto reporting = std::make_shared<bool>(true);
  Ref<Element> field = create_element(secure ? Kind::password_box : Kind::text_box);
  field->set(Prop::text, text);
  field->set(Prop::placeholder_text, placeholder);
  field->add_handler(Event::text_changed, [ctx, on_change, reporting](Element& self, EventArgs&) {
    if (*reporting && on_change) on_change(ctx, self.get_string(Prop::text).c_str());
  });
  rebuildable_fields[field.get()] = reporting;
  return new_handle(std::move(field));
}

// UTF-16 position of the `chars`-th code point, stopping at the end.
std::size_t utf16_position(const std::string& text, int32_t chars) {
  std::size_t pos = 0, units = 0;
  for (int32_t i = 0; i < chars && pos < text.size(); ++i)
    units += orv::utf8::decode(text, pos) >= 0x10000 ? 2 : 1;
  return units;
}

// The input-scope name of a keyboard kind.
const char* input_scope_of(int32_t kind, bool secure) {
  if (secure) return kind == 5 ? "NumericPin" : "Password";
  switch (kind) {
    case 1: return "PersonalFullName";
    case 2: return "EmailSmtpAddress";
    case 3: return "Url";
    case 4: return "TelephoneNumber";
    case 5: return "Number";
    default: return "Default";
  }
}

template <class T>
void set_if_different(Element& e, Prop prop, T value) {
  if (e.get(prop) != orv_ui::Value(value)) e.set(prop, value);
}

bool has_focus(const Element& e) { return e.window() && e.window()->focused() == &e; }

// What a rebuilt field takes over from the control it replaces.
void copy_state(const Element& from, Element& to) {
  for (Prop prop : {Prop::is_enabled, Prop::width, Prop::height, Prop::canvas_left, Prop::canvas_top,
                    Prop::visibility, Prop::opacity, Prop::render_transform, Prop::name, Prop::margin,
                    Prop::text_alignment, Prop::flow_direction})
    if (from.has_local(prop)) to.set(prop, from.get(prop));
  // Only a local border: the plain look survives, the default stays default.
  if (from.has_local(Prop::border_thickness)) to.set(Prop::border_thickness, from.get(Prop::border_thickness));
  // What screen readers read of the field stays with it.
  for (Prop prop : {Prop::automation_name, Prop::automation_help_text, Prop::automation_item_status,
                    Prop::automation_control_type, Prop::automation_heading_level, Prop::automation_raw_view})
    if (from.has_local(prop)) to.set(prop, from.get(prop));
}

// Puts `field` where `old` was; false when `old` is not where its parent
// says. A field without a parent stays unplaced for the caller to attach.
bool put_in_place(Element& old, const Ref<Element>& field) {
  Element* parent = old.parent();
  if (!parent) return true;
  if (parent->has(orv_ui::kPanel)) {
    auto children = parent->children();
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i].get() != &old) continue;
      Ref<Element> keep(&old);
      if (!parent->remove_child_at(i) || !parent->insert_child(i, field)) return false;
      return true;
    }
    return false;
  }
  if (parent->has(orv_ui::kDecorator) && parent->child() == &old) return bool(parent->set_child(field));
  return false;
}

// A field that could not be made secure must not keep showing its
// characters: it is emptied without reporting, so the model keeps its text.
void blank_silently(Element& field) {
  ReportingFlag* reporting = rebuildable_fields.find(&field);
  bool was = reporting && **reporting;
  if (reporting) **reporting = false;
  field.set(Prop::text, std::string());
  if (reporting) **reporting = was;
}

}  // namespace

ElementHandle* text_field_new(const char* text, const char* placeholder, uint64_t ctx, OrvXamlTextCallback on_change) {
  return make_field(false, text_or_empty(text), text_or_empty(placeholder), ctx, on_change);
}

void text_field_set_text(ElementHandle* handle, const char* text) {
  Element* field = field_of(handle);
  if (!field) return;
  std::string given = text_or_empty(text);
  if (field->get_string(Prop::text) != given) field->set(Prop::text, std::move(given));
}

void text_field_set_placeholder(ElementHandle* handle, const char* text) {
  if (Element* field = field_of(handle)) field->set(Prop::placeholder_text, text_or_empty(text));
}

void text_field_set_plain(ElementHandle* handle) {
  if (Element* field = field_of(handle)) field->set(Prop::border_thickness, orv_ui::Thickness::uniform(0));
}

void text_field_select(ElementHandle* handle, int32_t start, int32_t end) {
  Element* field = field_of(handle);
  if (!field) return;
  std::string text = field->get_string(Prop::text);
  std::size_t from = utf16_position(text, start), to = utf16_position(text, end);
  if (field->kind() == Kind::password_box) {
    // A password box can only select everything.
    if (start == 0 && to == orv::utf8::utf16_length(text)) field->select_text(0, to);
    return;
  }
  if (to < from) fail(orv_ui::UiError{orv_ui::kFailure, "TextBox.Select: negative length"});
  field->select_text(from, to);
}

std::shared_ptr<const bool> field_reporting_flag(ElementHandle* handle) {
  Element* field = field_of(handle);
  const ReportingFlag* reporting = field ? rebuildable_fields.find(field) : nullptr;
  return reporting ? *reporting : nullptr;
}

int32_t field_is_secure(ElementHandle* handle) { return element_of_kind(handle, Kind::password_box) ? 1 : 0; }

ElementHandle* field_set_secure(ElementHandle* handle, int32_t secure, uint64_t ctx, OrvXamlTextCallback on_change,
                                OrvXamlIntCallback on_focus) {
  Element* old = field_of(handle);
  if (!old || !rebuildable_fields.find(old)) return nullptr;
  if ((old->kind() == Kind::password_box) == (secure != 0)) return nullptr;
  Ref<Element> keep(old);
  ElementHandle* rebuilt = nullptr;
  try {
    rebuilt = make_field(secure != 0, old->get_string(Prop::text), old->get_string(Prop::placeholder_text), ctx,
                         on_change);
  } catch (...) {
    if (secure) blank_silently(*old);
    throw;
  }
  Element& field = *rebuilt->element;
  enable_focus(rebuilt, ctx, on_focus);
  copy_state(*old, field);
  if (int32_t cursor = cursor_kind_of(old)) set_cursor(rebuilt, cursor);
  bool focused = has_focus(*old);
  if (!put_in_place(*old, rebuilt->element)) {
    destroy_element(rebuilt);
    if (secure) blank_silently(*old);
    return nullptr;
  }
  **rebuildable_fields.find(old) = false;
  // The transform the program drives goes along, changes under way
  // included, so that it reads back and the next change starts from there.
  hand_over_composite_transform(*old, field);
  // The field's context menu goes with it.
  if (Element* menu = orv_ui::context_flyout(*old)) {
    Ref<Element> moving(menu);
    orv_ui::set_context_flyout(*old, nullptr);
    orv_ui::set_context_flyout(field, std::move(moving));
  }
  if (focused && field.window()) {
    field.window()->update_layout();
    // A control's callback in that layout may have closed the window: then
    // there is no focus to take.
    orv_ui::Window* window = field.window();
    if (window && !window->focus(field, orv_ui::FocusState::programmatic)) {
      // Not loaded yet: focus it on its first Loaded only.
      auto pending = std::make_shared<bool>(true);
      field.add_handler(Event::loaded, [pending](Element& self, EventArgs&) {
        if (!*pending || !self.window()) return;
        *pending = false;
        (void)self.window()->focus(self, orv_ui::FocusState::programmatic);
      });
    }
    std::size_t length = orv::utf8::utf16_length(field.get_string(Prop::text));
    if (field.kind() == Kind::password_box) field.select_text(0, length);
    else field.select_text(length, length);
  }
  return rebuilt;
}

void field_set_type(ElementHandle* handle, int32_t read_only, int32_t keyboard_kind, int32_t no_assist) {
  Element* field = field_of(handle);
  if (!field) return;
  bool secure = field->kind() == Kind::password_box;
  if (secure) {
    // A password box has no read-only mode: it is kept from pointer and Tab.
    if (read_only && has_focus(*field)) control_focus(handle, 0);
    set_if_different(*field, Prop::is_hit_test_visible, read_only == 0);
    set_if_different(*field, Prop::is_tab_stop, read_only == 0);
  } else {
    set_if_different(*field, Prop::is_read_only, read_only != 0);
    set_if_different(*field, Prop::is_spell_check_enabled, no_assist == 0);
    set_if_different(*field, Prop::is_text_prediction_enabled, no_assist == 0);
  }
  set_if_different(*field, Prop::input_scope, std::string(input_scope_of(keyboard_kind, secure)));
}

ElementHandle* textarea_new(const char* placeholder, const char* text, uint64_t ctx, OrvXamlTextCallback on_change) {
  Ref<Element> area = create_element(Kind::text_box);
  area->set(Prop::accepts_return, true);
  area->set(Prop::text_wrapping, orv_ui::enum_value(orv_ui::TextWrapping::wrap));
  area->set(Prop::placeholder_text, text_or_empty(placeholder));
  if (text && *text) area->set(Prop::text, text_or_empty(text));
  area->add_handler(Event::text_changed, [ctx, on_change](Element& self, EventArgs&) {
    if (on_change) on_change(ctx, normalize_line_breaks(self.get_string(Prop::text)).c_str());
  });
  auto selectable = std::make_shared<bool>(true);
  area->add_handler(Event::selection_changed, [selectable](Element& self, EventArgs&) {
    if (*selectable) return;
    auto start = self.get_int(Prop::selection_start), end = self.get_int(Prop::selection_end);
    if (start != end) self.select_text(std::size_t(end), std::size_t(end));
  });
  area->add_handler(Event::context_menu_opening, [selectable](Element&, EventArgs& args) {
    if (!*selectable) args.handled = true;
  });
  textarea_selectable[area.get()] = selectable;
  return new_handle(std::move(area));
}

void textarea_set_text(ElementHandle* handle, const char* text) {
  Element* area = area_of(handle);
  if (area && normalize_line_breaks(area->get_string(Prop::text)) != text_or_empty(text))
    area->set(Prop::text, text_or_empty(text));
}

void textarea_set_editable(ElementHandle* handle, int32_t editable) {
  if (Element* area = area_of(handle)) area->set(Prop::is_read_only, editable == 0);
}

void textarea_set_font(ElementHandle* handle, double size, int32_t weight, int32_t italic) {
  Element* area = area_of(handle);
  if (!area) return;
  area->set(Prop::font_size, size);
  area->set(Prop::font_weight, std::int64_t{weight >= 1 ? weight : 400});
  area->set(Prop::font_italic, italic != 0);
}

void textarea_set_selectable(ElementHandle* handle, int32_t selectable) {
  Element* area = area_of(handle);
  if (!area) return;
  **textarea_selectable.find(area) = selectable != 0;
  auto end = area->get_int(Prop::selection_end);
  if (!selectable && area->get_int(Prop::selection_start) != end) area->select_text(std::size_t(end), std::size_t(end));
}

void textarea_set_spellcheck(ElementHandle* handle, int32_t on) {
  if (Element* area = area_of(handle)) area->set(Prop::is_spell_check_enabled, on != 0);
}

}  // namespace orv_toolkit_xaml_sys::shim
