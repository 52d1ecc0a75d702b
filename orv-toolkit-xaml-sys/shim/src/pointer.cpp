#include "pointer.hpp"

#include <memory>
#include <vector>

#include "callbacks.hpp"
#include "elements.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/content_dialog.hpp"
#include "orv/ui/flyout_placement.hpp"
#include "orv/ui/window.hpp"
#include "posting.hpp"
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

constexpr const char* kTooltipName = "ToolTip";

// How long the pointer rests on an element before its tooltip shows.
constexpr uint32_t kTooltipDelayMs = 500;
constexpr double kTooltipBelowPointer = 20;

// The tooltip of one window: a popup over the root that follows the element
// the pointer rests on.
struct Tooltip {
  orv_ui::Weak<Element> root;
  orv_ui::Ref<Element> popup;
  orv_ui::Ref<Element> text;
  orv_ui::Weak<Element> owner;  // the element whose tooltip is due or shown
  orv_ui::HandlerToken owner_unloaded = 0;
  uint64_t generation = 0;
  orv_ui::Point at;

  void hide() {
    ++generation;
    if (orv_ui::Ref<Element> o = owner.lock(); o && owner_unloaded) o->remove_handler(owner_unloaded);
    owner_unloaded = 0;
    owner = {};
    if (popup) popup->set(orv_ui::Prop::is_open, false);
  }

  // Hidden, taken out of the window or put under a dialog, an element has
  // no tooltip to show: the pointer can no longer rest on it.
  bool can_point_at(const Element& over) const {
    const orv_ui::Ref<Element> r = root.lock();
    return r && over.window() == r->window() && over.is_shown_in_tree() && !orv_ui::under_dialog(over);
  }

  void show(Element& over) {
    const char* caption = tooltip_of(&over);
    if (!caption || !can_point_at(over)) return;
    orv_ui::Ref<Element> r = root.lock();
    if (!popup) {
      popup = Element::make(orv_ui::Kind::popup);
      popup->set(orv_ui::Prop::name, std::string(kTooltipName));
      popup->set(orv_ui::Prop::is_hit_test_visible, false);
      orv_ui::Ref<Element> box = Element::make(orv_ui::Kind::border);
      box->set(orv_ui::Prop::background, orv_ui::ThemeKey{"CardBackgroundFillColorDefaultBrush"});
      box->set(orv_ui::Prop::border_brush, orv_ui::ThemeKey{"DividerStrokeColorDefaultBrush"});
      box->set(orv_ui::Prop::border_thickness, orv_ui::Thickness{1, 1, 1, 1});
      box->set(orv_ui::Prop::padding, orv_ui::Thickness{8, 5, 8, 6});
      text = Element::make(orv_ui::Kind::text_block);
      (void)box->set_child(text);
      (void)popup->set_child(box);
      (void)r->append_child(popup);
    }
    text->set(orv_ui::Prop::text, std::string(caption));
    popup->set(orv_ui::Prop::is_open, true);
    place();
  }

  // Below the pointer, and whole in the window: moved in sideways at an
  // edge, and above the pointer where there is no room below it.
  void place() {
    popup->set(orv_ui::Prop::horizontal_offset, at.x);
    popup->set(orv_ui::Prop::vertical_offset, at.y + kTooltipBelowPointer);
    orv_ui::fit_flyout_in_window(*popup, at.y, false);
  }

  void pointer_moved(Element* source, orv_ui::Point position) {
    at = position;
    Element* with_tooltip = source;
    while (with_tooltip && !tooltip_of(with_tooltip)) with_tooltip = with_tooltip->parent();
    // An owner that went (and with it the null it reads as) still has its
    // tooltip up: only the element that holds it keeps it.
    if (with_tooltip && with_tooltip == owner.lock().get()) return;
    hide();
    if (!with_tooltip) return;
    owner = orv_ui::Weak<Element>(with_tooltip);
    // Leaving the window, it takes its tooltip along, shown or due.
    owner_unloaded = with_tooltip->add_handler(orv_ui::Event::unloaded, [self = self](Element&, EventArgs&) {
      if (std::shared_ptr<Tooltip> t = self.lock()) t->hide();
    });
    run_after_ms(kTooltipDelayMs, [this, due = generation, keep = self.lock()] {
      if (due != generation) return;
      if (orv_ui::Ref<Element> over = owner.lock()) show(*over);
    });
  }

  // The program set or cleared the tooltip of `e`: one it shows follows.
  void changed(const Element& e) {
    if (owner.lock().get() != &e || !popup || !popup->get_bool(orv_ui::Prop::is_open)) return;
    const char* caption = tooltip_of(&e);
    if (!caption) return hide();
    text->set(orv_ui::Prop::text, std::string(caption));
    place();  // a longer text may no longer fit where the shorter did
  }

  // A tooltip shown or due for an element that can no longer be pointed at
  // goes; the element stays the owner no longer, so resting on it again
  // once it shows brings the tooltip back.
  void recheck() {
    const orv_ui::Ref<Element> o = owner.lock();
    if (o && !can_point_at(*o)) hide();
  }

  // A pending show holds the record alive through this.
  std::weak_ptr<Tooltip> self;
};

// One per watched window root.
std::vector<std::weak_ptr<Tooltip>> tooltip_records;

}  // namespace

void watch_pointer(Element& root) {
  auto tooltip = std::make_shared<Tooltip>();
  tooltip->root = orv_ui::Weak<Element>(&root);
  tooltip->self = tooltip;
  std::erase_if(tooltip_records, [](const std::weak_ptr<Tooltip>& t) { return t.expired(); });
  tooltip_records.push_back(tooltip);
  root.add_handler(
      orv_ui::Event::pointer_pressed,
      [tooltip](Element&, EventArgs& args) {
        tooltip->hide();
        note_pointer_kind(args.pointer(), true);
      },
      true);
  root.add_handler(
      orv_ui::Event::pointer_moved,
      [tooltip](Element& self, EventArgs& args) {
        note_pointer_kind(args.pointer(), false);
        show_cursor_under(self, args.original_source);
        tooltip->pointer_moved(args.original_source, args.pointer().position);
      },
      true);
}

void tooltip_changed(const Element& element) {
  for (const std::weak_ptr<Tooltip>& record : std::vector(tooltip_records))
    if (const std::shared_ptr<Tooltip> t = record.lock()) t->changed(element);
}

void recheck_tooltips() {
  for (const std::weak_ptr<Tooltip>& record : std::vector(tooltip_records))
    if (const std::shared_ptr<Tooltip> t = record.lock()) t->recheck();
}

std::optional<std::string> shown_tooltip(orv_ui::Window& window) {
  for (Element* popup : window.open_popups())
    if (popup->get_string(orv_ui::Prop::name) == kTooltipName && popup->child() &&
        popup->child()->child())
      return popup->child()->child()->get_string(orv_ui::Prop::text);
  return std::nullopt;
}

int32_t primary_pointer() {
  if (remembered_kind < 0) remembered_kind = 1;
  return remembered_kind;
}

void reset_pointer_kind() { remembered_kind = -1; }

}  // namespace orv_toolkit_xaml_sys::shim
