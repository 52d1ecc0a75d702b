#include "elements.hpp"

#include <string>
#include <vector>

#include "control_names.hpp"
#include "disclosures.hpp"
#include "host.hpp"
#include "island.hpp"
#include "keys.hpp"
#include "nav_view.hpp"
#include "orv/ui/brush.hpp"
#include "pickers.hpp"
#include "pointer.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

SideTable<int32_t> cursor_kinds;
SideTable<std::string> tooltips;
// Removed with the handle: the element may outlive it, and its context
// word would then reach the backend for a node that is gone.
SideTable<std::vector<orv_ui::HandlerToken>> loaded_handlers;
// Elements whose pointer input the shim itself switched off.
SideTable<bool> passthrough_elements;

// Cursor kinds past the table show the arrow.
constexpr int32_t kArrow = 1;
constexpr int32_t kHighestCursor = 17;

bool is_panel(const Element* e) { return e && e->has(orv_ui::kPanel); }

}  // namespace

Ref<Element> create_element(orv_ui::Kind kind) {
  auto made = Element::create(kind);
  if (!made) fail(made.error());
  return std::move(*made);
}

void add_child(ElementHandle* parent, ElementHandle* child) {
  Element* p = element_of(parent);
  if (!p || !child || !child->element) return;
  if (p->has(orv_ui::kPanel)) {
    (void)p->append_child(child->element);
  } else if (p->has(orv_ui::kDecorator) || p->has(orv_ui::kContentControl)) {
    (void)p->set_child(child->element);
  }
}

void remove_child(ElementHandle* parent, ElementHandle* child) {
  Element* p = element_of(parent);
  Element* c = element_of(child);
  if (!p || !c) return;
  if (p->has(orv_ui::kPanel)) {
    p->remove_child(*c);
  } else if ((p->has(orv_ui::kDecorator) || p->has(orv_ui::kContentControl)) && p->child() == c) {
    (void)p->set_child(nullptr);
  }
}

void reparent(ElementHandle* new_parent, ElementHandle* child) {
  Element* c = element_of(child);
  if (!c) return;
  // Holds the child while it is between parents.
  orv_ui::Ref<Element> keep = child->element;
  if (is_panel(c->parent())) c->parent()->remove_child(*c);
  Element* p = element_of(new_parent);
  if (is_panel(p)) (void)p->append_child(keep);
}

void destroy_element(ElementHandle* element) {
  if (!element) return;
  if (Element* e = element->element.get()) {
    // Its popover closes with it, unreported: left showing, it would show a
    // view no handle can close any more.
    close_popover(element);
    if (auto* tokens = loaded_handlers.find(e))
      for (orv_ui::HandlerToken token : *tokens) e->remove_handler(token);
    erase_from_side_tables(e);
  }
  delete element;
  // The element may have gone with its handle.
  purge_dead_inert_entries();
}

void set_visible(ElementHandle* element, int32_t visible) {
  if (Element* e = element_of(element)) {
    e->set(Prop::visibility, orv_ui::enum_value(visible ? orv_ui::Visibility::visible
                                                        : orv_ui::Visibility::collapsed));
    if (!visible) recheck_tooltips();
  }
}

void set_enabled(ElementHandle* element, int32_t enabled) {
  if (Element* e = element_of(element); e && e->has(orv_ui::kControl))
    e->set(Prop::is_enabled, enabled != 0);
}

void set_name(ElementHandle* element, const char* name) {
  // The automation identifier only: the accessible name stays derived from
  // the content until the semantics give one.
  if (Element* e = element_of(element)) e->set(Prop::name, std::string(name ? name : ""));
}

void set_tooltip(ElementHandle* element, const char* text) {
  Element* e = element_of(element);
  if (!e) return;
  if (!text || !*text) tooltips.erase(e);
  else tooltips[e] = text;
  tooltip_changed(*e);
}

void set_flow_direction(ElementHandle* element, int32_t right_to_left) {
  // Panels are the framework's containers and keep their direction. Controls
  // that hold children as a panel does (a combo box, a list) take it, and so
  // does a segmented or inline picker, a row or column of options that is one
  // control to the framework. A navigation element turns its pane and
  // strip as it is made in that direction.
  if (nav_set_flow_direction(element, right_to_left)) return;
  Element* e = element_of(element);
  if (!e || (e->has(orv_ui::kPanel) && !e->has(orv_ui::kControl) && !picker_style_of(e))) return;
  e->set(Prop::flow_direction, orv_ui::enum_value(right_to_left ? orv_ui::FlowDirection::right_to_left
                                                                : orv_ui::FlowDirection::left_to_right));
}

void set_passthrough(ElementHandle* element) {
  if (Element* e = element_of(element)) make_passthrough(*e);
}

void make_passthrough(Element& e) {
  e.set(Prop::is_hit_test_visible, false);
  passthrough_elements[&e] = true;
}

void make_hit_testable(Element& e) {
  if (passthrough_elements.find(&e)) {
    passthrough_elements.erase(&e);
    e.set(Prop::is_hit_test_visible, true);
  }
  // A transparent background makes the whole box take pointer input.
  if (!e.get_brush(Prop::background))
    e.set(Prop::background, orv_ui::solid({0, 0, 0, 0}));
}

void hit_testable(ElementHandle* element) {
  if (Element* e = element_of(element)) make_hit_testable(*e);
}

void set_cursor(ElementHandle* element, int32_t cursor_kind) {
  Element* e = element_of(element);
  if (!e) return;
  if (cursor_kind == 0) cursor_kinds.erase(e);
  else cursor_kinds[e] = cursor_kind > 0 && cursor_kind <= kHighestCursor ? cursor_kind : kArrow;
}

int32_t cursor_kind_of(ElementKey element) {
  const int32_t* kind = cursor_kinds.find(element);
  return kind ? *kind : 0;
}

void set_automation_name(Element* element, std::string_view name) {
  if (element) element->set(Prop::automation_name, std::string(name));
}

std::string automation_name_of(ElementKey element) {
  return element ? element->get_string(Prop::automation_name) : std::string();
}

const char* tooltip_of(ElementKey element) {
  const std::string* text = tooltips.find(element);
  return text ? text->c_str() : nullptr;
}

void on_control_loaded(ElementHandle* element, uint64_t ctx, OrvXamlCallback on_loaded) {
  Element* e = element_of(element);
  if (!e || !on_loaded) return;
  // Each registration adds its own handler.
  loaded_handlers[e].push_back(
      e->add_handler(orv_ui::Event::loaded, [ctx, on_loaded](Element&, orv_ui::EventArgs&) { on_loaded(ctx); }));
}

void control_focus(ElementHandle* element, int32_t focus) {
  Element* e = element_of(element);
  if (!e || !e->window()) return;
  orv_ui::Window& window = *e->window();
  if (focus) {
    (void)window.focus(*e);
    return;
  }
  if (window.focused() != e) return;
  // Focus leaves through the focus sink, which is a tab stop only meanwhile.
  Host& h = host();
  if (!h.main_record || !h.main_record->focus_sink) return;
  Element& sink = *h.main_record->focus_sink;
  if (sink.window() != &window) return;
  sink.set(Prop::is_tab_stop, true);
  (void)window.focus(sink);
  sink.set(Prop::is_tab_stop, false);
}

}  // namespace orv_toolkit_xaml_sys::shim
