// Random windows of controls used from the keyboard and the pointer, checked
// turn by turn against a plain model of keyboard focus. The windows nest
// panels, lists, scroll viewers and popups, some controls disabled, hidden,
// no tab stop or zero in size; between keys the program disables, hides,
// removes and puts back controls, even the focused one, and shows dialogs,
// held until they answer or let go of while they show.
// After every turn: the focus rests on a control that can take it (inside an
// open dialog while one shows), where the model says; it came the way the
// model says (the ring shows only for the keyboard); a key pressed one
// control, or none; a list selected what the model says; a control focused
// from the keyboard is scrolled into its viewer's view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "orv/ui/content_dialog.hpp"
#include "ui_fixture.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_ui::keyboard_focus_model {
namespace {

using testing_support::press;
using testing_support::UiFixture;
namespace tc = test_control;

bool within(const Element* e, const Element* ancestor) {
  for (; e; e = e->parent())
    if (e == ancestor) return true;
  return false;
}

bool stop_kind(Kind k) {
  return k == Kind::button || k == Kind::check_box || k == Kind::text_box || k == Kind::list_view_item;
}

// --- The model: which controls take the focus, in what order ---------------

bool hidden(const Element& e) {
  for (const Element* a = &e; a; a = a->parent()) {
    if (a->get_enum<Visibility>(Prop::visibility) == Visibility::collapsed) return true;
    if (a->kind() == Kind::popup && !a->get_bool(Prop::is_open)) return true;
  }
  return false;
}

bool enabled(const Element& e) {
  for (const Element* a = &e; a; a = a->parent())
    if (!a->get_bool(Prop::is_enabled)) return false;
  return true;
}

bool can_focus(const Element& e) { return e.get_bool(Prop::is_tab_stop) && enabled(e) && !hidden(e); }

// The items of a list the arrows walk.
std::vector<Element*> list_items(const Element& list) {
  std::vector<Element*> items;
  for (const auto& child : list.children())
    if (can_focus(*child)) items.push_back(child.get());
  return items;
}

// A list is one stop: its selected item when that can take the focus, else
// its first that can.
Element* list_stop(const Element& list) {
  const auto items = list_items(list);
  if (items.empty()) return nullptr;
  const std::int64_t selected = list.get_int(Prop::selected_index);
  const auto children = list.children();
  if (selected >= 0 && std::size_t(selected) < children.size() &&
      std::ranges::find(items, children[std::size_t(selected)].get()) != items.end())
    return children[std::size_t(selected)].get();
  return items.front();
}

// Every place in tree order, with the stops among them, so a control that
// is no stop still has a place to go on from.
struct Order {
  std::vector<Element*> places;  // every element, in tree order
  std::vector<Element*> stops;
};

void walk(Element& e, Order& o) {
  o.places.push_back(&e);
  if (e.kind() == Kind::list_view) {
    // With no item to take it, the list itself is the stop.
    if (Element* stop = list_stop(e)) o.stops.push_back(stop);
    else if (can_focus(e)) o.stops.push_back(&e);
    for (const auto& child : e.children()) o.places.push_back(child.get());
    return;
  }
  if (can_focus(e)) o.stops.push_back(&e);
  for (const auto& child : e.children()) walk(*child, o);
}

// Where Tab goes from `from`: the next stop after its place (a list item
// stands where its list's stop does), wrapping; the first stop from nowhere.
Element* tab_from(Element& scope, const Element* from, bool back) {
  Order o;
  walk(scope, o);
  if (o.stops.empty()) return nullptr;
  if (from && from->kind() == Kind::list_view_item && from->parent()->kind() == Kind::list_view && can_focus(*from))
    from = list_stop(*from->parent());
  const auto at = std::ranges::find(o.stops, from);
  const std::size_t n = o.stops.size();
  if (at != o.stops.end()) {
    const std::size_t i = std::size_t(at - o.stops.begin());
    return o.stops[back ? (i + n - 1) % n : (i + 1) % n];
  }
  if (!from) return back ? o.stops.back() : o.stops.front();
  // Not a stop (any more): the stops either side of its place; an item's
  // place is its list's while another item stands for the list, so the
  // focus it passes on stays in the list.
  if (from->kind() == Kind::list_view_item && from->parent()->kind() == Kind::list_view && list_stop(*from->parent()))
    from = from->parent();
  const auto place = std::ranges::find(o.places, from);
  std::size_t before = 0;
  for (Element* s : o.stops)
    if (std::ranges::find(o.places.begin(), place, s) != place) ++before;
  if (back) return before > 0 ? o.stops[before - 1] : o.stops.back();
  return before < n ? o.stops[before] : o.stops.front();
}

// --- A random window --------------------------------------------------------

struct Scene {
  std::mt19937_64 random;
  UiFixture f{{400, 1400}};
  // The window's root grid, which dialogs cover, over the page's column.
  Ref<Element> root = Element::make(Kind::grid), page = Element::make(Kind::stack_panel);
  std::vector<Ref<Element>> all;            // every element made, in or out of the tree
  std::map<const Element*, int> clicks;     // per control
  std::shared_ptr<ContentDialog> owned;  // as its owner holds it: until it answers, or let go of
  ContentDialog* dialog = nullptr;       // while one shows
  Weak<Element> before_dialog;           // focused when it opened

  explicit Scene(std::uint64_t seed) : random(seed) {}

  int roll(int n) { return int(random() % std::uint64_t(n)); }

  Ref<Element> made(Kind kind) {
    Ref<Element> e = Element::make(kind);
    e->set(Prop::name, std::string(kind_name(kind)) + std::to_string(all.size()));
    all.push_back(e);
    if (stop_kind(kind)) {
      e->set(Prop::height, roll(8) == 0 ? 0.0 : 20.0);  // zero in size, yet a control
      e->add_handler(Event::click, [this](Element& c, EventArgs&) { ++clicks[&c]; });
      if (roll(8) == 0) e->set(Prop::is_enabled, false);
      if (roll(12) == 0) e->set(Prop::visibility, enum_value(Visibility::collapsed));
      if (kind != Kind::list_view_item && roll(12) == 0) e->set(Prop::is_tab_stop, false);
    }
    return e;
  }

  void fill(Element& panel, int depth) {
    const int n = 1 + roll(4);
    for (int i = 0; i < n; ++i) (void)panel.append_child(any(depth));
  }

  Ref<Element> any(int depth) {
    switch (depth > 2 ? roll(4) : roll(9)) {
      case 0: case 1: return made(Kind::button);
      case 2: return made(Kind::check_box);
      case 3: return roll(2) ? made(Kind::text_box) : made(Kind::text_block);
      case 4: {
        Ref<Element> list = made(Kind::list_view);
        for (int i = roll(5); i > 0; --i) (void)list->append_child(made(Kind::list_view_item));
        if (roll(2)) list->set(Prop::selected_index, std::int64_t(roll(5)) - 1);
        return list;
      }
      case 5: {
        Ref<Element> viewer = made(Kind::scroll_viewer), column = made(Kind::stack_panel);
        viewer->set(Prop::height, 50.0);
        fill(*column, depth + 1);
        (void)viewer->set_child(column);
        return viewer;
      }
      case 6: {
        Ref<Element> popup = made(Kind::popup), column = made(Kind::stack_panel);
        fill(*column, depth + 1);
        (void)popup->set_child(column);
        popup->set(Prop::is_open, roll(3) == 0);
        return popup;
      }
      default: {
        Ref<Element> column = made(Kind::stack_panel);
        if (roll(6) == 0) column->set(Prop::visibility, enum_value(Visibility::collapsed));
        fill(*column, depth + 1);
        return column;
      }
    }
  }

  Element* pick(auto&& fits) {
    std::vector<Element*> found;
    for (const auto& e : all)
      if (fits(*e)) found.push_back(e.get());
    return found.empty() ? nullptr : found[std::size_t(roll(int(found.size())))];
  }
  bool in_tree(const Element& e) const { return e.window() == f.window.get(); }
};

// --- The turns --------------------------------------------------------------

struct Expect {
  Element* focus = nullptr;
  bool check_focus = true;  // false where the model leaves the place open
  FocusState state = FocusState::unfocused;
  std::map<const Element*, int> clicks;
  std::map<const Element*, std::int64_t> selected;
};

class Session {
 public:
  explicit Session(std::uint64_t seed) : s_(seed) {
    (void)s_.root->append_child(s_.page);
    s_.fill(*s_.page, 0);
    s_.f.window->set_content(s_.root);
    s_.f.settle();
    where_ = "seed " + std::to_string(seed);
  }

  void turns(int count) {
    // The window's first stop takes the focus as it shows, without a ring.
    expect_focus(tab_from(scope(), nullptr, false), FocusState::programmatic);
    check("first shown");
    for (int turn = 0; turn < count && !::testing::Test::HasFailure(); ++turn) {
      const std::string what = step();
      s_.f.settle();
      history_ += " / " + what + " -> " + name(focused());
      check(what + " (turn " + std::to_string(turn) + ")");
    }
  }

 private:
  Element* focused() const { return s_.f.window->focused(); }
  Element& scope() const {
    if (s_.dialog) return *s_.dialog->overlay();
    // The last open popup that holds a stop keeps Tab inside.
    const auto popups = open_popups();
    for (auto p = popups.rbegin(); p != popups.rend(); ++p)
      if (tab_from(**p, nullptr, false)) return **p;
    return *s_.root;
  }

  // Popups that show, in tree order: open, with no closed popup around them.
  std::vector<Element*> open_popups() const {
    Order o;
    walk(*s_.root, o);
    std::vector<Element*> popups;
    for (Element* e : o.places)
      if (e->kind() == Kind::popup && !hidden(*e)) popups.push_back(e);
    return popups;
  }

  void expect_focus(Element* e, FocusState state) {
    ex_.focus = e;
    ex_.state = e ? state : FocusState::unfocused;
    ex_.check_focus = true;
  }

  // A focused control that can no longer take the focus passes it on as Tab
  // would, or gives it up.
  void pass_on_if_lost() {
    Element* held = ex_.focus;
    if (!held || !s_.in_tree(*held) || can_focus(*held)) return;
    Element* next = tab_from(scope(), held, false);
    expect_focus(next != held ? next : nullptr, ex_.state);
  }

  std::string step() {
    ex_.clicks = s_.clicks;
    record_selection();
    const int action = s_.roll(20);
    Element* f = focused();
    offsets_.clear();
    for (const auto& e : s_.all)
      if (e->kind() == Kind::scroll_viewer) offsets_[e.get()] = e->scroll().vertical_offset;
    if (action < 5) {
      const bool back = s_.roll(2);
      expect_focus(tab_from(scope(), f, back), FocusState::keyboard);
      if (!ex_.focus) expect_focus(f, s_.f.window->focus_state());
      press(s_.f, kKeyTab, back ? std::uint32_t(kModShift) : 0u);
      // Tab shows the control it leaves the focus on, the only stop too.
      keyed_ = true;
      return back ? "Shift+Tab" : "Tab";
    }
    if (action < 8) {
      const std::uint32_t keys[] = {kKeyEnter, kKeySpace, kKeyUp, kKeyDown, kKeyHome, kKeyEnd,
                                    kKeyLeft, kKeyRight, kKeyPageUp, kKeyPageDown};
      const std::uint32_t key = keys[s_.roll(10)];
      // Named first: a dialog's button goes with the dialog once it answers.
      const std::string what = "key " + std::to_string(key) + " on " + name(f);
      expect_key(f, key);
      press(s_.f, key);
      keyed_ = focused() != f;
      return what;
    }
    if (action < 10) return click();
    if (action < 16) return change();
    if (action < 18) return open_or_close_popup();
    return dialog_turn();
  }

  void expect_key(Element* f, std::uint32_t key) {
    if (!f) return;
    if (f->kind() == Kind::list_view_item && f->parent()->kind() == Kind::list_view) {
      Element* list = f->parent();
      const auto items = list_items(*list);
      const auto at = std::ranges::find(items, f);
      if (at == items.end()) return;
      if (key == kKeyEnter || key == kKeySpace) {
        const auto children = list->children();
        for (std::size_t i = 0; i < children.size(); ++i)
          if (children[i].get() == f) ex_.selected[list] = std::int64_t(i);
        return;
      }
      Element* next = nullptr;
      if (key == kKeyUp) next = at == items.begin() ? *at : *(at - 1);
      if (key == kKeyDown) next = at + 1 == items.end() ? *at : *(at + 1);
      if (key == kKeyHome) next = items.front();
      if (key == kKeyEnd) next = items.back();
      if (next) expect_focus(next, FocusState::keyboard);
      return;
    }
    if ((f->kind() == Kind::button || f->kind() == Kind::check_box) && (key == kKeyEnter || key == kKeySpace)) {
      ++ex_.clicks[f];
      if (s_.dialog && within(f, s_.dialog->overlay())) dialog_closes();  // each of its buttons answers it
    }
  }

  std::string click() {
    // Only controls of the window's own column, away from viewers and
    // popups, lie where their box says.
    Element* target = s_.pick([&](const Element& e) {
      if (!stop_kind(e.kind()) || !s_.in_tree(e) || hidden(e) || e.actual_size().height <= 0) return false;
      for (const Element* a = e.parent(); a; a = a->parent())
        if (a->kind() == Kind::scroll_viewer || a->kind() == Kind::popup) return false;
      return true;
    });
    if (!target) return "no click";
    // Open popups lie over the column; the dialog's shade is checked below.
    if (!s_.dialog && !open_popups().empty()) return "no click";
    const Point at = target->transform_to_window().apply({5, target->actual_size().height / 2});
    if (at.y >= 1400) return "no click";
    if (s_.dialog) {
      // The dialog's shade covers the window: nothing behind takes the click.
    } else if (target->kind() == Kind::text_box) {
      if (can_focus(*target)) expect_focus(target, FocusState::pointer);
    } else if (target->kind() == Kind::list_view_item) {
      ex_.check_focus = ex_.check_focus && !can_focus(*target);  // the list's own press rules
      if (can_focus(*target)) record_selection(true);
    } else if (enabled(*target)) {
      ++ex_.clicks[target];
      if (can_focus(*target)) expect_focus(target, FocusState::pointer);
    }
    tc::click_at(*s_.f.window, at);
    return "click " + name(target);
  }

  std::string change() {
    Element* e = s_.pick([&](const Element& x) { return x.kind() != Kind::popup || s_.roll(2); });
    if (!e || e == s_.root.get() || e == s_.page.get()) return "no change";
    const int how = s_.roll(4);
    std::string what;
    if (how == 0 && e->has(kControl)) {
      e->set(Prop::is_enabled, !e->get_bool(Prop::is_enabled));
      what = "toggle enabled";
    } else if (how == 1) {
      const bool collapsed = e->get_enum<Visibility>(Prop::visibility) == Visibility::collapsed;
      e->set(Prop::visibility, enum_value(collapsed ? Visibility::visible : Visibility::collapsed));
      what = "toggle collapsed";
    } else if (how == 2 && e->parent() && s_.in_tree(*e)) {
      Element* parent = e->parent();
      if (parent->kind() == Kind::scroll_viewer || parent->kind() == Kind::popup) return "no change";
      const bool held = ex_.focus && within(ex_.focus, e);
      Ref<Element> keep(e);
      parent->remove_child(*e);
      what = "remove";
      if (held) {
        // The focus goes to the first stop of the nearest place still there.
        Element* next = nullptr;
        for (Element* at = parent; at && !next; at = at->parent())
          if (!hidden(*at)) next = first_in(*at);
        expect_focus(next, ex_.state);
        if (s_.dialog) ex_.check_focus = false;  // behind a dialog: the page's own business
      }
    } else if (how == 3 && !e->parent() && !e->window()) {
      Element* panel = s_.pick([&](const Element& p) { return p.kind() == Kind::stack_panel && s_.in_tree(p); });
      if (!panel) return "no change";
      (void)panel->append_child(Ref<Element>(e));
      what = "put back";
    } else {
      return "no change";
    }
    pass_on_if_lost();
    return what + " " + name(e);
  }

  static Element* first_in(Element& at) {
    Order o;
    walk(at, o);
    return o.stops.empty() ? nullptr : o.stops.front();
  }

  std::string open_or_close_popup() {
    Element* popup = s_.pick([&](const Element& e) { return e.kind() == Kind::popup && s_.in_tree(e); });
    if (!popup) return "no popup";
    popup->set(Prop::is_open, !popup->get_bool(Prop::is_open));
    pass_on_if_lost();
    return std::string(popup->get_bool(Prop::is_open) ? "open " : "close ") + name(popup);
  }

  std::string dialog_turn() {
    if (s_.dialog) {
      const int how = s_.roll(3);
      if (how == 0) {
        press(s_.f, kKeyEscape);
        dialog_closes();
        return "Escape on the dialog";
      }
      if (how == 1) s_.dialog->hide();
      else s_.owned.reset();  // closes it, unanswered
      dialog_closes();
      return how == 1 ? "dialog hidden" : "dialog let go of";
    }
    std::shared_ptr<ContentDialog> made =
        ContentDialog::make({"Leave?", nullptr, "Leave", s_.roll(2) ? "Later" : "", "Stay"});
    s_.owned = made;
    s_.dialog = made.get();
    s_.before_dialog = Weak<Element>(focused());
    // The owner lets go of it once it answers, a turn after it closed.
    if (!s_.dialog->show(*s_.root, [&s = s_, d = made.get()](DialogResult) {
          if (s.owned.get() == d) s.owned.reset();
        })) {
      ADD_FAILURE() << where_ << ": the dialog did not show";
      s_.dialog = nullptr;
      s_.owned.reset();
      return "dialog failed";
    }
    expect_focus(s_.dialog->button(DialogResult::primary), FocusState::programmatic);
    ex_.check_focus = false;  // the dialog's first button; the state is the dialog's business
    return "dialog shown";
  }

  // The focus goes back to the control that had it, when that still can
  // take it.
  void dialog_closes() {
    s_.dialog = nullptr;
    Ref<Element> back = s_.before_dialog.lock();
    if (back && s_.in_tree(*back) && can_focus(*back)) {
      ex_.focus = back.get();
      ex_.check_focus = true;
      check_state_ = false;
    } else {
      ex_.check_focus = false;
    }
  }

  void record_selection(bool clear = false) {
    if (clear) {
      ex_.selected.clear();
      return;
    }
    ex_.selected.clear();
    for (const auto& e : s_.all)
      if (e->kind() == Kind::list_view) ex_.selected[e.get()] = e->get_int(Prop::selected_index);
  }

  std::string views(const Element* f) const {
    std::string out = " h " + std::to_string(f->actual_size().height);
    for (const Element* v = f->parent(); v; v = v->parent())
      if (v->kind() == Kind::scroll_viewer)
        out += " | " + name(v) + " off " + std::to_string(v->scroll().vertical_offset) + " ext " +
               std::to_string(v->scroll().extent.height) + " vp " + std::to_string(v->scroll().viewport.height) +
               " top " + std::to_string(v->transform_to_window().apply({0, 0}).y) + " h " + std::to_string(v->actual_size().height);
    return out + " | f top " + std::to_string(f->transform_to_window().apply({0, 0}).y);
  }
  std::string describe(const Element& e) const {
    std::string out = name(&e);
    if (out.empty()) out = std::string(kind_name(e.kind()));
    if (!e.get_bool(Prop::is_enabled)) out += "!off";
    if (e.get_enum<Visibility>(Prop::visibility) == Visibility::collapsed) out += "!collapsed";
    if (e.kind() == Kind::popup) out += e.get_bool(Prop::is_open) ? "!open" : "!closed";
    if (e.children().empty()) return out;
    out += "(";
    for (const auto& c : e.children()) out += describe(*c) + " ";
    return out + ")";
  }
  std::string name(const Element* e) const {
    if (!e) return "(none)";
    if (s_.dialog)
      for (const auto r : {DialogResult::primary, DialogResult::secondary, DialogResult::none})
        if (e == s_.dialog->button(r)) return "dialog button " + std::to_string(int(r));
    const std::string n = e->get_string(Prop::name);
    return n.empty() ? std::string(kind_name(e->kind())) : n;
  }

  void check(const std::string& what) {
    SCOPED_TRACE(where_ + ", after " + what + "; turns so far: " + history_);
    Element* f = focused();
    if (f) {
      EXPECT_TRUE(s_.in_tree(*f) && can_focus(*f)) << name(f) << " holds the focus but cannot take it";
      if (s_.dialog) {
        EXPECT_TRUE(within(f, s_.dialog->overlay())) << name(f) << " is behind the open dialog";
      }
    } else {
      EXPECT_EQ(s_.f.window->focus_state(), FocusState::unfocused);
      if (s_.dialog) {
        Element* b = s_.dialog->button(DialogResult::primary);
        ADD_FAILURE() << "an open dialog holds no focus; its button: in tree " << s_.in_tree(*b) << " can focus "
                      << can_focus(*b) << " hidden " << hidden(*b) << " enabled " << enabled(*b);
      }
    }
    if (ex_.check_focus) {
      EXPECT_EQ(name(f), name(ex_.focus)) << "in " << describe(*s_.root);
      if (check_state_ && f == ex_.focus) {
        EXPECT_EQ(int(s_.f.window->focus_state()), int(ex_.state)) << "the way " << name(f) << " was focused";
      }
    }
    check_state_ = true;
    ex_.focus = f;
    ex_.state = s_.f.window->focus_state();
    ex_.check_focus = true;
    // A key or a click pressed one control or none.
    for (const auto& e : s_.all) {
      const int want = ex_.clicks.count(e.get()) ? ex_.clicks.at(e.get()) : 0;
      const int got = s_.clicks.count(e.get()) ? s_.clicks.at(e.get()) : 0;
      EXPECT_EQ(got, want) << "clicks on " << name(e.get());
    }
    for (const auto& [list, index] : ex_.selected)
      EXPECT_EQ(list->get_int(Prop::selected_index), index) << "selected in " << name(list);
    // A control the keys just focused shows whole in each viewer around it.
    const bool keyed = keyed_;
    keyed_ = false;
    if (keyed && f && s_.f.window->focus_state() == FocusState::keyboard && f->actual_size().height > 0)
      // A popup shows over the page, outside the page's viewers.
      for (const Element* v = f->parent(); v && v->kind() != Kind::popup; v = v->parent())
        if (v->kind() == Kind::scroll_viewer) {
          const double top = f->transform_to_window().apply({0, 0}).y - v->transform_to_window().apply({0, 0}).y;
          // One taller than the view shows its start.
          const double bottom = top + std::min(f->actual_size().height, v->actual_size().height);
          EXPECT_TRUE(top > -0.5 && bottom < v->actual_size().height + 0.5)
              << name(f) << " lies outside " << name(v) << " at " << top << " in " << describe(*s_.root) << views(f);
        }
    // Nor do the keys scroll the page's viewers under a popup they move in.
    const Element* popup = f;
    while (popup && popup->kind() != Kind::popup) popup = popup->parent();
    if (keyed && popup)
      for (const Element* v = popup->parent(); v; v = v->parent())
        if (v->kind() == Kind::scroll_viewer && offsets_.count(v)) {
          EXPECT_EQ(v->scroll().vertical_offset, offsets_.at(v))
              << name(f) << " in a popup scrolled " << name(v) << " outside it in " << describe(*s_.root);
        }
  }

  Scene s_;
  Expect ex_;
  bool check_state_ = true;
  bool keyed_ = false;  // the turn's Tab, or a key that moved the focus to another control
  std::map<const Element*, double> offsets_;  // the viewers' offsets before the turn
  std::string where_, history_;
};

TEST(KeyboardFocusModel, RandomWindowsKeepTheFocusWhereThePlainModelSays) {
  orv::testing::for_each_model_seed(1, 400, [&](std::uint64_t seed) {
    Session(seed).turns(60);
  });
}

}  // namespace
}  // namespace orv_ui::keyboard_focus_model
