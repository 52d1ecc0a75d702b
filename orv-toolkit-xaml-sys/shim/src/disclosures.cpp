#include "disclosures.hpp"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "orv/base/saturating_cast.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "measurement.hpp"
#include "orv/ui/flyout_placement.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/own_flyout.hpp"
#include "orv/ui/window.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// Set while the program expands or collapses a disclosure.
bool disclosure_echo = false;

// The open flyout of each content element, its closed handler and the
// anchor it is placed at.
struct Popover {
  Ref<Element> popup;
  orv_ui::HandlerToken closed = 0;
  orv_ui::Weak<Element> anchor;
};
SideTable<Popover> popovers;

bool holds(const Element& top, const Element* e) {
  for (; e; e = e->parent())
    if (e == &top) return true;
  return false;
}

Element* disclosure_of(ElementHandle* handle) { return element_of_kind(handle, Kind::expander); }

// Where a flyout on `top` (the root of the anchor's tree) starts: below
// the anchor from its leading edge, in the root's coordinates. Right to
// left it ends where the anchor does, once its width is known.
struct FlyoutPlace {
  orv_ui::Point at;
  double anchor_top;
  bool right_to_left;
};

FlyoutPlace set_below(Element& popup, Element& anchor, Element& top) {
  const bool right_to_left =
      anchor.get_enum<orv_ui::FlowDirection>(Prop::flow_direction) == orv_ui::FlowDirection::right_to_left;
  orv_ui::Matrix to_top = top.transform_to_window().inverse().after(anchor.transform_to_window());
  const orv_ui::Size anchor_size = anchor.actual_size();
  const orv_ui::Point at = to_top.apply({right_to_left ? anchor_size.width : 0, anchor_size.height});
  popup.set(Prop::horizontal_offset, at.x);
  popup.set(Prop::vertical_offset, at.y);
  return {at, to_top.apply({0, 0}).y, right_to_left};
}

// The open flyout, set below its anchor, ends where the anchor does right
// to left and is kept in the window.
void finish_placing(Element& popup, Element& anchor, const FlyoutPlace& place) {
  if (place.right_to_left) {
    anchor.window()->update_layout();
    const Element* content = popup.child();
    popup.set(Prop::horizontal_offset, place.at.x - (content ? content->actual_size().width : 0));
  }
  orv_ui::fit_flyout_in_window(popup, place.anchor_top, place.right_to_left);
}

// Hides a popover's flyout without reporting and lets its content go.
void hide(Popover& p) {
  p.popup->remove_handler(p.closed);
  p.popup->set(Prop::is_open, false);
  (void)p.popup->set_child(nullptr);
  if (Element* parent = p.popup->parent()) parent->remove_child(*p.popup);
}

}  // namespace

ElementHandle* disclosure_new(const char* title, int32_t expanded, uint64_t ctx, OrvXamlIntCallback on_toggle) {
  Ref<Element> expander = create_element(Kind::expander);
  expander->set(Prop::text, std::string(title ? title : ""));
  expander->set(Prop::padding, orv_ui::Thickness::uniform(0));
  expander->set(Prop::horizontal_alignment, orv_ui::enum_value(orv_ui::HorizontalAlignment::stretch));
  expander->set(Prop::is_expanded, expanded != 0);
  expander->add_property_callback(Prop::is_expanded, [ctx, on_toggle](Element& self, Prop) {
    if (!disclosure_echo && on_toggle) on_toggle(ctx, self.get_bool(Prop::is_expanded) ? 1 : 0);
  });
  return new_handle(std::move(expander));
}

void disclosure_expand(ElementHandle* handle, int32_t expanded) {
  Element* e = disclosure_of(handle);
  if (!e || e->get_bool(Prop::is_expanded) == (expanded != 0)) return;
  disclosure_echo = true;
  struct Clear {
    ~Clear() { disclosure_echo = false; }
  } clear;
  e->set(Prop::is_expanded, expanded != 0);
}

void disclosure_set_header(ElementHandle* handle, const char* title) {
  if (Element* e = disclosure_of(handle)) e->set(Prop::text, std::string(title ? title : ""));
}

// The expander draws its header itself, with no template part to measure
// apart, so the element's own measurement is the answer.
void disclosure_measure(ElementHandle* handle, double width, double* out_width, double* out_height) {
  if (out_width) *out_width = 0;
  if (out_height) *out_height = 0;
  double w = 0, h = 0;
  measure(handle, width, -1, &w, &h);
  if (out_width) *out_width = w;
  if (out_height) *out_height = h;
}

int32_t popover(ElementHandle* anchor_handle, ElementHandle* content_handle, double width, double height,
                uint64_t ctx, OrvXamlCallback on_dismiss) {
  Element* anchor = element_of(anchor_handle);
  Element* content = element_of(content_handle);
  if (!anchor || !content || !anchor->window()) return 0;
  // The earlier flyout of this content goes first, silently: it would
  // otherwise still hold the content and report a stray dismiss. It is
  // forgotten before it closes: the close may give the focus back to the
  // anchor, whose callbacks may close or open popovers for the content.
  if (Popover* earlier = popovers.find(content)) {
    Popover closing = *earlier;
    popovers.erase(content);
    hide(closing);
  }
  content->set(Prop::width, width);
  content->set(Prop::height, height);
  Ref<Element> popup = open_flyout(*anchor, Ref<Element>(content));
  if (!popup) return 0;
  // Only while it is still its content's popover: the focus going back to
  // the anchor runs first, and the program's focus callbacks may close or
  // replace it, which reports nothing.
  orv_ui::HandlerToken closed = popup->add_handler(Event::closed, [ctx, on_dismiss](Element& self, EventArgs&) {
    const Element* content = self.child();
    const Popover* p = content ? popovers.find(content) : nullptr;
    if (p && p->popup.get() == &self && on_dismiss) on_dismiss(ctx);
  });
  popovers[content] = Popover{popup, closed, orv_ui::Weak<Element>(anchor)};
  return 1;
}

void follow_popover_size(Element& content) {
  const Popover* p = popovers.find(&content);
  if (!p || !p->popup->get_bool(Prop::is_open)) return;
  // Held: the layout in the placing runs handlers, which may close it.
  const Ref<Element> popup = p->popup;
  const Ref<Element> anchor = p->anchor.lock();
  Element* top = popup->parent();
  if (!anchor || !top || !anchor->window() || anchor->window() != popup->window()) return;
  finish_placing(*popup, *anchor, set_below(*popup, *anchor, *top));
}

Ref<Element> open_flyout(Element& anchor, const Ref<Element>& content) {
  Element* top = &anchor;
  while (top->parent()) top = top->parent();
  if (!anchor.window() || !top->has(orv_ui::kPanel)) return nullptr;
  Ref<Element> popup = create_element(Kind::popup);
  popup->set(Prop::is_light_dismiss_enabled, true);
  // A flyout opened from inside another flyout or a menu belongs to it: a
  // press or the focus in this one leaves that one open.
  orv_ui::set_popup_opener(*popup, &anchor);
  // Light dismiss: the focus moving out of the flyout closes it, as it does
  // the platform's menus.
  popup->add_handler(
      Event::lost_focus,
      [](Element& self, EventArgs&) {
        orv_ui::Window* window = self.window();
        if (window && self.get_bool(Prop::is_light_dismiss_enabled) && !orv_ui::within_menu(window->focused(), self))
          self.set(Prop::is_open, false);
      },
      true);
  // Escape closes the flyout, as it does the platform's menus, once a
  // list or calendar open inside it has had its own Escape.
  popup->add_handler(Event::key_down, [](Element& self, EventArgs& args) {
    constexpr uint32_t kModifiers = orv_ui::kModShift | orv_ui::kModControl | orv_ui::kModAlt | orv_ui::kModMeta;
    const orv_ui::KeyData& key = args.key();
    if (key.key != orv_ui::kKeyEscape || (key.modifiers & kModifiers) || !self.get_bool(Prop::is_open)) return;
    if (const Element* source = args.original_source; source && orv_ui::shows_own_flyout(*source)) return;
    args.handled = true;
    self.set(Prop::is_open, false);
  });
  // Focus the flyout still holds when it closes goes back to its anchor,
  // before anyone hears of the close: left inside, it would stay on a
  // control no one sees. Focus that moved out stays where it went. Under a
  // modal layer shown meanwhile over the anchor, the layer takes it, as it
  // takes the focus of a control hidden.
  popup->add_handler(Event::closed, [opener = orv_ui::Weak<Element>(&anchor)](Element& self, EventArgs&) {
    orv_ui::Window* window = self.window();
    const Ref<Element> to = opener.lock();
    if (!window || !to || to->window() != window) return;
    window->give_focus_back(*to, window->focus_state(), self, holds(self, window->focused()));
  });
  if (auto set = popup->set_child(content); !set) fail(set.error());
  const FlyoutPlace place = set_below(*popup, anchor, *top);
  if (auto added = top->append_child(popup); !added) fail(added.error());
  popup->set(Prop::is_open, true);
  finish_placing(*popup, anchor, place);
  return popup;
}

void close_popover(ElementHandle* content_handle) {
  Element* content = element_of(content_handle);
  Popover* p = content ? popovers.find(content) : nullptr;
  if (!p) return;
  Popover closing = *p;
  popovers.erase(content);
  hide(closing);
}

bool escape_last_popover(const orv_ui::Window& window) {
  const std::vector<Element*> open = window.open_popups();
  for (auto at = open.rbegin(); at != open.rend(); ++at) {
    Element* content = (*at)->child();
    const Popover* p = content ? popovers.find(content) : nullptr;
    if (!p || p->popup.get() != *at) continue;
    const Ref<Element> popup = p->popup;  // its Closed handlers may let it go
    popup->set(Prop::is_open, false);
    return true;
  }
  return false;
}

ElementHandle* inspector_new(uint64_t ctx, double pane_width, int32_t open, int32_t pane_left,
                             OrvXamlSizeCallback on_resize, ElementHandle** out_content, ElementHandle** out_pane) {
  Ref<Element> split = create_element(Kind::split_view);
  split->set(Prop::pane_on_left, pane_left != 0);
  split->set(Prop::open_pane_length, pane_width);
  split->set(Prop::is_pane_open, open != 0);
  Ref<Element> parts[2];
  for (int32_t part = 0; part < 2; ++part) {
    parts[part] = create_element(Kind::canvas);
    parts[part]->add_handler(Event::size_changed, [ctx, on_resize, part](Element& self, EventArgs& args) {
      if (args.original_source != &self || !on_resize) return;
      orv_ui::Size s = self.actual_size();
      on_resize(ctx, part, orv::number::saturating_cast<int32_t>(s.width),
                orv::number::saturating_cast<int32_t>(s.height));
    });
    if (auto added = split->append_child(parts[part]); !added) fail(added.error());
  }
  if (out_content) *out_content = new_handle(parts[0]);
  if (out_pane) *out_pane = new_handle(parts[1]);
  return new_handle(std::move(split));
}

void inspector_set_open(ElementHandle* handle, int32_t open) {
  if (Element* e = element_of_kind(handle, Kind::split_view)) e->set(Prop::is_pane_open, open != 0);
}

}  // namespace orv_toolkit_xaml_sys::shim
