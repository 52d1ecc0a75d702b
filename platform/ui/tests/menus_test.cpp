// Flyouts, submenus and their accelerators, and content dialogs, driven
// by injected input on a headless window.

#include <gtest/gtest.h>

#include <array>

#include "orv/ui/content_dialog.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/window_message.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::make;
using testing_support::UiFixture;

MenuEntry item(std::string text, std::vector<std::string>* chosen, std::vector<Accelerator> keys = {}) {
  MenuEntry e;
  e.text = text;
  e.accelerators = std::move(keys);
  e.on_invoke = [chosen, text](Element&) { chosen->push_back(text); };
  return e;
}

// A menu of a row "Top" and a submenu "More" holding a row "Deep".
Ref<Element> top_and_more_menu(std::vector<std::string>* chosen) {
  MenuEntry more;
  more.type = MenuEntry::Type::submenu;
  more.text = "More";
  more.items = {item("Deep", chosen)};
  return make_menu_flyout({item("Top", chosen), more});
}

struct MenuFixture : UiFixture {
  MenuFixture() {
    root = make(Kind::canvas);
    window->set_content(root);
    settle();
  }
  Ref<Element> root;
  std::vector<std::string> chosen;
};

TEST(MenuFlyouts, SubmenusCloseWithTheChoice) {
  MenuFixture f;
  MenuEntry more;
  more.type = MenuEntry::Type::submenu;
  more.text = "More";
  more.items = {item("Deep", &f.chosen, {{'D', kModControl}})};
  Ref<Element> flyout = make_menu_flyout({item("Top", &f.chosen), more});
  ASSERT_TRUE(show_menu_flyout(*flyout, *f.root, {10, 10}));
  f.settle();
  std::vector<MenuRow> rows = menu_rows(*flyout);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_NE(rows[1].submenu, nullptr);
  ASSERT_TRUE(choose_menu_row(*flyout, 1));  // opens the submenu beside its row
  Element* sub = rows[1].submenu;
  EXPECT_TRUE(is_menu_flyout_open(*sub));
  EXPECT_EQ(menu_rows(*sub)[0].accelerator_text, "Ctrl+D");
  ASSERT_TRUE(choose_menu_row(*sub, 0));
  EXPECT_EQ(f.chosen, std::vector<std::string>{"Deep"});
  EXPECT_FALSE(is_menu_flyout_open(*sub));
  EXPECT_FALSE(is_menu_flyout_open(*flyout));
  EXPECT_TRUE(f.window->open_popups().empty());
}

// Along the reading direction the arrows go into a submenu, focusing its
// first row, and back out to the row that opened it; a row without a
// submenu and the outermost menu do nothing with them.
TEST(MenuFlyouts, TheArrowsAlongTheReadingDirectionOpenAndCloseSubmenus) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    MenuFixture f;
    f.root->set(Prop::flow_direction, enum_value(rtl ? FlowDirection::right_to_left : FlowDirection::left_to_right));
    Ref<Element> anchor = testing_support::box(Kind::button, 150, 10, 80, 30);
    ASSERT_TRUE(f.root->append_child(anchor));
    f.settle();
    Ref<Element> flyout = top_and_more_menu(&f.chosen);
    ASSERT_TRUE(show_menu_flyout_below(*flyout, *anchor));
    f.settle();
    const std::vector<MenuRow> rows = menu_rows(*flyout);
    Element& sub = *rows[1].submenu;
    const std::uint32_t in = rtl ? kKeyLeft : kKeyRight, out = rtl ? kKeyRight : kKeyLeft;

    testing_support::press(f, in);
    EXPECT_FALSE(is_menu_flyout_open(sub)) << "the row has no submenu";
    testing_support::press(f, out);
    EXPECT_TRUE(is_menu_flyout_open(*flyout)) << "the outermost menu stays";
    EXPECT_EQ(f.window->focused(), rows[0].element);

    testing_support::press(f, kKeyDown);
    testing_support::press(f, in);
    ASSERT_TRUE(is_menu_flyout_open(sub));
    EXPECT_EQ(f.window->focused(), menu_rows(sub)[0].element);
    testing_support::press(f, out);
    EXPECT_FALSE(is_menu_flyout_open(sub));
    EXPECT_TRUE(is_menu_flyout_open(*flyout));
    EXPECT_EQ(f.window->focused(), rows[1].element);
    EXPECT_TRUE(f.chosen.empty());
  }
}

// The access keys of the bar's open menus, in order.
std::string open_menus(const Element& bar) {
  std::string keys;
  for (std::size_t i = 0; i < menu_bar_buttons(bar).size(); ++i)
    if (is_menu_flyout_open(*menu_bar_flyout(bar, i))) keys += menu_bar_access_key(bar, i);
  return keys;
}

// In an open menu of a menu bar the arrows across the reading direction go
// on to the neighbouring menu, wrapping around at the ends, unless they open
// or close a submenu; Escape then leaves the focus on the last one's button.
TEST(MenuFlyouts, TheArrowsGoOnToTheNeighbouringMenusOfTheBar) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    MenuFixture f;
    f.root->set(Prop::flow_direction, enum_value(rtl ? FlowDirection::right_to_left : FlowDirection::left_to_right));
    MenuEntry more;
    more.type = MenuEntry::Type::submenu;
    more.text = "More";
    more.items = {item("Deep", &f.chosen)};
    Ref<Element> bar = make_menu_bar({{"File", "F", {item("New", &f.chosen)}},
                                      {"Edit", "E", {item("Copy", &f.chosen), more}},
                                      {"View", "V", {item("Zoom", &f.chosen)}}});
    ASSERT_TRUE(f.root->append_child(bar));
    f.settle();
    const auto menu = [&](std::size_t i) -> Element& { return *menu_bar_flyout(*bar, i); };
    const std::uint32_t onward = rtl ? kKeyLeft : kKeyRight, back = rtl ? kKeyRight : kKeyLeft;

    ASSERT_TRUE(open_menu_by_access_key(*bar, "F"));
    f.settle();
    testing_support::press(f, onward);
    EXPECT_EQ(open_menus(*bar), "E");
    EXPECT_EQ(f.window->focused(), menu_rows(menu(1))[0].element);

    testing_support::press(f, kKeyDown);
    testing_support::press(f, onward);
    Element& sub = *menu_rows(menu(1))[1].submenu;
    EXPECT_TRUE(is_menu_flyout_open(sub)) << "the row's submenu opens instead";
    EXPECT_EQ(open_menus(*bar), "E");
    testing_support::press(f, back);
    EXPECT_FALSE(is_menu_flyout_open(sub));
    EXPECT_EQ(open_menus(*bar), "E") << "the submenu closes first";

    testing_support::press(f, back);
    EXPECT_EQ(open_menus(*bar), "F");
    testing_support::press(f, back);
    EXPECT_EQ(open_menus(*bar), "V") << "around the start";
    EXPECT_EQ(f.window->focused(), menu_rows(menu(2))[0].element);
    testing_support::press(f, onward);
    EXPECT_EQ(open_menus(*bar), "F") << "around the end";

    testing_support::press(f, kKeyEscape);
    EXPECT_EQ(open_menus(*bar), "");
    EXPECT_EQ(f.window->focused(), menu_bar_buttons(*bar)[0]);
    EXPECT_TRUE(f.chosen.empty());
  }
}

// A menu of the bar with nothing to choose could not take the focus from
// the arrow: the arrows pass over it, and stay in the open menu when no
// other has anything to choose.
TEST(MenuFlyouts, TheArrowsPassOverABarMenuWithNothingToChoose) {
  MenuFixture f;
  MenuEntry copy = item("Copy", &f.chosen), paste = item("Paste", &f.chosen);
  copy.enabled = paste.enabled = false;
  Ref<Element> bar = make_menu_bar({{"File", "F", {item("New", &f.chosen)}},
                                    {"Edit", "E", {copy, paste}},
                                    {"View", "V", {item("Zoom", &f.chosen)}}});
  ASSERT_TRUE(f.root->append_child(bar));
  f.settle();
  const auto first_row = [&](std::size_t i) { return menu_rows(*menu_bar_flyout(*bar, i))[0].element; };

  ASSERT_TRUE(open_menu_by_access_key(*bar, "F"));
  f.settle();
  testing_support::press(f, kKeyRight);
  EXPECT_EQ(open_menus(*bar), "V");
  EXPECT_EQ(f.window->focused(), first_row(2));
  testing_support::press(f, kKeyLeft);
  EXPECT_EQ(open_menus(*bar), "F");
  EXPECT_EQ(f.window->focused(), first_row(0));

  // With Zoom disabled too, only File has anything to choose.
  menu_rows(*menu_bar_flyout(*bar, 2))[0].element->set(Prop::is_enabled, false);
  for (const std::uint32_t key : {kKeyRight, kKeyLeft}) {
    testing_support::press(f, key);
    EXPECT_EQ(open_menus(*bar), "F");
    EXPECT_EQ(f.window->focused(), first_row(0));
  }
  testing_support::press(f, kKeyEscape);
  EXPECT_EQ(open_menus(*bar), "");
  EXPECT_EQ(f.window->focused(), menu_bar_buttons(*bar)[0]);
}

// Pointer presses light-dismiss only the menus they miss: one in a submenu
// leaves the menu it came from open, so a click chooses the submenu's row;
// one in the menu closes just its submenu.
TEST(MenuFlyouts, ClicksReachSubmenuRows) {
  MenuFixture f;
  Ref<Element> flyout = top_and_more_menu(&f.chosen);
  ASSERT_TRUE(show_menu_flyout(*flyout, *f.root, {10, 10}));
  f.settle();
  auto click = [&](const Element& row) {
    test_control::click_at(*f.window, row.transform_to_window().apply({10, 10}));
    f.settle();
  };
  const std::vector<MenuRow> rows = menu_rows(*flyout);
  Element& sub = *rows[1].submenu;
  click(*rows[1].element);
  ASSERT_TRUE(is_menu_flyout_open(sub));
  test_control::inject_pointer(*f.window, PointerPhase::down, rows[0].element->transform_to_window().apply({10, 10}));
  f.settle();
  EXPECT_TRUE(is_menu_flyout_open(*flyout));
  EXPECT_FALSE(is_menu_flyout_open(sub));
  test_control::inject_pointer(*f.window, PointerPhase::up, {390, 290});  // released away: nothing chosen
  f.settle();
  EXPECT_TRUE(f.chosen.empty());
  click(*rows[1].element);
  click(*menu_rows(sub)[0].element);
  EXPECT_EQ(f.chosen, std::vector<std::string>{"Deep"});
  EXPECT_TRUE(f.window->open_popups().empty());
}

// A press that light-dismisses a flyout is taken by the dismissing layer,
// release and all: the button under it is not clicked until the next press.
// A menu lets the press through to what lies under it.
TEST(LightDismiss, AFlyoutTakesThePressThatClosesItAMenuLetsItThrough) {
  for (const bool menu : {false, true}) {
    SCOPED_TRACE(menu ? "menu" : "flyout");
    MenuFixture f;
    Ref<Element> button = make(Kind::button);
    button->set(Prop::canvas_left, 200.0);
    button->set(Prop::canvas_top, 200.0);
    button->set(Prop::width, 100.0);
    button->set(Prop::height, 40.0);
    int clicks = 0;
    button->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
    ASSERT_TRUE(f.root->append_child(button));
    Ref<Element> popup = menu ? make_menu_flyout({item("Top", &f.chosen)}) : make(Kind::popup);
    if (menu) {
      ASSERT_TRUE(show_menu_flyout(*popup, *f.root, {10, 10}));
    } else {
      Ref<Element> body = make(Kind::border);
      body->set(Prop::width, 80.0);
      body->set(Prop::height, 40.0);
      ASSERT_TRUE(popup->set_child(body));
      popup->set(Prop::is_light_dismiss_enabled, true);
      ASSERT_TRUE(f.root->append_child(popup));
      popup->set(Prop::is_open, true);
    }
    f.settle();
    ASSERT_EQ(f.window->open_popups().size(), 1u);
    test_control::click_at(*f.window, {250, 220});
    f.settle();
    EXPECT_TRUE(f.window->open_popups().empty());
    EXPECT_EQ(clicks, menu ? 1 : 0);
    test_control::click_at(*f.window, {250, 220});
    f.settle();
    EXPECT_EQ(clicks, menu ? 2 : 1);
  }
}

// A combo box's list and a date picker's calendar are light-dismissed as a
// flyout is: the press that closes them, release and all, reaches nothing
// under it, not even another combo box; a flyout they opened in stays open.
// An auto-suggest box's list closes with the press that goes on, as it only
// follows the typing; a flyout it is in takes that press.
TEST(LightDismiss, AListOrCalendarTakesThePressThatClosesIt) {
  struct Case {
    const char* name;
    Kind kind;
    Prop open;
    bool takes;
  };
  const Case cases[] = {
      {"combo box", Kind::combo_box, Prop::is_drop_down_open, true},
      {"date picker", Kind::calendar_date_picker, Prop::is_calendar_open, true},
      {"auto-suggest box", Kind::auto_suggest_box, Prop::is_suggestion_list_open, false},
  };
  for (const Case& c : cases) {
    for (const bool in_flyout : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (in_flyout ? " in a flyout" : ""));
      MenuFixture f;
      Ref<Element> button = testing_support::box(Kind::button, 250, 240, 100, 40);
      int clicks = 0, presses = 0, releases = 0;
      button->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
      button->add_handler(Event::pointer_pressed, [&](Element&, EventArgs&) { ++presses; });
      button->add_handler(Event::pointer_released, [&](Element&, EventArgs&) { ++releases; });
      ASSERT_TRUE(f.root->append_child(button));
      Ref<Element> other = testing_support::box(Kind::combo_box, 250, 190, 100, 32);
      (void)other->append_child(make(Kind::combo_box_item));
      ASSERT_TRUE(f.root->append_child(other));
      Ref<Element> owner = testing_support::box(c.kind, 0, 0, 120, 32);
      for (int i = 0; i < 2; ++i)
        (void)owner->append_child(make(c.kind == Kind::combo_box ? Kind::combo_box_item : Kind::text_block));
      Ref<Element> popup = make(Kind::popup);
      if (in_flyout) {
        Ref<Element> body = make(Kind::canvas);
        body->set(Prop::width, 130.0);
        body->set(Prop::height, 40.0);
        ASSERT_TRUE(body->append_child(owner));
        ASSERT_TRUE(popup->set_child(body));
        popup->set(Prop::is_light_dismiss_enabled, true);
        ASSERT_TRUE(f.root->append_child(popup));
        popup->set(Prop::is_open, true);
      } else {
        owner->set(Prop::canvas_left, 10.0);
        owner->set(Prop::canvas_top, 10.0);
        ASSERT_TRUE(f.root->append_child(owner));
      }
      f.settle();
      owner->set(c.open, true);
      f.settle();
      test_control::click_at(*f.window, {300, 260});
      f.settle();
      const bool taken = c.takes || in_flyout;
      EXPECT_FALSE(owner->get_bool(c.open));
      EXPECT_EQ(clicks, taken ? 0 : 1);
      EXPECT_EQ(presses, releases);
      EXPECT_EQ(popup->get_bool(Prop::is_open), in_flyout && c.takes);
      // Another combo box is pressed through the list's layer too.
      owner->set(c.open, true);
      f.settle();
      test_control::click_at(*f.window, {300, 205});
      f.settle();
      EXPECT_EQ(other->get_bool(Prop::is_drop_down_open), !c.takes);
      other->set(Prop::is_drop_down_open, false);
      // With nothing left to dismiss, the next press reaches the button.
      popup->set(Prop::is_open, false);
      test_control::click_at(*f.window, {300, 260});
      f.settle();
      EXPECT_EQ(clicks, taken ? 1 : 2);
    }
  }
}

// A press whose release never comes (a handler of the closing opened
// another window, which the release went to) takes only itself: the next
// press on what lay under the layer is a press of its own, and clicks.
TEST(LightDismiss, TheNextPressAfterADismissingOneWithoutReleaseGoesThrough) {
  for (const bool list : {true, false}) {
    SCOPED_TRACE(list ? "a list" : "a flyout");
    MenuFixture f;
    Ref<Element> button = testing_support::box(Kind::button, 250, 240, 100, 40);
    int clicks = 0;
    button->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
    ASSERT_TRUE(f.root->append_child(button));
    Ref<Element> owner = testing_support::box(list ? Kind::combo_box : Kind::popup, 10, 10, 120, 32);
    if (list) {
      (void)owner->append_child(make(Kind::combo_box_item));
    } else {
      ASSERT_TRUE(owner->set_child(testing_support::box(Kind::border, 0, 0, 80, 40)));
      owner->set(Prop::is_light_dismiss_enabled, true);
    }
    ASSERT_TRUE(f.root->append_child(owner));
    f.settle();
    const Prop open = list ? Prop::is_drop_down_open : Prop::is_open;
    owner->set(open, true);
    f.settle();
    test_control::inject_pointer(*f.window, PointerPhase::down, {300, 260});
    f.settle();
    ASSERT_FALSE(owner->get_bool(open));
    EXPECT_EQ(clicks, 0);
    test_control::click_at(*f.window, {300, 260});
    f.settle();
    EXPECT_EQ(clicks, 1);
  }
}

// A menu reads in its anchor's direction: right to left, it hangs from the
// anchor's right edge, its submenus open on the left of their rows, and
// their rows lead on the right.
TEST(MenuFlyouts, AMenuOpensOnTheSideItsAnchorReadsFrom) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    MenuFixture f;
    // On the side the menu and its submenu have room.
    Ref<Element> anchor = make(Kind::button);
    anchor->set(Prop::canvas_left, rtl ? 290.0 : 10.0);
    anchor->set(Prop::canvas_top, 10.0);
    anchor->set(Prop::width, 100.0);
    anchor->set(Prop::height, 30.0);
    if (rtl) anchor->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
    ASSERT_TRUE(f.root->append_child(anchor));
    f.settle();
    MenuEntry more;
    more.type = MenuEntry::Type::submenu;
    more.text = "More";
    more.items = {item("Deep", &f.chosen)};
    Ref<Element> flyout = make_menu_flyout({item("Top", &f.chosen), more});
    ASSERT_TRUE(show_menu_flyout_below(*flyout, *anchor));
    f.settle();
    auto span = [](const Element& e) {
      const double left = e.transform_to_window().apply({0, 0}).x;
      return std::pair{left, left + e.actual_size().width};
    };
    const auto [menu_left, menu_right] = span(*flyout->child());
    EXPECT_EQ(rtl ? menu_right : menu_left, rtl ? 390 : 10);
    Element* row = menu_rows(*flyout)[1].element;
    ASSERT_TRUE(choose_menu_row(*flyout, 1));
    Element* sub = menu_rows(*flyout)[1].submenu;
    f.settle();
    const auto [row_left, row_right] = span(*row);
    const auto [sub_left, sub_right] = span(*sub->child());
    EXPECT_EQ(rtl ? sub_right : sub_left, rtl ? row_left : row_right);
    EXPECT_EQ(sub->get_enum<FlowDirection>(Prop::flow_direction),
              rtl ? FlowDirection::right_to_left : FlowDirection::left_to_right);
    close_menu_flyout(*flyout);
  }
}

// A menu that would reach past the window's edge stays inside it: moved
// sideways, and above its anchor (or the point it opens at) when there is
// no room below; a submenu then ends level with its row.
TEST(MenuFlyouts, AMenuStaysInsideTheWindow) {
  struct Case {
    const char* what;
    bool rtl;
    Rect anchor;        // empty for a menu opened at a point
    Rect menu;          // where its frame ends up, in the window
    bool submenu_above;  // a submenu of three rows from the second row
  };
  constexpr double kWidth = 170, kHeight = 2 * 32 + 10;  // the minimum width and two rows, with the padding
  const Case cases[] = {
      {"below an anchor at the right edge", false, {360, 10, 40, 32}, {400 - kWidth, 42, kWidth, kHeight}, false},
      {"right to left, at the left edge", true, {0, 10, 40, 32}, {0, 42, kWidth, kHeight}, false},
      {"below an anchor at the bottom", false, {10, 260, 40, 32}, {10, 260 - kHeight, kWidth, kHeight}, true},
      {"at a point in the corner", false, {390, 290, 0, 0}, {400 - kWidth, 290 - kHeight, kWidth, kHeight}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuFixture f;
    MenuEntry more;
    more.type = MenuEntry::Type::submenu;
    more.text = "More";
    more.items = {item("Deep", &f.chosen), item("Deeper", &f.chosen), item("Deepest", &f.chosen)};
    Ref<Element> flyout = make_menu_flyout({item("Top", &f.chosen), more});
    if (c.anchor.width > 0) {
      Ref<Element> anchor = testing_support::box(Kind::button, c.anchor.x, c.anchor.y, c.anchor.width, c.anchor.height);
      if (c.rtl) anchor->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
      ASSERT_TRUE(f.root->append_child(anchor));
      f.settle();
      ASSERT_TRUE(show_menu_flyout_below(*flyout, *anchor));
    } else {
      ASSERT_TRUE(show_menu_flyout(*flyout, *f.root, {c.anchor.x, c.anchor.y}));
    }
    f.settle();
    const Element& frame = *flyout->child();
    const Point at = frame.transform_to_window().apply({0, 0});
    EXPECT_EQ((Rect{at.x, at.y, frame.actual_size().width, frame.actual_size().height}), c.menu);
    // The submenu, beside its row on whichever side, inside the window too.
    Element& row = *menu_rows(*flyout)[1].element;
    ASSERT_TRUE(choose_menu_row(*flyout, 1));
    f.settle();
    const Element& sub = *menu_rows(*flyout)[1].submenu->child();
    const Point sub_at = sub.transform_to_window().apply({0, 0});
    EXPECT_GE(sub_at.x, 0);
    EXPECT_LE(sub_at.x + sub.actual_size().width, 400);
    EXPECT_GE(sub_at.y, 0);
    EXPECT_LE(sub_at.y + sub.actual_size().height, 300);
    if (!c.submenu_above) {
      EXPECT_EQ(sub_at.y, row.transform_to_window().apply({0, 0}).y) << "below: level with the row's top";
    } else {
      EXPECT_EQ(sub_at.y + sub.actual_size().height, row.transform_to_window().apply({0, row.actual_size().height}).y)
          << "above: level with the row's bottom";
    }
  }
}

// A menu larger than the window keeps its leading top corner in it: the
// top left, or right to left the top right.
TEST(MenuFlyouts, AMenuLargerThanTheWindowKeepsItsLeadingCorner) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    MenuFixture f;
    Ref<Element> anchor = testing_support::box(Kind::button, 100, 10, 40, 32);
    if (rtl) anchor->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
    ASSERT_TRUE(f.root->append_child(anchor));
    f.settle();
    std::vector<MenuEntry> entries = {item(std::string(60, 'W'), &f.chosen)};
    for (int i = 0; i < 12; ++i) entries.push_back(item("Row " + std::to_string(i), &f.chosen));
    Ref<Element> flyout = make_menu_flyout(std::move(entries));
    ASSERT_TRUE(show_menu_flyout_below(*flyout, *anchor));
    f.settle();
    const Element& frame = *flyout->child();
    ASSERT_GT(frame.actual_size().width, 400);
    ASSERT_GT(frame.actual_size().height, 300);
    const Point at = frame.transform_to_window().apply({0, 0});
    EXPECT_EQ(at.y, 0);
    EXPECT_EQ(rtl ? at.x + frame.actual_size().width : at.x, rtl ? 400 : 0);
  }
}

// Light dismiss: a menu closes once the program moves the focus out of it,
// whether a menu bar, a right click or its anchor opened it.
TEST(MenuFlyouts, AMenuClosesWhenTheFocusMovesOutOfIt) {
  enum class Opener { menu_bar, right_click, anchor };
  for (Opener opener : {Opener::menu_bar, Opener::right_click, Opener::anchor}) {
    SCOPED_TRACE(int(opener));
    MenuFixture f;
    Ref<Element> other = testing_support::box(Kind::button, 300, 250, 80, 32);
    ASSERT_TRUE(f.root->append_child(other));
    std::vector<MenuEntry> entries = {item("Copy", &f.chosen), item("Paste", &f.chosen)};
    Ref<Element> flyout;
    if (opener == Opener::menu_bar) {
      Ref<Element> bar = make_menu_bar({{"Edit", "E", std::move(entries)}});
      ASSERT_TRUE(f.root->append_child(bar));
      f.settle();
      flyout = Ref<Element>(menu_bar_flyout(*bar, 0));
      test_control::click_at(*f.window, {20, 10});
    } else {
      Ref<Element> target = testing_support::box(Kind::button, 10, 10, 80, 32);
      ASSERT_TRUE(f.root->append_child(target));
      f.settle();
      flyout = make_menu_flyout(std::move(entries));
      if (opener == Opener::right_click) {
        set_context_flyout(*target, flyout);
        test_control::right_click_at(*f.window, {20, 20});
      } else {
        ASSERT_TRUE(show_menu_flyout_below(*flyout, *target));
      }
    }
    f.settle();
    ASSERT_TRUE(is_menu_flyout_open(*flyout));
    ASSERT_EQ(f.window->focused(), menu_rows(*flyout)[0].element) << "an open menu takes the focus";
    testing_support::press(f, kKeyDown);
    EXPECT_TRUE(is_menu_flyout_open(*flyout)) << "the focus moving within it";
    ASSERT_TRUE(f.window->focus(*other));
    f.settle();
    EXPECT_FALSE(is_menu_flyout_open(*flyout));
    EXPECT_TRUE(f.window->open_popups().empty());
    EXPECT_EQ(f.window->focused(), other.get());
    EXPECT_TRUE(f.chosen.empty());
  }
}

// The focus moving into a submenu keeps the menu it came from open; back in
// that menu, only the submenu closes; out of both, both do.
TEST(MenuFlyouts, ASubmenuAndItsMenuCloseAsTheFocusLeavesThem) {
  MenuFixture f;
  Ref<Element> other = testing_support::box(Kind::button, 300, 250, 80, 32);
  ASSERT_TRUE(f.root->append_child(other));
  f.settle();
  MenuEntry more;
  more.type = MenuEntry::Type::submenu;
  more.text = "More";
  more.items = {item("Deep", &f.chosen), item("Deeper", &f.chosen)};
  Ref<Element> flyout = make_menu_flyout({item("Top", &f.chosen), more});
  ASSERT_TRUE(show_menu_flyout(*flyout, *f.root, {10, 10}));
  f.settle();
  Element& top = *menu_rows(*flyout)[0].element;
  Element& sub = *menu_rows(*flyout)[1].submenu;
  ASSERT_EQ(f.window->focused(), &top);
  ASSERT_TRUE(choose_menu_row(*flyout, 1));
  f.settle();
  ASSERT_EQ(f.window->focused(), menu_rows(sub)[0].element) << "the submenu takes the focus";
  EXPECT_TRUE(is_menu_flyout_open(*flyout));
  EXPECT_TRUE(is_menu_flyout_open(sub));
  ASSERT_TRUE(f.window->focus(top));
  f.settle();
  EXPECT_TRUE(is_menu_flyout_open(*flyout));
  EXPECT_FALSE(is_menu_flyout_open(sub));
  ASSERT_TRUE(choose_menu_row(*flyout, 1));
  ASSERT_TRUE(f.window->focus(*other));
  f.settle();
  EXPECT_FALSE(is_menu_flyout_open(sub));
  EXPECT_FALSE(is_menu_flyout_open(*flyout));
  EXPECT_TRUE(f.window->open_popups().empty());
}

TEST(MenuFlyouts, AcceleratorsReachItemsOfClosedMenusInTheWindow) {
  MenuFixture f;
  MenuEntry disabled = item("Off", &f.chosen, {{'O', kModControl}});
  disabled.enabled = false;
  Ref<Element> bar = make_menu_bar({{"File", "F", {item("New", &f.chosen, {{'N', kModControl}}), disabled}}});
  EXPECT_FALSE(run_menu_accelerator(*f.window, {'N', kModControl}));  // not in the window yet
  ASSERT_TRUE(f.root->append_child(bar));
  EXPECT_FALSE(run_menu_accelerator(*f.window, {'N', kModControl | kModShift}));
  EXPECT_FALSE(run_menu_accelerator(*f.window, {'O', kModControl}));
  EXPECT_TRUE(run_menu_accelerator(*f.window, {'N', kModControl}));
  EXPECT_EQ(f.chosen, std::vector<std::string>{"New"});
  EXPECT_TRUE(open_menu_by_access_key(*bar, "f"));
  EXPECT_TRUE(is_menu_flyout_open(*menu_bar_flyout(*bar, 0)));
  EXPECT_FALSE(open_menu_by_access_key(*bar, "x"));
}

// A dialog or a modal layer (a cover) holds the keyboard while it shows:
// the page's menus under it neither run their accelerators nor open by
// their access keys, whereas a context menu inside it still runs its own.
TEST(MenuFlyouts, AcceleratorsAndAccessKeysOfThePageWaitWhileADialogOrACoverShows) {
  for (const bool cover : {false, true}) {
    SCOPED_TRACE(cover ? "a cover" : "a dialog");
    MenuFixture f;
    Ref<Element> bar = make_menu_bar({{"File", "F", {item("New", &f.chosen, {{'N', kModControl}})}}});
    ASSERT_TRUE(f.root->append_child(bar));
    Ref<Element> field = make(Kind::text_box);
    set_context_flyout(*field, make_menu_flyout({item("Cut", &f.chosen, {{'X', kModControl}})}));
    std::shared_ptr<ContentDialog> dialog;
    Ref<Element> layer = testing_support::box(Kind::canvas, 0, 0, 400, 300);
    if (cover) {
      layer->set(Prop::is_modal, true);
      ASSERT_TRUE(layer->append_child(field));
      ASSERT_TRUE(f.root->append_child(layer));
    } else {
      dialog = ContentDialog::make({"Rename trip", field, "Rename", "", "Cancel"});
      ASSERT_TRUE(dialog->show(*f.root, [](DialogResult) {}));
    }
    f.settle();

    EXPECT_FALSE(run_menu_accelerator(*f.window, {'N', kModControl}));
    EXPECT_FALSE(open_menu_by_access_key(*bar, "F"));
    EXPECT_FALSE(is_menu_flyout_open(*menu_bar_flyout(*bar, 0)));
    EXPECT_TRUE(run_menu_accelerator(*f.window, {'X', kModControl}));
    EXPECT_EQ(f.chosen, std::vector<std::string>{"Cut"});

    if (cover) layer->set(Prop::visibility, enum_value(Visibility::collapsed));
    else dialog->hide();
    f.settle();
    EXPECT_TRUE(run_menu_accelerator(*f.window, {'N', kModControl}));
    EXPECT_TRUE(open_menu_by_access_key(*bar, "F"));
    EXPECT_EQ(f.chosen, (std::vector<std::string>{"Cut", "New"}));
  }
}

TEST(MenuFlyouts, ContextFlyoutsOpenFromTheKeyboard) {
  MenuFixture f;
  Ref<Element> target = testing_support::box(Kind::button, 10, 10, 80, 30);
  ASSERT_TRUE(f.root->append_child(target));
  f.settle();
  Ref<Element> flyout = make_menu_flyout({item("Copy", &f.chosen)});
  set_context_flyout(*target, flyout);
  ASSERT_TRUE(f.window->focus(*target));
  struct Case {
    std::uint32_t key, modifiers;
    bool opens;
  };
  for (Case c : {Case{kKeyF10, 0, false}, Case{kKeyF10, kModShift, true}, Case{kKeyApps, 0, true}}) {
    test_control::inject_key(*f.window, c.key, true, c.modifiers);
    f.settle();
    EXPECT_EQ(is_menu_flyout_open(*flyout), c.opens) << c.key;
    close_menu_flyout(*flyout);
    ASSERT_TRUE(f.window->focus(*target));
  }
  set_context_flyout(*target, nullptr);
  test_control::inject_key(*f.window, kKeyApps, true);
  f.settle();
  EXPECT_FALSE(is_menu_flyout_open(*flyout));
}

TEST(MenuFlyouts, AcceleratorLabels) {
  EXPECT_EQ(accelerator_label({'S', kModControl | kModShift}), "Ctrl+Shift+S");
  EXPECT_EQ(accelerator_label({0x73, kModAlt}), "Alt+F4");
  EXPECT_EQ(accelerator_label({0x2E, 0}), "Del");
  EXPECT_EQ(accelerator_label({'S', kModControl | kModShift}, "de-CH"), "Strg+Umschalt+S");
  EXPECT_EQ(accelerator_label({0x2E, kModShift}, "fr"), "Maj+Suppr");
  EXPECT_EQ(accelerator_label({0x24, kModControl}, "es"), "Ctrl+Inicio");
  EXPECT_EQ(accelerator_label({0x2E, kModControl}, "ja"), "Ctrl+Del") << "as Japanese menus write them";

  // A flyout's rows are labelled in the language where it opens, each time.
  MenuFixture f;
  Ref<Element> flyout = make_menu_flyout({item("Save", &f.chosen, {{'S', kModControl}})});
  auto shown = [&](const char* language) {
    f.root->set(Prop::language, std::string(language));
    EXPECT_TRUE(show_menu_flyout(*flyout, *f.root, {10, 10}));
    f.settle();
    const Element& shortcut = *menu_rows(*flyout)[0].element->child()->children().back();
    EXPECT_EQ(shortcut.get_string(Prop::text), menu_rows(*flyout)[0].accelerator_text);
    close_menu_flyout(*flyout);
    f.settle();
    return shortcut.get_string(Prop::text);
  };
  EXPECT_EQ(shown("de"), "Strg+S");
  EXPECT_EQ(shown(""), "Ctrl+S");
}

TEST(ContentDialogs, EscapeClosesOnce) {
  MenuFixture f;
  auto dialog = ContentDialog::make({"Delete trip?", nullptr, "Delete", "", "Keep"});
  std::vector<DialogResult> results;
  ASSERT_TRUE(dialog->show(*f.root, [&](DialogResult r) { results.push_back(r); }));
  EXPECT_FALSE(dialog->show(*f.root, [&](DialogResult r) { results.push_back(r); }));
  EXPECT_EQ(f.window->focused(), dialog->button(DialogResult::primary));
  EXPECT_EQ(dialog->button(DialogResult::secondary), nullptr);
  test_control::inject_key(*f.window, kKeyEscape, true);
  test_control::inject_key(*f.window, kKeyEscape, true);
  f.settle();
  dialog->hide();
  f.settle();
  EXPECT_EQ(results, std::vector<DialogResult>{DialogResult::none});
  EXPECT_FALSE(dialog->is_showing());
  EXPECT_TRUE(f.window->open_popups().empty());
}

TEST(ContentDialogs, WithoutButtonsEscapeStillCloses) {
  MenuFixture f;
  auto dialog = ContentDialog::make({"Busy", nullptr, "", "", ""});
  std::vector<DialogResult> results;
  ASSERT_TRUE(dialog->show(*f.root, [&](DialogResult r) { results.push_back(r); }));
  test_control::inject_key(*f.window, kKeyEscape, true);
  f.settle();
  f.settle();
  EXPECT_EQ(results, std::vector<DialogResult>{DialogResult::none});
}

// A list or calendar open inside a dialog takes the first Escape; the
// next closes the dialog.
TEST(ContentDialogs, EscapeClosesAnOpenListInsideBeforeTheDialog) {
  struct Case {
    const char* name;
    Kind kind;
    std::uint32_t opener;
    Prop open;
  };
  const Case cases[] = {{"a combo box's list", Kind::combo_box, kKeyF4, Prop::is_drop_down_open},
                        {"a date picker's calendar", Kind::calendar_date_picker, kKeyEnter, Prop::is_calendar_open}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFixture f;
    Ref<Element> control = testing_support::box(c.kind, 0, 0, 160, 32);
    for (const char* city : {"Rome", "Oslo"}) {
      if (c.kind != Kind::combo_box) break;
      Ref<Element> row = make(Kind::combo_box_item);
      Ref<Element> label = make(Kind::text_block);
      label->set(Prop::text, std::string(city));
      (void)row->set_child(label);
      (void)control->append_child(row);
    }
    auto dialog = ContentDialog::make({"Where to?", control, "Go", "", "Cancel"});
    std::vector<DialogResult> results;
    ASSERT_TRUE(dialog->show(*f.root, [&](DialogResult r) { results.push_back(r); }));
    f.settle();
    ASSERT_TRUE(f.window->focus(*control, FocusState::keyboard));
    test_control::inject_key(*f.window, c.opener, true);
    f.settle();
    ASSERT_TRUE(control->get_bool(c.open));
    test_control::inject_key(*f.window, kKeyEscape, true);
    f.settle();
    EXPECT_FALSE(control->get_bool(c.open));
    EXPECT_TRUE(dialog->is_showing());
    EXPECT_TRUE(results.empty());
    test_control::inject_key(*f.window, kKeyEscape, true);
    f.settle();
    EXPECT_EQ(results, std::vector<DialogResult>{DialogResult::none});
  }
}

// Three buttons in a row, the middle one focused from the keyboard: where a
// menu or dialog opened from it must hand the focus back.
struct ThreeButtons : MenuFixture {
  ThreeButtons() {
    for (double x : {10.0, 100.0, 200.0}) {
      buttons.push_back(testing_support::box(Kind::button, x, 10, 80, 32));
      (void)root->append_child(buttons.back());
    }
    settle();
    (void)window->focus(*buttons[1], FocusState::keyboard);
  }
  std::vector<Ref<Element>> buttons;
};

TEST(MenuFlyouts, HandTheFocusBackToWhatOpenedThem) {
  enum class Close { escape, choice, submenu_escape };
  for (Close close : {Close::escape, Close::choice, Close::submenu_escape}) {
    SCOPED_TRACE(int(close));
    ThreeButtons f;
    Ref<Element> flyout = top_and_more_menu(&f.chosen);
    ASSERT_TRUE(show_menu_flyout_below(*flyout, *f.buttons[1]));
    f.settle();
    const std::vector<MenuRow> rows = menu_rows(*flyout);
    if (close == Close::submenu_escape) {
      ASSERT_TRUE(choose_menu_row(*flyout, 1));
      f.settle();
      ASSERT_TRUE(f.window->focus(*menu_rows(*rows[1].submenu)[0].element, FocusState::keyboard));
    }
    testing_support::press(f, close == Close::choice ? kKeyEnter : kKeyEscape);
    f.settle();
    if (close == Close::submenu_escape) {
      EXPECT_TRUE(is_menu_flyout_open(*flyout));
      EXPECT_EQ(f.window->focused(), rows[1].element) << "the submenu's row";
      continue;
    }
    EXPECT_FALSE(is_menu_flyout_open(*flyout));
    EXPECT_EQ(f.chosen, close == Close::choice ? std::vector<std::string>{"Top"} : std::vector<std::string>{});
    EXPECT_EQ(f.window->focused(), f.buttons[1].get());
    EXPECT_EQ(f.window->focus_state(), FocusState::keyboard);
  }
}

// A handler that closes the window while a dialog or a menu closes, as the
// focus goes back to the control that had it or as a list open inside
// closes with the dialog, ends the close there: nothing of the window is
// read after it, and the dialog's answer still comes once.
TEST(ContentDialogs, AHandlerClosingTheWindowAsOneClosesEndsTheCloseThere) {
  enum class Closer { focus_back, list_inside };
  enum class Via { escape, hide, menu_escape };
  const struct {
    const char* name;
    Closer closer;
    Via via;
  } cases[] = {
      {"focus back, Escape", Closer::focus_back, Via::escape},
      {"focus back, hidden by the program", Closer::focus_back, Via::hide},
      {"a list inside, hidden by the program", Closer::list_inside, Via::hide},
      {"focus back from a menu, Escape", Closer::focus_back, Via::menu_escape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreeButtons f;
    Ref<Element> combo = testing_support::box(Kind::combo_box, 0, 0, 160, 32);
    (void)combo->append_child(make(Kind::combo_box_item));
    auto dialog = ContentDialog::make({"Where to?", combo, "Go", "", "Cancel"});
    Ref<Element> menu = top_and_more_menu(&f.chosen);
    std::vector<DialogResult> answers;
    if (c.via == Via::menu_escape) {
      ASSERT_TRUE(show_menu_flyout_below(*menu, *f.buttons[1]));
    } else {
      ASSERT_TRUE(dialog->show(*f.root, [&](DialogResult r) { answers.push_back(r); }));
    }
    f.settle();
    if (c.closer == Closer::list_inside) {
      combo->set(Prop::is_drop_down_open, true);
      combo->add_handler(Event::closed, [&](Element&, EventArgs&) { f.window.reset(); });
    } else {
      f.buttons[1]->add_handler(Event::got_focus, [&](Element&, EventArgs&) { f.window.reset(); });
    }
    if (c.via == Via::hide) dialog->hide();
    else test_control::inject_key(*f.window, kKeyEscape, true);
    f.loop->run_pending();
    EXPECT_EQ(f.window, nullptr);
    EXPECT_FALSE(dialog->is_showing());
    EXPECT_FALSE(is_menu_flyout_open(*menu));
    EXPECT_EQ(answers, c.via == Via::menu_escape ? std::vector<DialogResult>{}
                                                 : std::vector<DialogResult>{DialogResult::none});
  }
}

TEST(ContentDialogs, HandTheFocusBackToTheControlThatHadIt) {
  for (std::uint32_t key : {kKeyEscape, kKeyEnter}) {
    SCOPED_TRACE(key);
    ThreeButtons f;
    auto dialog = ContentDialog::make({"Delete trip?", nullptr, "Delete", "", "Keep"});
    std::vector<DialogResult> results;
    ASSERT_TRUE(dialog->show(*f.root, [&](DialogResult r) { results.push_back(r); }));
    f.settle();
    testing_support::press(f, key);
    f.settle();
    EXPECT_EQ(results, std::vector<DialogResult>{key == kKeyEnter ? DialogResult::primary : DialogResult::none});
    EXPECT_EQ(f.window->focused(), f.buttons[1].get());
  }
}

// Dialogs shown over one another, one of them closed by its owner while
// another has the focus: the focus still goes back along the chain, to the
// dialog below the one the user closes, and from the last to the control
// that had it before the first, so the keys keep reaching the dialog on top.
TEST(ContentDialogs, StackedHandTheFocusBackPastOneClosedUnderneath) {
  struct Case {
    const char* name;
    std::size_t hidden;        // closed by its owner, under the top one
    std::size_t escapes;       // then Escape, as often
    std::ptrdiff_t focus_on;   // the dialog whose first button has the focus, -1 the page's control
    std::array<bool, 3> showing;
  };
  for (const Case& c : {Case{"middle, then the top", 1, 1, 0, {true, false, false}},
                        Case{"bottom, then the top", 0, 1, 1, {false, true, false}},
                        Case{"bottom, then both", 0, 2, -1, {false, false, false}},
                        Case{"middle, then both", 1, 2, -1, {false, false, false}}}) {
    SCOPED_TRACE(c.name);
    ThreeButtons f;
    std::vector<std::shared_ptr<ContentDialog>> dialogs;
    for (const char* title : {"A", "B", "C"}) {
      dialogs.push_back(ContentDialog::make({title, nullptr, "Yes", "", "No"}));
      ASSERT_TRUE(dialogs.back()->show(*f.root, [](DialogResult) {}));
      f.settle();
    }
    dialogs[c.hidden]->hide();
    f.settle();
    for (std::size_t i = 0; i < c.escapes; ++i) {
      testing_support::press(f, kKeyEscape);
      f.settle();
    }
    const Element* expected = c.focus_on < 0 ? f.buttons[1].get()
                                             : dialogs[std::size_t(c.focus_on)]->button(DialogResult::primary);
    EXPECT_EQ(f.window->focused(), expected);
    for (std::size_t i = 0; i < dialogs.size(); ++i)
      EXPECT_EQ(dialogs[i]->is_showing(), c.showing[i]) << "dialog " << i;
  }
}

// A dialog its owner lets go of while it shows closes with it, unanswered:
// its shade no longer covers the page, the focus goes back to the control
// that had it (or along the chain, to the dialog it opened over), and the
// page takes clicks, Tab and the next dialog as before.
TEST(ContentDialogs, DroppedWhileShowingCloseAndLeaveThePageAsItWas) {
  struct Case {
    const char* name;
    bool hide_first;   // hidden by its owner in the same turn, then dropped
    bool under_other;  // dropped under a dialog shown over it
    std::vector<DialogResult> answers;
  };
  for (const Case& c : {Case{"dropped while it shows", false, false, {}},
                        Case{"hidden, then dropped", true, false, {DialogResult::none}},
                        Case{"dropped under another", false, true, {}}}) {
    SCOPED_TRACE(c.name);
    ThreeButtons f;
    std::vector<DialogResult> answers;
    auto dialog = ContentDialog::make({"Delete trip?", nullptr, "Delete", "", "Keep"});
    ASSERT_TRUE(dialog->show(*f.root, [&](DialogResult r) { answers.push_back(r); }));
    f.settle();
    auto over = ContentDialog::make({"Sure?", nullptr, "Yes", "", "No"});
    if (c.under_other) {
      ASSERT_TRUE(over->show(*f.root, [](DialogResult) {}));
      f.settle();
    }
    if (c.hide_first) dialog->hide();
    dialog.reset();
    f.settle();
    if (c.under_other) {
      EXPECT_EQ(f.window->focused(), over->button(DialogResult::primary));
      testing_support::press(f, kKeyEscape);
      f.settle();
    }
    EXPECT_EQ(answers, c.answers);
    EXPECT_TRUE(f.window->open_popups().empty());
    EXPECT_EQ(f.root->children().size(), 3u) << "only the page's buttons";
    EXPECT_EQ(f.window->focused(), f.buttons[1].get());
    testing_support::press(f, kKeyTab);
    EXPECT_EQ(f.window->focused(), f.buttons[2].get());
    int clicks = 0;
    f.buttons[0]->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
    test_control::click_at(*f.window, {20, 20});
    f.settle();
    EXPECT_EQ(clicks, 1);
    auto next = ContentDialog::make({"Leave?", nullptr, "Leave", "", "Stay"});
    std::vector<DialogResult> next_answers;
    ASSERT_TRUE(next->show(*f.root, [&](DialogResult r) { next_answers.push_back(r); }));
    f.settle();
    EXPECT_EQ(f.window->focused(), next->button(DialogResult::primary));
    testing_support::press(f, kKeyTab);
    EXPECT_EQ(f.window->focused(), next->button(DialogResult::none));
    testing_support::press(f, kKeyEscape);
    f.settle();
    EXPECT_EQ(next_answers, std::vector<DialogResult>{DialogResult::none});
    EXPECT_EQ(f.window->focused(), f.buttons[0].get());
  }
}

// A window closed while a dialog shows over its page: the dialog closing
// later, by its owner or let go of, takes its shade off the page, which
// then shows in another window uncovered and with a dialog of its own.
TEST(ContentDialogs, OutliveTheirWindowAndLeaveItsPageUncovered) {
  for (const bool let_go : {false, true}) {
    SCOPED_TRACE(let_go ? "let go of" : "hidden");
    auto f = std::make_unique<ThreeButtons>();
    Ref<Element> page = f->root;
    std::vector<DialogResult> answers;
    auto dialog = ContentDialog::make({"Delete trip?", nullptr, "Delete", "", "Keep"});
    ASSERT_TRUE(dialog->show(*page, [&](DialogResult r) { answers.push_back(r); }));
    f->settle();
    f->window.reset();
    if (let_go) dialog.reset();
    else dialog->hide();
    EXPECT_EQ(answers, let_go ? std::vector<DialogResult>{} : std::vector<DialogResult>{DialogResult::none});
    EXPECT_EQ(page->children().size(), 3u) << "only the page's buttons";
    std::unique_ptr<Window> other = std::move(*Window::open(*f->loop, {"other", {400, 300}, 1.0}));
    other->set_content(page);
    f->loop->run_pending();
    other->update_layout();
    EXPECT_TRUE(other->open_popups().empty());
    auto next = ContentDialog::make({"Leave?", nullptr, "Leave", "", "Stay"});
    ASSERT_TRUE(next->show(*page, [&](DialogResult r) { answers.push_back(r); }));
    EXPECT_EQ(other->focused(), next->button(DialogResult::primary));
    if (dialog) { EXPECT_TRUE(dialog->show(*page, [](DialogResult) {})) << "shown again over the other"; }
    test_control::inject_key(*other, kKeyEscape, true);
    f->loop->run_pending();
    if (dialog) {
      EXPECT_FALSE(dialog->is_showing());
      EXPECT_TRUE(next->is_showing());
      test_control::inject_key(*other, kKeyEscape, true);
      f->loop->run_pending();
    }
    EXPECT_FALSE(next->is_showing());
    other->update_layout();
    EXPECT_TRUE(other->open_popups().empty());
    EXPECT_EQ(page->children().size(), 3u);
    other.reset();
  }
}

// A window resized while a dialog shows keeps it modal: its shade covers
// the new size, so a button the old one left uncovered takes no click, and
// its card stays centred.
TEST(ContentDialogs, KeepCoveringAWindowResizedWhileTheyShow) {
  const Size sizes[] = {{800, 600}, {900, 300}, {300, 200}};
  for (Size size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
    MenuFixture f;  // 400 by 300
    Ref<Element> corner = testing_support::box(Kind::button, size.width - 30, size.height - 30, 20, 20);
    int clicks = 0;
    corner->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
    (void)f.root->append_child(corner);
    auto dialog = ContentDialog::make({"Delete trip?", nullptr, "Delete", "", "Keep"});
    ASSERT_TRUE(dialog->show(*f.root, [](DialogResult) {}));
    f.settle();
    f.loop->enqueue_message(*f.window, {WindowMessage::Type::resized, size});
    f.settle();
    ASSERT_EQ(f.window->client_size(), size);
    test_control::click_at(*f.window, {size.width - 20, size.height - 20});
    f.settle();
    EXPECT_EQ(clicks, 0);
    const Element& card = *dialog->overlay()->child()->children().front();
    const Point centre = card.transform_to_window().apply({card.actual_size().width / 2, card.actual_size().height / 2});
    EXPECT_NEAR(centre.x, size.width / 2, 1);
    EXPECT_NEAR(centre.y, size.height / 2, 1);
  }
}

// A dialog whose content is taller than its window keeps its title and its
// buttons in view, and in a window made smaller while it shows: the content
// scrolls between them, so the buttons still take a click.
TEST(ContentDialogs, KeepTitleAndButtonsInViewOfTallContent) {
  const Size sizes[] = {{400, 300}, {300, 200}};
  for (Size size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
    MenuFixture f;  // 400 by 300
    Ref<Element> tall = testing_support::box(Kind::border, 0, 0, 200, 2000);
    auto dialog = ContentDialog::make({"Delete trip?", tall, "Delete", "", "Keep"});
    std::vector<DialogResult> results;
    ASSERT_TRUE(dialog->show(*f.root, [&](DialogResult r) { results.push_back(r); }));
    f.settle();
    f.loop->enqueue_message(*f.window, {WindowMessage::Type::resized, size});
    f.settle();
    const Element& card = *dialog->overlay()->child()->children().front();
    const Point top = card.transform_to_window().apply({0, 0});
    EXPECT_GE(top.y, 0);
    EXPECT_LE(top.y + card.actual_size().height, size.height);
    Element* keep = dialog->button(DialogResult::none);
    const Point at = keep->transform_to_window().apply({keep->actual_size().width / 2, keep->actual_size().height / 2});
    EXPECT_LT(at.y, size.height);
    test_control::click_at(*f.window, at);
    f.settle();
    EXPECT_EQ(results, std::vector<DialogResult>{DialogResult::none});
    EXPECT_FALSE(dialog->is_showing());
  }
}

// The content's row takes what is left of a card bounded by its window:
// a short content leaves the card as short as what it holds, and the
// content takes no focus stop of its own, so the first button has the focus.
TEST(ContentDialogs, FitShortContent) {
  MenuFixture f;  // 400 by 300
  Ref<Element> line = testing_support::box(Kind::border, 0, 0, 200, 20);
  auto dialog = ContentDialog::make({"Delete trip?", line, "Delete", "", "Keep"});
  ASSERT_TRUE(dialog->show(*f.root, [](DialogResult) {}));
  f.settle();
  const Element& card = *dialog->overlay()->child()->children().front();
  const Element* title = nullptr;
  for (const Element* e = &card; e && !title; e = e->child())
    if (e->kind() == Kind::grid) title = e->children().front().get();
  ASSERT_NE(title, nullptr);
  const Element& keep = *dialog->button(DialogResult::none);
  // Padding and border, the title, the content and the buttons with the gaps between them.
  const double held = 2 * 24 + 2 + title->actual_size().height + 12 + 20 + 12 + keep.actual_size().height;
  EXPECT_NEAR(card.actual_size().height, held, 0.5);
  EXPECT_EQ(f.window->focused(), dialog->button(DialogResult::primary));
  dialog->hide();
}

}  // namespace
}  // namespace orv_ui
