// The window's focus: which element has it, the modal layers that take it
// and give it back as they come and go, and where it goes when the focused
// element leaves the tree, hides or is disabled.

#include "orv/ui/window.hpp"

#include <optional>
#include <vector>

#include "damage.hpp"
#include "tab_navigation.hpp"
#include "window_elements.hpp"
#include "z_order.hpp"

namespace orv_ui {

void Window::drop_focus() {
  Ref<Element> held(focused());
  if (!held) return;
  invalidate_focus_ring(*held);
  focused_ = Weak<Element>();
  focus_state_ = FocusState::unfocused;
  EventArgs lost{Event::lost_focus, held.get(), false, {}};
  const std::weak_ptr<int> life = life_;
  route(held.get(), lost);
  if (!life.expired()) close_flyouts_left(*held, nullptr);
}

void Window::note_modal(Element& element) {
  std::erase(modal_elements_, &element);
  if (element.get_bool(Prop::is_modal)) modal_elements_.push_back(&element);
}

namespace {

// Whether `a` comes before `b` in tree order (an ancestor before what lies
// below it).
bool precedes(const Element* a, const Element* b) {
  std::vector<const Element*> up_a, up_b;
  for (; a; a = a->parent()) up_a.push_back(a);
  for (; b; b = b->parent()) up_b.push_back(b);
  auto at_a = up_a.rbegin(), at_b = up_b.rbegin();
  while (at_a != up_a.rend() && at_b != up_b.rend() && *at_a == *at_b) ++at_a, ++at_b;
  if (at_a == up_a.rend() || at_b == up_b.rend()) return at_a == up_a.rend();
  if (at_a == up_a.rbegin()) return false;  // in trees of their own
  for (const auto& child : (*at_a)->parent()->children()) {
    if (child.get() == *at_a) return true;
    if (child.get() == *at_b) return false;
  }
  return false;
}

}  // namespace

Element* Window::modal_layer() const {
  Element* top = nullptr;
  for (Element* e : modal_elements_)
    if (shows_anywhere(*e) && (!top || precedes(top, e))) top = e;
  return top;
}

namespace {

bool in_open_popup(const Element& e) {
  for (const Element* a = &e; a; a = a->parent())
    if (a->kind() == Kind::popup) return a->get_bool(Prop::is_open);
  return false;
}

// Whether `e` lies behind the modal `layer`: outside it and outside every
// open popup, which shows over it.
bool lies_behind(const Element& e, const Element& layer) { return !within(&e, &layer) && !in_open_popup(e); }

}  // namespace

bool Window::behind_modal_layer(const Element& e) const {
  const Element* layer = modal_layer();
  return layer && lies_behind(e, *layer);
}

void Window::give_focus_back(Element& to, FocusState state, const Element& closing, bool held) {
  for (ModalFocus& m : modal_layers_)
    if (Ref<Element> was = m.focused.lock(); was && within(was.get(), &closing)) {
      m.focused = Weak<Element>(&to);
      if (held) m.state = state;
    }
  if (held && !behind_modal_layer(to)) (void)focus(to, state);
}

Element* Window::key_source() const {
  Element* f = focused();
  if (Element* layer = modal_layer(); layer && (!f || lies_behind(*f, *layer))) return layer;
  return f ? f : content_.get();
}

void Window::follow_modal_layers() {
  if (modal_layers_.empty() && modal_elements_.empty()) return;
  Element* const top = modal_layer();
  // Takes layer `i` off the list. The focus it took goes to the layer above
  // it when that one took its focus from inside the one leaving; that of the
  // top one is returned, to go back once the layers left settle.
  auto take_off = [&](std::size_t i, const Element* layer) -> std::optional<ModalFocus> {
    ModalFocus gone = modal_layers_[i];
    modal_layers_.erase(modal_layers_.begin() + std::ptrdiff_t(i));
    if (i == modal_layers_.size()) return gone;
    Ref<Element> above = modal_layers_[i].focused.lock();
    if (!above || within(above.get(), layer)) {
      modal_layers_[i].focused = gone.focused;
      modal_layers_[i].state = gone.state;
    }
    return std::nullopt;
  };
  // Layers no longer shown leave the list.
  std::optional<ModalFocus> back;
  for (std::size_t i = 0; i < modal_layers_.size();) {
    Ref<Element> layer = modal_layers_[i].layer.lock();
    if (layer && layer->window() == this && shows_anywhere(*layer) && layer->get_bool(Prop::is_modal)) {
      ++i;
      continue;
    }
    if (auto last = take_off(i, layer.get())) back = last;
  }
  // A layer brought back over others comes up anew: it takes the focus
  // from the one that had it, and gives it back there.
  if (top && !modal_layers_.empty() && modal_layers_.back().layer.lock().get() != top)
    for (std::size_t i = 0; i < modal_layers_.size(); ++i)
      if (modal_layers_[i].layer.lock().get() == top) {
        (void)take_off(i, top);
        break;
      }
  Ref<Element> held(focused());
  const bool inside = held && top && !lies_behind(*held, *top);
  if (top && (modal_layers_.empty() || modal_layers_.back().layer.lock().get() != top)) {
    // A layer came up: it takes the focus, or none keeps it.
    modal_layers_.push_back({Weak<Element>(top), back ? back->focused : Weak<Element>(held.get()),
                             back ? back->state : focus_state_});
    if (inside) return;
    if (Element* first = first_tab_stop(*top)) focus(*first, FocusState::programmatic);
    else drop_focus();
    return;
  }
  if (!back) return;
  // The top layer went. A focus put meanwhile outside it stays; else the
  // focus goes back where it was, if it can take it there, else to the
  // first stop of what now holds the keyboard.
  if (Ref<Element> gone = back->layer.lock(); held && held->window() == this && shows_anywhere(*held) &&
                                             !(gone && within(held.get(), gone.get())) && (!top || inside))
    return;
  // A focus handler may close the window.
  const std::weak_ptr<int> life = life_;
  if (Ref<Element> was = back->focused.lock(); was && was->window() == this && (!top || within(was.get(), top)) &&
                                               (focus(*was, back->state) || life.expired()))
    return;
  if (Element* first = top ? first_tab_stop(*top) : next_tab_stop(*this, nullptr, false))
    focus(*first, FocusState::programmatic);
  else if (held && top && !inside) drop_focus();
}

void Window::restore_focus() {
  {
    const std::weak_ptr<int> life = life_;  // focus handlers may close the window
    follow_modal_layers();
    if (life.expired()) return;
  }
  if (Ref<Element> held(focused());
      held && (!shows_anywhere(*held) || !held->is_enabled_in_tree())) {
    // A focused control hidden (its popup closed too) or disabled passes the
    // focus on, as Tab would; with none to take it, the focus is given up,
    // so that no key or typing reaches a control the user cannot use.
    if (Element* next = next_tab_stop(*this, held.get(), false); next && next != held.get()) {
      focus(*next, focus_state_);
      return;
    }
    drop_focus();
    return;
  }
  Ref<Element> place = refocus_within_.lock();
  refocus_within_ = Weak<Element>();
  refocus_element_ = Weak<Element>();
  if (!place || focused()) return;
  // A page swapped in the same turn is in place by now; the nearest ancestor
  // still here with a tab stop takes the focus, as native focus managers do.
  // Behind a modal layer, the layer stands for all that lies outside it.
  Element* const layer = modal_layer();
  for (Element* at = place.get(); at && at->window() == this; at = at->parent()) {
    const bool behind = layer && lies_behind(*at, *layer);
    if (Element* stop = first_tab_stop(behind ? *layer : *at)) {
      focus(*stop, refocus_state_);
      return;
    }
    if (behind) return;
  }
}

bool Window::focus(Element& element, FocusState state) {
  if (element.window() != this || !element.get_bool(Prop::is_tab_stop) || !element.is_enabled_in_tree() ||
      !shows_anywhere(element))
    return false;
  Ref<Element> previous(focused());
  refocus_within_ = Weak<Element>();
  refocus_element_ = Weak<Element>();
  // The ring follows the focus and its state: a click on the focused
  // control hides it.
  if (state != focus_state_ || previous.get() != &element) {
    if (previous) invalidate_focus_ring(*previous);
    invalidate_focus_ring(element);
  }
  focus_state_ = state;
  if (previous.get() == &element) return true;
  focused_ = Weak<Element>(&element);
  space_pressed_ = Weak<Element>();  // a Space held goes on pressing nothing
  enter_pressed_ = Weak<Element>();  // nor does an Enter held
  // A handler that closes the window ends the move: the element may have
  // gone with the window's tree.
  const std::weak_ptr<int> life = life_;
  if (previous) {
    EventArgs lost{Event::lost_focus, previous.get(), false, {}};
    route(previous.get(), lost);
    if (life.expired()) return false;
  }
  EventArgs got{Event::got_focus, &element, false, {}};
  route(&element, got);
  if (life.expired()) return false;
  if (previous) close_flyouts_left(*previous, &element);
  if (state == FocusState::keyboard) bring_into_view(element);
  return true;
}

}  // namespace orv_ui
