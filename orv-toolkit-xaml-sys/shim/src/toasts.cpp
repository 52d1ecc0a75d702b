/*
 * Shows a short text in a popup on the root panel above a given element and takes it away after a
 * delay. A new toast closes one that is still open, then is built, added to the root, placed and
 * opened; a resize of the root places it again. Whether the timer or a later toast closes the
 * popup, its closed handler does the clean-up. That handler is what keeps the Toast alive, while
 * the resize handler and the timer hold weak references and do nothing once it is gone.
 */
#include "toasts.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "control_names.hpp"
#include "elements.hpp"
#include "host.hpp"
#include "island.hpp"
#include "orv/ui/layout.hpp"
#include "orv/ui/resources.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr const char* kToastName = "OrvFeedbackToast";
constexpr auto kToastTime = std::chrono::seconds(3);
// The side margin covers both sides together: a root 300 wide allows a toast of 276, which leaves
// 12 on each side once centred.
constexpr double kSideMargin = 24, kBottomMargin = 16;

// A shown toast: its popup, the root it sits on, and the root's size
// handler, all released when the popup closes. The popup's closed handler
// owns the toast, so the popup and the root are held weakly: a window that
// goes while its toast shows takes the toast with it instead of being kept
// alive by it.
struct Toast {
  orv_ui::Weak<Element> popup, root, source;
  Ref<Element> border;
  orv_ui::HandlerToken root_changed = 0, closed = 0;
  // Makes close() act once and tells the timer that nothing is left to do.
  bool open = true;
};

Ref<Element> toast_border(const char* text) {
  Ref<Element> border = create_element(Kind::border);
  border->set(Prop::name, std::string(kToastName));
  border->set(Prop::background, orv_ui::ThemeKey{"SystemControlBackgroundChromeMediumLowBrush"});
  border->set(Prop::padding, orv_ui::Thickness{12, 8, 12, 8});
  border->set(Prop::corner_radius, orv_ui::CornerRadius::uniform(6));
  border->set(Prop::is_hit_test_visible, false);
  Ref<Element> block = create_element(Kind::text_block);
  block->set(Prop::foreground, orv_ui::ThemeKey{"SystemControlForegroundBaseHighBrush"});
  block->set(Prop::text_wrapping, orv_ui::enum_value(orv_ui::TextWrapping::wrap));
  block->set(Prop::text, std::string(text ? text : ""));
  if (auto set = border->set_child(block); !set) fail(set.error());
  return border;
}

// The theme and maximum width are set before measuring, because the offset is worked out from the
// size they lead to. A root narrower than the margin still gives a width of at least 1.
void place(Toast& t) {
  const Ref<Element> popup = t.popup.lock(), root_element = t.root.lock(), source = t.source.lock();
  if (!popup || !root_element) return;
  orv_ui::Size root = root_element->actual_size();
  if (source) t.border->set(Prop::requested_theme, orv_ui::enum_value(source->actual_theme()));
  t.border->set(Prop::max_width, std::max(1.0, root.width - kSideMargin));
  orv_ui::Size desired = orv_ui::measure(*t.border, root);
  orv_ui::Point at = toast_offset(root, desired);
  popup->set(Prop::horizontal_offset, at.x);
  popup->set(Prop::vertical_offset, at.y);
}

void close(Toast& t) {
  if (!t.open) return;
  // Cleared before anything is detached, so a nested call returns at once.
  t.open = false;
  const Ref<Element> popup = t.popup.lock(), root = t.root.lock();
  if (root) root->remove_handler(t.root_changed);
  if (!popup) return;
  popup->remove_handler(t.closed);
  (void)popup->set_child(nullptr);
  if (root) root->remove_child(*popup);
}

}  // namespace

orv_ui::Point toast_offset(orv_ui::Size root, orv_ui::Size desired) {
  // A 200 by 40 toast in an 800 by 600 root sits at x 300, y 544. One larger than the root is held
  // at 0.
  return {std::max(0.0, (root.width - desired.width) * 0.5),
          std::max(0.0, root.height - desired.height - kBottomMargin)};
}

void toast(ElementHandle* handle, const char* text) {
  Element* e = element_of(handle);
  if (!e || !e->window()) return;
  Element* root = e;
  while (root->parent()) root = root->parent();
  // The popup is appended as a child, so a root that is no panel shows no toast.
  if (!root->has(orv_ui::kPanel)) return;
  // At most one toast shows.
  for (Element* open : e->window()->open_popups())
    if (open->child() && open->child()->get_string(Prop::name) == kToastName) open->set(Prop::is_open, false);

  auto t = std::make_shared<Toast>();
  const Ref<Element> popup = create_element(Kind::popup);
  t->popup = popup;
  t->border = toast_border(text);
  t->root = orv_ui::Weak<Element>(root);
  t->source = orv_ui::Weak<Element>(e);
  if (auto set = popup->set_child(t->border); !set) fail(set.error());
  if (auto added = root->append_child(popup); !added) fail(added.error());
  // Placed before opening, so the toast does not first appear elsewhere.
  place(*t);
  popup->set(Prop::is_open, true);
  t->root_changed = root->add_handler(orv_ui::Event::size_changed, [weak = std::weak_ptr<Toast>(t), root](
                                                                        Element&, orv_ui::EventArgs& args) {
    // Size changes from elements below the root are ignored. The raw root pointer is only
    // compared, in a handler the root itself holds.
    if (auto shown = weak.lock(); shown && args.original_source == root) place(*shown);
  });
  // The popup's handler owns the toast until it closes.
  t->closed = popup->add_handler(orv_ui::Event::closed, [t](Element&, orv_ui::EventArgs&) { close(*t); });
  std::weak_ptr<Toast> weak = t;
  // The timer knows only its own toast, so one left over from a replaced toast cannot close the
  // newer one early.
  host().loop->post_delayed(std::chrono::duration_cast<std::chrono::milliseconds>(kToastTime), [weak] {
    if (auto shown = weak.lock(); shown && shown->open)
      if (const Ref<Element> popup = shown->popup.lock()) popup->set(Prop::is_open, false);
  });
}

}  // namespace orv_toolkit_xaml_sys::shim
