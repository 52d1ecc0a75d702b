// Keyboard focus: which controls Tab visits, the arrow keys of lists, where
// focus goes when the focused control leaves, and the ring that shows it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "orv/ui/content_dialog.hpp"
#include "orv/ui/tree_view.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::darkness;
using testing_support::make;
using testing_support::press;
using testing_support::UiFixture;
namespace tc = test_control;

Ref<Element> named(Kind kind, const char* name) {
  Ref<Element> e = make(kind);
  e->set(Prop::name, std::string(name));
  return e;
}

std::string focused_name(const UiFixture& f) {
  const Element* e = f.window->focused();
  return e ? e->get_string(Prop::name) : "(none)";
}

Ref<Element> list_of(const std::vector<const char*>& names) {
  Ref<Element> list = named(Kind::list_view, "list");
  for (const char* name : names) {
    Ref<Element> item = named(Kind::list_view_item, name);
    item->set(Prop::height, 20.0);
    (void)list->append_child(item);
  }
  return list;
}

// A page of controls of every kind Tab has to treat differently.
struct Page {
  Ref<Element> root = make(Kind::stack_panel);
  Ref<Element> list = list_of({"row0", "row1", "row2"});
  Ref<Element> combo = named(Kind::combo_box, "combo");
  Ref<Element> menu = make(Kind::popup);
};

Page form_page() {
  Page p;
  (void)p.root->append_child(named(Kind::button, "first"));
  (void)p.root->append_child(p.list);
  for (const char* item : {"option0", "option1"}) (void)p.combo->append_child(named(Kind::combo_box_item, item));
  p.combo->set(Prop::selected_index, std::int64_t{0});
  (void)p.root->append_child(p.combo);
  // A closed flyout's rows are not on the page.
  Ref<Element> rows = make(Kind::stack_panel);
  (void)rows->append_child(named(Kind::button, "menu_row"));
  (void)p.menu->set_child(rows);
  (void)p.root->append_child(p.menu);
  // Indicators show progress; nothing on them answers a key.
  (void)p.root->append_child(named(Kind::progress_bar, "progress"));
  (void)p.root->append_child(named(Kind::progress_ring, "spinner"));
  (void)p.root->append_child(named(Kind::text_box, "field"));
  return p;
}

TEST(TabOrder, VisitsEachControlOnceAListThroughOneItemAndWraps) {
  for (const auto& [selected, row] : {std::pair{std::int64_t{-1}, "row0"}, std::pair{std::int64_t{2}, "row2"}}) {
    SCOPED_TRACE(row);
    UiFixture f;
    Page p = form_page();
    p.list->set(Prop::selected_index, selected);
    f.window->set_content(p.root);
    f.settle();
    std::vector<std::string> forward{focused_name(f)}, backward;  // the window's first stop
    for (int i = 0; i < 4; ++i) {
      press(f, kKeyTab);
      forward.push_back(focused_name(f));
    }
    for (int i = 0; i < 4; ++i) {
      press(f, kKeyTab, kModShift);
      backward.push_back(focused_name(f));
    }
    // The list is reached at its selected row, else its first; a combo box's
    // options wait for its list.
    EXPECT_EQ(forward, (std::vector<std::string>{"first", row, "combo", "field", "first"}));
    EXPECT_EQ(backward, (std::vector<std::string>{"field", "combo", row, "first"}));
    EXPECT_EQ(f.window->focus_state(), FocusState::keyboard);
  }
}

TEST(InitialFocus, AWindowFirstShownFocusesItsFirstStopWithoutARing) {
  auto page = [] {
    Ref<Element> root = make(Kind::stack_panel);
    (void)root->append_child(make(Kind::text_block));
    for (const char* name : {"a", "b"}) (void)root->append_child(named(Kind::button, name));
    return root;
  };
  {
    UiFixture f;
    f.window->set_content(page());
    f.settle();
    EXPECT_EQ(focused_name(f), "a");
    EXPECT_EQ(f.window->focus_state(), FocusState::programmatic);
    press(f, kKeyTab);
    EXPECT_EQ(focused_name(f), "b") << "Tab goes on from there";
  }
  {
    SCOPED_TRACE("focus the program gave before it shows stays");
    UiFixture f;
    f.window->set_content(page());
    f.window->update_layout();
    f.window->focus(*f.window->content()->children()[2]);
    f.settle();
    EXPECT_EQ(focused_name(f), "b");
  }
  {
    SCOPED_TRACE("a hidden window waits until it shows");
    UiFixture f;
    WindowFrame hidden = f.window->frame();
    hidden.visible = false;
    f.window->set_frame(hidden);
    f.window->set_content(page());
    f.settle();
    EXPECT_EQ(focused_name(f), "(none)");
    hidden.visible = true;
    f.window->set_frame(hidden);
    f.settle();
    EXPECT_EQ(focused_name(f), "a");
  }
  {
    SCOPED_TRACE("a stop that comes later takes nothing");
    UiFixture f;
    f.window->set_content(make(Kind::stack_panel));
    f.settle();
    (void)f.window->content()->append_child(named(Kind::button, "late"));
    f.settle();
    EXPECT_EQ(focused_name(f), "(none)");
  }
}

TEST(TabOrder, StaysInsideAnOpenDialog) {
  UiFixture f;
  Page p = form_page();
  f.window->set_content(p.root);
  f.settle();
  ContentDialogOptions options;
  options.title = "Leave?";
  options.primary_text = "Leave";
  options.close_text = "Stay";
  auto dialog = ContentDialog::make(options);
  ASSERT_TRUE(dialog->show(*p.root, [](DialogResult) {}));
  f.settle();
  std::vector<const Element*> seen;
  for (int i = 0; i < 4; ++i) {
    press(f, kKeyTab);
    seen.push_back(f.window->focused());
  }
  const Element* leave = dialog->button(DialogResult::primary);
  const Element* stay = dialog->button(DialogResult::none);
  EXPECT_EQ(seen, (std::vector<const Element*>{stay, leave, stay, leave}));
}

TEST(ListKeys, ArrowsHomeAndEndMoveAmongEnabledItemsEnterAndSpaceSelect) {
  UiFixture f;
  Ref<Element> root = make(Kind::stack_panel);
  Ref<Element> list = list_of({"a", "b", "c", "d"});
  list->children()[1]->set(Prop::is_enabled, false);
  (void)root->append_child(list);
  f.window->set_content(root);
  std::vector<std::int64_t> selections;
  list->add_handler(Event::selection_changed,
                    [&](Element& e, EventArgs&) { selections.push_back(e.get_int(Prop::selected_index)); });
  f.settle();
  press(f, kKeyTab);
  ASSERT_EQ(focused_name(f), "a");
  struct Case {
    std::uint32_t key;
    const char* focused;
  };
  for (const Case& c : {Case{kKeyDown, "c"}, Case{kKeyDown, "d"}, Case{kKeyDown, "d"}, Case{kKeyUp, "c"},
                        Case{kKeyUp, "a"}, Case{kKeyUp, "a"}, Case{kKeyEnd, "d"}, Case{kKeyHome, "a"}}) {
    press(f, c.key);
    EXPECT_EQ(focused_name(f), c.focused) << "after key " << c.key;
  }
  EXPECT_TRUE(selections.empty()) << "moving the focus selects nothing";
  press(f, kKeyDown);
  press(f, kKeyEnter);
  press(f, kKeyEnd);
  press(f, kKeySpace);
  EXPECT_EQ(selections, (std::vector<std::int64_t>{2, 3}));
  EXPECT_EQ(f.window->focus_state(), FocusState::keyboard);
}

TEST(FocusRestore, AControlLeavingWithFocusHandsItToThePlaceItLeft) {
  UiFixture f;
  Ref<Element> root = make(Kind::stack_panel), host = make(Kind::stack_panel), page = make(Kind::stack_panel);
  (void)root->append_child(named(Kind::button, "header"));
  (void)page->append_child(named(Kind::button, "save"));
  (void)host->append_child(page);
  (void)root->append_child(host);
  f.window->set_content(root);
  f.settle();
  ASSERT_TRUE(f.window->focus(*page->children()[0], FocusState::keyboard));

  // The page is swapped in one turn: the new page's first control takes focus.
  Ref<Element> next = make(Kind::stack_panel);
  (void)next->append_child(make(Kind::text_block));
  (void)next->append_child(named(Kind::button, "edit"));
  host->remove_child(*page);
  (void)host->append_child(next);
  f.settle();
  EXPECT_EQ(focused_name(f), "edit");
  EXPECT_EQ(f.window->focus_state(), FocusState::keyboard) << "the focus keeps the way it came";

  // Nothing focusable is left where it was: an ancestor further up has one.
  host->remove_child(*next);
  f.settle();
  EXPECT_EQ(focused_name(f), "header");

  // Focus given elsewhere in the meantime stands.
  Ref<Element> other = named(Kind::button, "other");
  (void)root->append_child(other);
  Ref<Element> last = named(Kind::button, "last");
  (void)host->append_child(last);
  f.settle();
  ASSERT_TRUE(f.window->focus(*last, FocusState::pointer));
  host->remove_child(*last);
  ASSERT_TRUE(f.window->focus(*other, FocusState::pointer));
  f.settle();
  EXPECT_EQ(focused_name(f), "other");
}

// Where the focused control left was hidden in the same turn: a control
// still there but hidden with it takes no focus, the nearest one shown does.
TEST(FocusRestore, AControlLeavingAPlaceHiddenMeanwhileHandsTheFocusToOneShown) {
  UiFixture f;
  Ref<Element> root = make(Kind::stack_panel), host = make(Kind::stack_panel), page = make(Kind::stack_panel);
  Ref<Element> save = named(Kind::button, "save");
  (void)root->append_child(named(Kind::button, "header"));
  (void)page->append_child(save);
  (void)page->append_child(named(Kind::button, "edit"));
  (void)host->append_child(page);
  (void)root->append_child(host);
  f.window->set_content(root);
  f.settle();
  ASSERT_TRUE(f.window->focus(*save, FocusState::keyboard));
  host->set(Prop::visibility, enum_value(Visibility::collapsed));
  (void)page->remove_child(*save);
  f.settle();
  EXPECT_EQ(focused_name(f), "header");
}

// A container that can only append places a child at an index by taking
// the later siblings out and appending them again; a focused box among them
// must not notice.
TEST(FocusRestore, AControlPutBackInTheSameTurnKeepsTheFocusQuietly) {
  UiFixture f;
  Ref<Element> root = make(Kind::stack_panel), row = make(Kind::stack_panel);
  Ref<Element> box = named(Kind::text_box, "box");
  (void)row->append_child(box);
  (void)root->append_child(named(Kind::button, "above"));
  (void)root->append_child(row);
  f.window->set_content(root);
  f.settle();
  ASSERT_TRUE(f.window->focus(*box, FocusState::keyboard));
  tc::inject_text(*f.window, "hello");
  f.settle();
  box->select_text(1, 4);
  std::vector<std::string> news;
  box->add_handler(Event::got_focus, [&](Element&, EventArgs&) { news.push_back("got"); });
  box->add_handler(Event::lost_focus, [&](Element&, EventArgs&) { news.push_back("lost"); });

  (void)root->insert_child(0, named(Kind::button, "inserted"));
  ASSERT_TRUE(root->remove_child(*row));
  EXPECT_EQ(f.window->focused(), nullptr) << "out of the tree, nothing has the focus";
  (void)root->append_child(row);
  EXPECT_EQ(focused_name(f), "box") << "back at once, before any input could go astray";
  f.settle();
  EXPECT_EQ(focused_name(f), "box");
  EXPECT_EQ(f.window->focus_state(), FocusState::keyboard);
  EXPECT_TRUE(news.empty());
  EXPECT_EQ(box->get_int(Prop::selection_start), 1);
  EXPECT_EQ(box->get_int(Prop::selection_end), 4);
  tc::inject_text(*f.window, "i");
  f.settle();
  EXPECT_EQ(box->get_string(Prop::text), "hio");

  // Put back only after a layout: the focus went to the place's first stop
  // and stays there.
  ASSERT_TRUE(root->remove_child(*row));
  f.settle();
  EXPECT_EQ(focused_name(f), "inserted");
  (void)root->append_child(row);
  f.settle();
  EXPECT_EQ(focused_name(f), "inserted");

  // Focus given elsewhere while it was out stands.
  ASSERT_TRUE(f.window->focus(*box, FocusState::pointer));
  ASSERT_TRUE(root->remove_child(*row));
  ASSERT_TRUE(f.window->focus(*root->children()[0], FocusState::pointer));
  (void)root->append_child(row);
  f.settle();
  EXPECT_EQ(focused_name(f), "inserted");
}

TEST(FocusRestore, AFocusedControlHiddenOrDisabledPassesTheFocusToTheNextOne) {
  for (const Prop change : {Prop::visibility, Prop::is_enabled}) {
    SCOPED_TRACE(change == Prop::visibility ? "hidden" : "disabled");
    UiFixture f;
    Ref<Element> root = make(Kind::stack_panel);
    for (const char* name : {"a", "b", "c"}) (void)root->append_child(named(Kind::button, name));
    f.window->set_content(root);
    f.settle();
    Element& b = *root->children()[1];
    ASSERT_TRUE(f.window->focus(b, FocusState::keyboard));
    if (change == Prop::visibility) b.set(Prop::visibility, enum_value(Visibility::collapsed));
    else b.set(Prop::is_enabled, false);
    f.settle();
    EXPECT_EQ(focused_name(f), "c");
    EXPECT_EQ(f.window->focus_state(), FocusState::keyboard);
    press(f, kKeyTab, kModShift);
    EXPECT_EQ(focused_name(f), "a") << "Shift+Tab passes the one that left";
  }
  {
    SCOPED_TRACE("its popup closed");
    UiFixture f;
    Ref<Element> root = make(Kind::stack_panel), popup = make(Kind::popup), b = named(Kind::button, "b");
    (void)popup->set_child(b);
    for (const Ref<Element>& e : {named(Kind::button, "a"), popup, named(Kind::button, "c")})
      (void)root->append_child(e);
    f.window->set_content(root);
    popup->set(Prop::is_open, true);
    f.settle();
    int clicks = 0;
    b->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
    ASSERT_TRUE(f.window->focus(*b, FocusState::keyboard));
    popup->set(Prop::is_open, false);
    f.settle();
    EXPECT_EQ(focused_name(f), "c");
    press(f, kKeyEnter);
    EXPECT_EQ(clicks, 0) << "a key reaches no control the closed popup hides";
  }
}

// A popup left open inside one that closes goes with it: Tab, clicks and keys
// reach none of its controls, and the focus it held passes on to the page.
TEST(FocusRestore, APopupLeftOpenInsideAClosedOneIsHiddenWithIt) {
  UiFixture f;
  Ref<Element> root = make(Kind::stack_panel), outer = make(Kind::popup), inner = make(Kind::popup);
  Ref<Element> rows = make(Kind::stack_panel), inside = box(Kind::button, 0, 0, 120, 40);
  inside->set(Prop::name, std::string("inside"));
  (void)inner->set_child(inside);
  (void)rows->append_child(inner);
  (void)outer->set_child(rows);
  (void)root->append_child(outer);
  (void)root->append_child(named(Kind::button, "page"));
  f.window->set_content(root);
  outer->set(Prop::is_open, true);
  inner->set(Prop::is_open, true);
  f.settle();
  int clicks = 0;
  inside->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
  ASSERT_TRUE(f.window->focus(*inside, FocusState::keyboard));
  const Point at = inside->transform_to_window().apply({60, 20});

  outer->set(Prop::is_open, false);
  f.settle();
  EXPECT_EQ(focused_name(f), "page") << "the focus passes on to the page";
  EXPECT_TRUE(f.window->open_popups().empty());
  for (int i = 0; i < 3; ++i) {
    press(f, kKeyTab);
    EXPECT_EQ(focused_name(f), "page") << "Tab stays on the page";
    press(f, kKeyEnter);
  }
  tc::click_at(*f.window, at);
  f.settle();
  EXPECT_EQ(clicks, 0) << "nothing presses a control the closed popup hides";
  EXPECT_EQ(focused_name(f), "page");
}

// A control inside a closed popup is nowhere on screen: focusing it fails
// and leaves the focus where it was, also when a dialog closing hands the
// focus back to it.
TEST(FocusRestore, AControlInAClosedPopupTakesNoFocus) {
  for (const bool by_dialog : {false, true}) {
    SCOPED_TRACE(by_dialog ? "a dialog hands it back" : "the program focuses it");
    UiFixture f;
    Ref<Element> root = make(Kind::grid), page = make(Kind::stack_panel), popup = make(Kind::popup);
    Ref<Element> hidden = named(Kind::button, "hidden");
    (void)popup->set_child(hidden);
    for (const Ref<Element>& e : {named(Kind::button, "first"), popup, named(Kind::button, "last")})
      (void)page->append_child(e);
    (void)root->append_child(page);
    f.window->set_content(root);
    popup->set(Prop::is_open, true);
    f.settle();
    int got = 0;
    hidden->add_handler(Event::got_focus, [&](Element&, EventArgs&) { ++got; });
    ASSERT_TRUE(f.window->focus(*page->children()[0], FocusState::keyboard));
    if (by_dialog) {
      ASSERT_TRUE(f.window->focus(*hidden, FocusState::keyboard));
      auto dialog = ContentDialog::make({"Leave?", nullptr, "Leave", "", "Stay"});
      ASSERT_TRUE(dialog->show(*root, [](DialogResult) {}));
      f.settle();
      got = 0;
      popup->set(Prop::is_open, false);
      press(f, kKeyEscape);
      EXPECT_FALSE(dialog->is_showing());
      EXPECT_EQ(focused_name(f), "first") << "the page's first control takes the focus";
    } else {
      popup->set(Prop::is_open, false);
      f.settle();
      EXPECT_FALSE(f.window->focus(*hidden, FocusState::keyboard));
      EXPECT_EQ(focused_name(f), "first");
    }
    EXPECT_EQ(got, 0) << "the hidden control never hears it has the focus";
  }
}

// A control that opens a flyout, where its open state and its value live.
struct Owner {
  Kind kind;
  Prop open, value;
};
const Owner kOwners[] = {{Kind::combo_box, Prop::is_drop_down_open, Prop::selected_index},
                         {Kind::calendar_date_picker, Prop::is_calendar_open, Prop::date},
                         {Kind::auto_suggest_box, Prop::is_suggestion_list_open, Prop::text}};

// The owner's control between two buttons, its flyout opened by a click
// (and typing, for suggestions), counting the Closed events it raises.
struct OpenFlyout : UiFixture {
  explicit OpenFlyout(const Owner& owner) : control(box(owner.kind, 10, 10, 160, 32)) {
    for (const char* s : {"Paris", "Prague"}) {
      if (owner.kind == Kind::calendar_date_picker) break;
      Ref<Element> item = make(owner.kind == Kind::combo_box ? Kind::combo_box_item : Kind::text_block);
      item->set(Prop::text, std::string(s));
      (void)control->append_child(item);
    }
    for (const Ref<Element>& e : {before, control, after}) (void)root->append_child(e);
    window->set_content(root);
    settle();
    closed_look = window->snapshot();
    control->add_handler(Event::closed, [this](Element&, EventArgs&) { ++closed; });
    tc::click_at(*window, {50, 26});
    if (owner.kind == Kind::auto_suggest_box) tc::inject_text(*window, "P");
    settle();
  }
  // Whether the window shows what it showed before the flyout opened, below
  // the control, where the flyout draws.
  bool looks_closed() {
    const Bitmap now = window->snapshot();
    for (int y = 50; y < 100; y += 5)
      if (!std::equal(now.pixel(60, y), now.pixel(60, y) + 4, closed_look.pixel(60, y))) return false;
    return true;
  }
  Ref<Element> control;
  Ref<Element> root = make(Kind::canvas), before = box(Kind::button, 300, 10, 80, 32);
  Ref<Element> after = box(Kind::button, 300, 250, 80, 32);
  Bitmap closed_look;
  int closed = 0;
};

// A flyout a control opened closes, unchanged, as on Escape, once the focus
// leaves the control: by Tab either way or the program; and on a click
// elsewhere.
// With no other control to pass it to, the focus is given up: a control the
// user cannot see or use must not go on taking keys and typing.
TEST(FocusRestore, AFocusedControlHiddenOrDisabledWithNoOtherToTakeTheFocusGivesItUp) {
  enum class Change { hidden, disabled, popup_closed };
  const struct {
    const char* what;
    Change change;
    Kind focused;
  } cases[] = {
      {"a button hidden", Change::hidden, Kind::button},
      {"a text box hidden", Change::hidden, Kind::text_box},
      {"a button disabled", Change::disabled, Kind::button},
      {"a text box disabled", Change::disabled, Kind::text_box},
      {"a button whose popup closed", Change::popup_closed, Kind::button},
      {"a text box whose popup closed", Change::popup_closed, Kind::text_box},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UiFixture f;
    Ref<Element> root = make(Kind::stack_panel), popup = make(Kind::popup), holder = make(Kind::stack_panel);
    Ref<Element> control = named(c.focused, "control");
    (void)holder->append_child(control);
    (void)root->append_child(make(Kind::text_block));
    if (c.change == Change::popup_closed) {
      (void)popup->set_child(holder);
      (void)root->append_child(popup);
      popup->set(Prop::is_open, true);
    } else {
      (void)root->append_child(holder);
    }
    f.window->set_content(root);
    f.settle();
    ASSERT_TRUE(f.window->focus(*control, FocusState::keyboard));
    int clicks = 0, lost = 0;
    control->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
    control->add_handler(Event::lost_focus, [&](Element&, EventArgs&) { ++lost; });
    switch (c.change) {
      case Change::hidden: holder->set(Prop::visibility, enum_value(Visibility::collapsed)); break;
      case Change::disabled: control->set(Prop::is_enabled, false); break;
      case Change::popup_closed: popup->set(Prop::is_open, false); break;
    }
    f.settle();
    EXPECT_EQ(focused_name(f), "(none)");
    EXPECT_EQ(lost, 1) << "the control hears that it lost the focus";
    press(f, kKeyEnter);
    press(f, kKeySpace);
    tc::inject_text(*f.window, "typed");
    f.settle();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(control->get_string(Prop::text), "");
  }
}

TEST(FocusLightDismiss, AFlyoutClosesUnchangedWhenTheFocusLeavesItsOwner) {
  enum class Leave { tab, shift_tab, click, program };
  for (const Owner& owner : kOwners)
    for (Leave leave : {Leave::tab, Leave::shift_tab, Leave::click, Leave::program}) {
      SCOPED_TRACE(std::string(kind_name(owner.kind)) + " left by " + std::to_string(int(leave)));
      OpenFlyout f(owner);
      ASSERT_TRUE(f.control->get_bool(owner.open));
      ASSERT_EQ(f.window->focused(), f.control.get()) << "a click focuses the control it opens";
      const Value value = f.control->get(owner.value);
      switch (leave) {
        case Leave::tab: press(f, kKeyTab); break;
        case Leave::shift_tab: press(f, kKeyTab, kModShift); break;
        case Leave::click: tc::click_at(*f.window, {340, 270}); break;
        case Leave::program: f.window->focus(*f.before); break;
      }
      f.settle();
      // A list or calendar is light-dismissed: its layer takes the click, and
      // the focus stays. A suggestion list lets the click through.
      if (leave == Leave::click && owner.kind != Kind::auto_suggest_box) {
        EXPECT_EQ(f.window->focused(), f.control.get());
      } else {
        EXPECT_NE(f.window->focused(), f.control.get());
      }
      EXPECT_FALSE(f.control->get_bool(owner.open));
      EXPECT_EQ(f.control->get(owner.value), value);
      if (owner.kind != Kind::auto_suggest_box) {
        EXPECT_EQ(f.closed, 1) << "Closed, as Escape raises it";
      }
    }
}

// A control taken out of the tree with its flyout open closes it, unchanged:
// put back, it shows closed and its flyout is gone.
TEST(FocusLightDismiss, AFlyoutClosesWhenItsOwnerLeavesTheTree) {
  for (const Owner& owner : kOwners) {
    SCOPED_TRACE(kind_name(owner.kind));
    OpenFlyout f(owner);
    ASSERT_TRUE(f.control->get_bool(owner.open));
    ASSERT_FALSE(f.looks_closed());
    const Value value = f.control->get(owner.value);
    ASSERT_TRUE(f.root->remove_child(*f.control));
    f.settle();
    EXPECT_FALSE(f.control->get_bool(owner.open));
    ASSERT_TRUE(f.root->append_child(f.control));
    f.settle();
    EXPECT_FALSE(f.control->get_bool(owner.open));
    EXPECT_TRUE(f.looks_closed());
    EXPECT_EQ(f.control->get(owner.value), value);
    if (owner.kind != Kind::auto_suggest_box) {
      EXPECT_EQ(f.closed, 1) << "Closed, once";
    }
  }
}

TEST(FocusScroll, KeyboardFocusScrollsTheControlIntoView) {
  UiFixture f;
  Ref<Element> viewer = make(Kind::scroll_viewer);
  viewer->set(Prop::height, 100.0);
  Ref<Element> column = make(Kind::stack_panel);
  std::vector<Ref<Element>> buttons;
  for (int i = 0; i < 10; ++i) {
    buttons.push_back(make(Kind::button));
    buttons.back()->set(Prop::height, 40.0);
    (void)column->append_child(buttons.back());
  }
  (void)viewer->set_child(column);
  f.window->set_content(viewer);
  f.settle();
  auto shown_whole = [&](const Element& e) {
    const double top = e.transform_to_window().apply({0, 0}).y;
    return top >= 0 && top + e.actual_size().height <= 100;
  };
  for (int i = 0; i < 4; ++i) press(f, kKeyTab);  // from the first, focused as the window showed
  ASSERT_EQ(f.window->focused(), buttons[4].get());
  f.settle();
  EXPECT_DOUBLE_EQ(viewer->scroll().vertical_offset, 100) << "the fifth button's bottom meets the view's";
  EXPECT_TRUE(shown_whole(*buttons[4]));
  press(f, kKeyTab, kModShift);
  press(f, kKeyTab, kModShift);
  press(f, kKeyTab, kModShift);
  f.settle();
  EXPECT_TRUE(shown_whole(*buttons[1])) << "and back up";
  EXPECT_DOUBLE_EQ(viewer->scroll().vertical_offset, 40);
}

// Shows a view 100 pixels tall over a column of a 300-pixel text and then
// `control`, and answers the view.
Ref<Element> view_over_text_then(UiFixture& f, const Ref<Element>& control) {
  Ref<Element> viewer = make(Kind::scroll_viewer);
  viewer->set(Prop::height, 100.0);
  Ref<Element> column = make(Kind::stack_panel);
  Ref<Element> text = make(Kind::text_block);
  text->set(Prop::height, 300.0);
  (void)column->append_child(text);
  (void)column->append_child(control);
  (void)viewer->set_child(column);
  f.window->set_content(viewer);
  f.settle();
  return viewer;
}

// Tab on the window's only stop keeps the focus there and shows its ring:
// scrolled out of view, the control comes back into it as any control Tab
// reaches does.
TEST(FocusScroll, TabOnTheOnlyStopScrollsItIntoView) {
  UiFixture f;
  Ref<Element> button = make(Kind::button);
  button->set(Prop::height, 40.0);
  const Ref<Element> viewer = view_over_text_then(f, button);
  ASSERT_EQ(f.window->focused(), button.get()) << "focused as the window showed, without scrolling";
  ASSERT_DOUBLE_EQ(viewer->scroll().vertical_offset, 0);
  press(f, kKeyTab);
  f.settle();
  ASSERT_EQ(f.window->focused(), button.get());
  EXPECT_EQ(f.window->focus_state(), FocusState::keyboard);
  EXPECT_DOUBLE_EQ(viewer->scroll().vertical_offset, 240) << "the button's bottom meets the view's";
}

// A control taller than the view shows its start: reached from above, the
// view stops where the control begins, not where it ends.
TEST(FocusScroll, AControlTallerThanTheViewShowsItsStart) {
  UiFixture f;
  Ref<Element> tall = make(Kind::button);
  tall->set(Prop::height, 150.0);
  const Ref<Element> viewer = view_over_text_then(f, tall);
  ASSERT_EQ(f.window->focused(), tall.get());
  press(f, kKeyTab);
  f.settle();
  EXPECT_DOUBLE_EQ(viewer->scroll().vertical_offset, 300);
}

// A page scrolled by a viewer 100 high over 400 of text, with an open popup
// at the top of its content holding `rows`: the popup's rows show below
// the viewer, over the window. Answers the page's viewer.
Ref<Element> show_page_with_popup(UiFixture& f, Ref<Element> rows) {
  Ref<Element> viewer = make(Kind::scroll_viewer);
  viewer->set(Prop::height, 100.0);
  Ref<Element> column = make(Kind::stack_panel);
  Ref<Element> text = make(Kind::text_block);
  text->set(Prop::height, 400.0);
  (void)column->append_child(text);
  Ref<Element> popup = make(Kind::popup);
  (void)popup->set_child(rows);
  popup->set(Prop::vertical_offset, 150.0);
  (void)column->insert_child(0, popup);
  (void)viewer->set_child(column);
  f.window->set_content(viewer);
  popup->set(Prop::is_open, true);
  f.settle();
  return viewer;
}

// A column of `count` buttons 40 high.
Ref<Element> button_column(std::vector<Ref<Element>>& buttons, int count) {
  Ref<Element> rows = make(Kind::stack_panel);
  for (int i = 0; i < count; ++i) {
    buttons.push_back(make(Kind::button));
    buttons.back()->set(Prop::height, 40.0);
    (void)rows->append_child(buttons.back());
  }
  return rows;
}

// A popup shows over the page, outside the page's scroll viewers: the focus
// moving among its controls leaves the page where it was.
TEST(FocusScroll, FocusInsideAPopupLeavesThePagesViewersWhereTheyAre) {
  UiFixture f;
  std::vector<Ref<Element>> buttons;
  Ref<Element> viewer = show_page_with_popup(f, button_column(buttons, 2));
  ASSERT_EQ(f.window->focused(), buttons[0].get()) << "the open popup keeps the focus";
  for (int i = 0; i < 3; ++i) {
    press(f, kKeyTab);
    f.settle();
    EXPECT_DOUBLE_EQ(viewer->scroll().vertical_offset, 0) << "after Tab " << i;
  }
  EXPECT_EQ(f.window->focused(), buttons[1].get());
}

// A scroll viewer inside a popup is the popup's own: the focus moving
// down its controls, either way, scrolls it, and still not the page.
TEST(FocusScroll, FocusInsideAPopupScrollsTheViewersWithinIt) {
  UiFixture f;
  Ref<Element> inner = make(Kind::scroll_viewer);
  inner->set(Prop::height, 80.0);
  std::vector<Ref<Element>> buttons;
  (void)inner->set_child(button_column(buttons, 4));
  Ref<Element> viewer = show_page_with_popup(f, inner);
  ASSERT_EQ(f.window->focused(), buttons[0].get());
  for (int i = 1; i < 4; ++i) {
    press(f, kKeyTab);
    f.settle();
    ASSERT_EQ(f.window->focused(), buttons[std::size_t(i)].get());
    EXPECT_DOUBLE_EQ(inner->scroll().vertical_offset, i * 40.0 - 40) << "after Tab " << i;
  }
  press(f, kKeyTab, kModShift);
  press(f, kKeyTab, kModShift);
  press(f, kKeyTab, kModShift);
  f.settle();
  ASSERT_EQ(f.window->focused(), buttons[0].get());
  EXPECT_DOUBLE_EQ(inner->scroll().vertical_offset, 0);
  EXPECT_DOUBLE_EQ(viewer->scroll().vertical_offset, 0);
}

TEST(FocusVisual, ARingShowsOnlyWhileTheFocusCameFromTheKeyboard) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas);
  Ref<Element> button = box(Kind::button, 40, 40, 100, 32);
  (void)root->append_child(button);
  f.window->set_content(root);
  f.settle();
  // Two pixels left of the button's edge, half way down: inside the outer ring.
  constexpr int kX = 38, kY = 56;
  const int page = darkness(f.window->snapshot(), kX, kY);

  press(f, kKeyTab);
  ASSERT_EQ(f.window->focused(), button.get());
  EXPECT_GT(darkness(f.window->snapshot(), kX, kY), page + 100) << "keyboard focus draws the ring";

  tc::click_at(*f.window, {90, 56});
  f.settle();
  ASSERT_EQ(f.window->focus_state(), FocusState::pointer);
  EXPECT_EQ(darkness(f.window->snapshot(), kX, kY), page) << "a click on the focused button hides it";
}

// Arrows move the focus off the list's stop without selecting: Tab and
// Shift+Tab still leave the list from there.
TEST(TabOrder, LeavesAListFromAnyItemTheArrowsReached) {
  struct Case {
    std::int64_t selected;
    std::uint32_t arrow;
    int times;
    bool back;
    const char* lands;
  };
  for (const Case& c : {Case{0, kKeyDown, 1, false, "combo"}, Case{0, kKeyDown, 2, true, "first"},
                        Case{-1, kKeyDown, 2, false, "combo"}, Case{2, kKeyUp, 1, false, "combo"},
                        Case{2, kKeyUp, 2, true, "first"}}) {
    SCOPED_TRACE(std::to_string(c.selected) + " moved " + std::to_string(c.times) + (c.back ? " back" : ""));
    UiFixture f;
    Page p = form_page();
    p.list->set(Prop::selected_index, c.selected);
    f.window->set_content(p.root);
    f.settle();
    press(f, kKeyTab);
    for (int i = 0; i < c.times; ++i) press(f, c.arrow);
    const Element* stop = p.list->children()[std::size_t(std::max<std::int64_t>(c.selected, 0))].get();
    ASSERT_EQ(f.window->focused()->parent(), p.list.get());
    ASSERT_NE(f.window->focused(), stop) << "the arrows moved off the list's stop";
    press(f, kKeyTab, c.back ? kModShift : Modifier{});
    EXPECT_EQ(focused_name(f), c.lands);
  }
}

}  // namespace
}  // namespace orv_ui

namespace orv_ui {
namespace {

// Europe (Rome, Paris) and Asia (Tokyo), between a button and a field.
struct TreePage {
  Ref<Element> root = make(Kind::stack_panel);
  std::shared_ptr<TreeView> tree = TreeView::create();
  std::vector<std::pair<std::string, std::shared_ptr<TreeViewNode>>> nodes;

  TreePage() {
    auto add = [&](TreeViewNode& parent, const char* name) -> TreeViewNode& {
      auto node = std::make_shared<TreeViewNode>();
      nodes.emplace_back(name, node);
      tree->append(parent, node);
      return *node;
    };
    TreeViewNode& europe = add(tree->root_node(), "Europe");
    add(europe, "Rome");
    add(europe, "Paris");
    add(add(tree->root_node(), "Asia"), "Tokyo");
    (void)root->append_child(named(Kind::button, "first"));
    (void)root->append_child(Ref<Element>(&tree->root()));
    (void)root->append_child(named(Kind::text_box, "field"));
  }
  // The focused element by name, a row by its node's.
  std::string focused(const UiFixture& f) const {
    for (const auto& [name, node] : nodes)
      if (f.window->focused() && f.window->focused() == tree->container_from_node(*node)) return name;
    return focused_name(f);
  }
  std::vector<std::string> selected() const {
    std::vector<std::string> names;
    for (const TreeViewNode* chosen : tree->selected_nodes())
      for (const auto& [name, node] : nodes)
        if (node.get() == chosen) names.push_back(name);
    return names;
  }
};

// The tree is one stop in tab order, at its current row; the arrows walk
// the shown rows, open and close them, and Enter selects.
TEST(TreeKeys, TheTreeIsOneStopWhoseArrowsWalkOpenAndCloseItsRows) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    UiFixture f;
    TreePage p;
    if (rtl) p.root->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
    f.window->set_content(p.root);
    f.settle();
    const std::uint32_t enter = rtl ? kKeyLeft : kKeyRight, leave = rtl ? kKeyRight : kKeyLeft;
    std::vector<std::string> seen{p.focused(f)};
    const auto step = [&](std::uint32_t key, std::uint32_t modifiers = 0) {
      press(f, key, modifiers);
      seen.push_back(p.focused(f));
    };
    step(kKeyTab);                 // the first row stands for the tree
    step(kKeyTab);                 // past the expanders, out of the tree
    step(kKeyTab, kModShift);      // back to the tree's row
    step(enter);                   // opens Europe
    step(enter);                   // into Rome
    step(kKeyDown);
    step(kKeyDown);                // Asia, after Europe's last child
    step(leave);                   // Asia is closed and at the top: nothing
    step(kKeyUp);
    step(leave);                   // up to Europe
    step(leave);                   // closes it
    step(kKeyDown);                // Asia, right below
    step(kKeyEnter);
    step(kKeyHome);
    step(kKeyEnd);
    step(kKeyTab);
    step(kKeyTab, kModShift);      // back at the row the arrows left
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "Europe", "field", "Europe", "Europe", "Rome", "Paris",
                                              "Asia", "Asia", "Paris", "Europe", "Europe", "Asia", "Asia", "Europe",
                                              "Asia", "field", "Asia"}));
    EXPECT_EQ(p.selected(), std::vector<std::string>{"Asia"}) << "only Enter selected";
    EXPECT_EQ(f.window->focus_state(), FocusState::keyboard);

    // A row tapped takes the focus, and Tab comes back to it.
    const Element& europe = *p.tree->container_from_node(*p.nodes[0].second);
    const Size size = europe.actual_size();
    tc::click_at(*f.window, europe.transform_to_window().apply({size.width / 2, size.height / 2}));
    f.settle();
    seen = {p.focused(f)};
    step(kKeyTab);
    step(kKeyTab, kModShift);
    EXPECT_EQ(seen, (std::vector<std::string>{"Europe", "field", "Europe"}));
    EXPECT_EQ(p.selected(), std::vector<std::string>{"Europe"});
  }
}

}  // namespace
}  // namespace orv_ui
