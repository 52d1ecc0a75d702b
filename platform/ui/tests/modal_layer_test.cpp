// A modal layer over a page: while it shows it takes the focus, Tab cycles
// within it, and neither keys, typing, presses nor the wheel reach the page
// behind; when it goes, the focus goes back where it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orv/ui/content_dialog.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::make;
using testing_support::press;
using testing_support::UiFixture;
namespace tc = test_control;

Ref<Element> named(Ref<Element> e, const char* name) {
  e->set(Prop::name, std::string(name));
  return e;
}

// A 400 x 300 window: a page with a field, a button and a scroll viewer
// down its left, and over the lower half a hidden modal layer holding a
// field and a button of its own.
struct Stage : UiFixture {
  Stage() {
    Ref<Element> root = make(Kind::canvas);
    window->set_content(root);
    (void)root->append_child(page);
    (void)page->append_child(page_field);
    (void)page->append_child(page_button);
    Ref<Element> tall = box(Kind::canvas, 0, 0, 100, 1000);
    tall->set(Prop::background, solid(Color::argb(0xFF808080)));
    (void)viewer->set_child(tall);
    (void)page->append_child(viewer);
    page_button->add_handler(Event::click, [this](Element&, EventArgs&) { ++page_clicks; });
    layer->set(Prop::background, solid(Color::argb(0xFFFFFFFF)));
    layer->set(Prop::is_modal, true);
    layer->set(Prop::visibility, enum_value(Visibility::collapsed));
    (void)layer->append_child(layer_field);
    (void)layer->append_child(layer_button);
    (void)root->append_child(layer);
    settle();
  }
  void show(Element& e, bool shown) {
    e.set(Prop::visibility, enum_value(shown ? Visibility::visible : Visibility::collapsed));
    settle();
  }
  void type(const std::string& text) {
    tc::inject_text(*window, text);
    settle();
  }
  std::string focused_name() const {
    const Element* e = window->focused();
    return e ? e->get_string(Prop::name) : "(none)";
  }
  // Another modal layer across the window from `top`, holding one button,
  // added over everything so far (and shown).
  Ref<Element> add_layer(double top, double height, const char* button) {
    Ref<Element> added = box(Kind::canvas, 0, top, 400, height);
    added->set(Prop::background, solid(Color::argb(0xFFFFFFFF)));
    added->set(Prop::is_modal, true);
    (void)added->append_child(named(box(Kind::button, 10, 10, 100, 30), button));
    (void)window->content()->append_child(added);
    return added;
  }

  Ref<Element> page = box(Kind::canvas, 0, 0, 400, 300);
  Ref<Element> page_field = named(box(Kind::text_box, 10, 10, 150, 30), "page field");
  Ref<Element> page_button = named(box(Kind::button, 10, 50, 100, 30), "page button");
  Ref<Element> viewer = named(box(Kind::scroll_viewer, 200, 0, 100, 140), "viewer");
  Ref<Element> layer = box(Kind::canvas, 0, 150, 400, 150);
  Ref<Element> layer_field = named(box(Kind::text_box, 10, 10, 150, 30), "layer field");
  Ref<Element> layer_button = named(box(Kind::button, 10, 50, 100, 30), "layer button");
  int page_clicks = 0;
};

TEST(ModalLayer, TakesTheFocusKeepsTabAndTypingWithinAndGivesTheFocusBack) {
  Stage s;
  ASSERT_TRUE(s.window->focus(*s.page_field, FocusState::pointer));
  s.type("a");
  s.show(*s.layer, true);
  EXPECT_EQ(s.focused_name(), "layer field");
  s.type("b");
  std::vector<std::string> seen;
  for (const std::uint32_t modifiers : std::vector<std::uint32_t>{0, 0, 0, kModShift, kModShift, kModShift}) {
    press(s, kKeyTab, modifiers);
    seen.push_back(s.focused_name());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"layer button", "layer field", "layer button", "layer field",
                                            "layer button", "layer field"}));
  s.show(*s.layer, false);
  EXPECT_EQ(s.focused_name(), "page field");
  EXPECT_EQ(s.window->focus_state(), FocusState::pointer) << "the focus comes back the way it had come";
  s.type("c");
  EXPECT_EQ(s.page_field->get_string(Prop::text), "ac");
  EXPECT_EQ(s.layer_field->get_string(Prop::text), "b");
}

TEST(ModalLayer, KeysAndTypingFromAFocusPutBehindItStartAtTheLayer) {
  Stage s;
  s.show(*s.layer, true);
  std::vector<std::uint32_t> layer_keys;
  s.layer->add_handler(Event::key_down, [&](Element&, EventArgs& a) { layer_keys.push_back(a.key().key); });
  // The program puts the focus on the page behind.
  ASSERT_TRUE(s.window->focus(*s.page_field, FocusState::programmatic));
  s.type("x");
  press(s, kKeyBack);
  EXPECT_EQ(s.page_field->get_string(Prop::text), "");
  EXPECT_EQ(layer_keys, std::vector<std::uint32_t>{kKeyBack});
  press(s, kKeyTab);
  EXPECT_EQ(s.focused_name(), "layer field") << "Tab comes back into the layer";
}

TEST(ModalLayer, ALayerWithNoStopTakesTheFocusAwayAndTabFindsNothingBehindIt) {
  Stage s;
  s.layer_field->set(Prop::visibility, enum_value(Visibility::collapsed));
  s.layer_button->set(Prop::is_enabled, false);
  ASSERT_TRUE(s.window->focus(*s.page_field, FocusState::keyboard));
  s.show(*s.layer, true);
  EXPECT_EQ(s.focused_name(), "(none)");
  press(s, kKeyTab);
  press(s, kKeyTab, kModShift);
  EXPECT_EQ(s.focused_name(), "(none)");
  s.type("x");
  EXPECT_EQ(s.page_field->get_string(Prop::text), "");
  s.show(*s.layer, false);
  EXPECT_EQ(s.focused_name(), "page field");
}

TEST(ModalLayer, PressesAndTheWheelOutsideItReachNothing) {
  Stage s;
  s.show(*s.layer, true);
  tc::click_at(*s.window, {50, 65});
  tc::inject_wheel(*s.window, {250, 70}, -120);
  s.settle();
  EXPECT_EQ(s.page_clicks, 0);
  EXPECT_EQ(s.viewer->scroll().vertical_offset, 0);
  EXPECT_EQ(s.focused_name(), "layer field");
  // Gone, the layer leaves the page the pointer.
  s.show(*s.layer, false);
  tc::click_at(*s.window, {50, 65});
  tc::inject_wheel(*s.window, {250, 70}, -120);
  s.settle();
  EXPECT_EQ(s.page_clicks, 1);
  EXPECT_GT(s.viewer->scroll().vertical_offset, 0);
}

TEST(ModalLayer, TheFocusGoesToTheFirstStopLeftWhenWhereItWasIsGone) {
  Stage s;
  ASSERT_TRUE(s.window->focus(*s.page_field, FocusState::pointer));
  s.show(*s.layer, true);
  s.page->remove_child(*s.page_field);
  s.settle();
  s.show(*s.layer, false);
  EXPECT_EQ(s.focused_name(), "page button");
}

TEST(ModalLayer, TheFlagClearedOrSetOnAShownLayerGivesBackOrTakesTheFocus) {
  Stage s;
  s.layer->set(Prop::is_modal, false);
  s.show(*s.layer, true);
  ASSERT_TRUE(s.window->focus(*s.page_field, FocusState::pointer));
  s.layer->set(Prop::is_modal, true);
  s.settle();
  EXPECT_EQ(s.focused_name(), "layer field");
  s.layer->set(Prop::is_modal, false);
  s.settle();
  EXPECT_EQ(s.focused_name(), "page field");
  press(s, kKeyTab);
  EXPECT_EQ(s.focused_name(), "page button") << "no longer modal, the layer holds nothing";
}

TEST(ModalLayer, LayersOverLayersHandTheFocusBackOneByOne) {
  Stage s;
  Ref<Element> upper = s.add_layer(200, 100, "upper button");
  s.show(*upper, false);
  ASSERT_TRUE(s.window->focus(*s.page_field, FocusState::pointer));
  s.show(*s.layer, true);
  press(s, kKeyTab);
  EXPECT_EQ(s.focused_name(), "layer button");
  s.show(*upper, true);
  EXPECT_EQ(s.focused_name(), "upper button");
  press(s, kKeyTab);
  EXPECT_EQ(s.focused_name(), "upper button") << "Tab stays in the layer on top";
  tc::click_at(*s.window, {50, 215});
  EXPECT_EQ(s.focused_name(), "upper button") << "the lower layer's field lies behind the upper layer";
  s.show(*upper, false);
  EXPECT_EQ(s.focused_name(), "layer button");
  s.show(*s.layer, false);
  EXPECT_EQ(s.focused_name(), "page field");
}

// A layer inside another lies over it: it takes the focus, and Tab stays
// in it rather than in the layer around it.
TEST(ModalLayer, ALayerInsideALayerHoldsTheKeyboardOverIt) {
  Stage s;
  Ref<Element> inner = box(Kind::canvas, 200, 10, 190, 130);
  inner->set(Prop::is_modal, true);
  (void)inner->append_child(named(box(Kind::button, 10, 10, 100, 30), "inner button"));
  (void)s.layer->append_child(inner);
  s.show(*s.layer, true);
  EXPECT_EQ(s.window->modal_layer(), inner.get());
  EXPECT_EQ(s.focused_name(), "inner button");
  press(s, kKeyTab);
  EXPECT_EQ(s.focused_name(), "inner button");
}

// A layer shown again over the one that has the focus takes it, as a new
// one would, and gives it back there.
TEST(ModalLayer, ALayerBroughtBackOverAnotherTakesTheFocusFromIt) {
  Stage s;
  s.add_layer(0, 150, "other button");
  s.show(*s.layer, true);
  EXPECT_EQ(s.focused_name(), "other button") << "the last shown in tree order is on top";
  // The lower layer comes to the top, as a cover presented again does.
  Element& root = *s.window->content();
  root.remove_child(*s.layer);
  (void)root.append_child(s.layer);
  s.settle();
  EXPECT_EQ(s.focused_name(), "layer field");
  s.show(*s.layer, false);
  EXPECT_EQ(s.focused_name(), "other button");
}

// A dialog answered after a layer came up over what had the focus when it
// opened gives the focus to the layer instead.
TEST(ModalLayer, ADialogClosingUnderALayerShownMeanwhileLeavesTheFocusToTheLayer) {
  Stage s;
  ASSERT_TRUE(s.window->focus(*s.page_button, FocusState::keyboard));
  ContentDialogOptions options;
  options.title = "Leave?";
  options.close_text = "Stay";
  auto dialog = ContentDialog::make(options);
  ASSERT_TRUE(dialog->show(*s.window->content(), [](DialogResult) {}));
  s.settle();
  s.show(*s.layer, true);
  EXPECT_EQ(s.window->focused(), dialog->button(DialogResult::none)) << "the dialog over the layer keeps it";
  dialog->hide();
  s.settle();
  EXPECT_EQ(s.focused_name(), "layer field");
  s.type("x");
  EXPECT_EQ(s.page_field->get_string(Prop::text), "");
}

// Layers hidden in any order, or brought back over another, hand the focus
// back to where it was before the first of them showed.
TEST(ModalLayer, LayersHiddenInAnyOrderGiveTheFocusBackWhereItWasFirst) {
  enum Step { hide_lower, hide_upper, raise_lower };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"upper hidden first", {hide_upper, hide_lower}},
      {"lower hidden first", {hide_lower, hide_upper}},
      {"lower brought back over the upper, then hidden", {raise_lower, hide_lower, hide_upper}},
      {"lower brought back over the upper, the upper hidden first", {raise_lower, hide_upper, hide_lower}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    Ref<Element> upper = s.add_layer(200, 100, "upper button");
    Element& root = *s.window->content();
    s.show(*upper, false);
    ASSERT_TRUE(s.window->focus(*s.page_button, FocusState::keyboard));
    s.show(*s.layer, true);
    s.show(*upper, true);
    ASSERT_EQ(s.focused_name(), "upper button");
    for (const Step step : c.steps) {
      if (step == hide_lower) s.show(*s.layer, false);
      if (step == hide_upper) s.show(*upper, false);
      if (step == raise_lower) {
        root.remove_child(*s.layer);
        (void)root.append_child(s.layer);
        s.settle();
      }
    }
    EXPECT_EQ(s.focused_name(), "page button");
    EXPECT_EQ(s.window->focus_state(), FocusState::keyboard);
  }
}

// A handler that closes the window as the focus moves in or out of a layer
// ends the move there.
TEST(ModalLayer, AFocusHandlerClosingTheWindowEndsTheHandBack) {
  for (const bool showing : {true, false}) {
    SCOPED_TRACE(showing ? "as the layer shows" : "as the layer hides");
    Stage s;
    ASSERT_TRUE(s.window->focus(*s.page_field, FocusState::pointer));
    if (!showing) s.show(*s.layer, true);
    Element& leaving = showing ? *s.page_field : *s.layer_field;
    leaving.add_handler(Event::lost_focus, [&](Element&, EventArgs&) { s.window.reset(); });
    s.layer->set(Prop::visibility, enum_value(showing ? Visibility::visible : Visibility::collapsed));
    s.loop->run_pending();
    if (s.window) s.window->update_layout();
    EXPECT_EQ(s.window, nullptr);
  }
}

// A press that began before the layer showed clicks nothing behind it with
// its release, and one that began in the layer clicks nothing once it went.
TEST(ModalLayer, APressAcrossTheLayerShowingOrHidingClicksNothing) {
  Stage s;
  int layer_clicks = 0;
  s.layer_button->add_handler(Event::click, [&](Element&, EventArgs&) { ++layer_clicks; });
  tc::inject_pointer(*s.window, PointerPhase::down, {50, 65});
  s.settle();
  s.show(*s.layer, true);
  tc::inject_pointer(*s.window, PointerPhase::up, {50, 65});
  s.settle();
  EXPECT_EQ(s.page_clicks, 0);
  tc::inject_pointer(*s.window, PointerPhase::down, {50, 215});
  s.settle();
  s.show(*s.layer, false);
  tc::inject_pointer(*s.window, PointerPhase::up, {50, 215});
  s.settle();
  EXPECT_EQ(layer_clicks, 0);
  tc::click_at(*s.window, {50, 65});
  s.settle();
  EXPECT_EQ(s.page_clicks, 1) << "the page has the pointer back";
}

// Hidden and shown again before a layout pass, a layer never went: the
// focus stays where it was in it, and the way back stays too.
TEST(ModalLayer, ALayerHiddenAndShownAgainInOneTurnKeepsItsFocusAndItsWayBack) {
  Stage s;
  ASSERT_TRUE(s.window->focus(*s.page_button, FocusState::keyboard));
  s.show(*s.layer, true);
  press(s, kKeyTab);
  ASSERT_EQ(s.focused_name(), "layer button");
  s.layer->set(Prop::visibility, enum_value(Visibility::collapsed));
  s.layer->set(Prop::visibility, enum_value(Visibility::visible));
  s.settle();
  EXPECT_EQ(s.focused_name(), "layer button");
  s.show(*s.layer, false);
  EXPECT_EQ(s.focused_name(), "page button");
}

// A menu opened from the page and closed after a layer came up over it
// leaves the focus to the layer, as a dialog does.
TEST(ModalLayer, AMenuClosingUnderALayerShownMeanwhileLeavesTheFocusToTheLayer) {
  Stage s;
  ASSERT_TRUE(s.window->focus(*s.page_button, FocusState::keyboard));
  MenuEntry entry;
  entry.text = "Open";
  Ref<Element> menu = make_menu_flyout({entry});
  ASSERT_TRUE(show_menu_flyout_below(*menu, *s.page_button));
  s.settle();
  ASSERT_TRUE(within_menu(s.window->focused(), *menu));
  s.show(*s.layer, true);
  EXPECT_TRUE(within_menu(s.window->focused(), *menu)) << "the menu over the layer keeps it";
  press(s, kKeyEscape);
  EXPECT_EQ(s.focused_name(), "layer field");
  s.type("x");
  EXPECT_EQ(s.layer_field->get_string(Prop::text), "x");
}

// Listed modal elements leave the list however they leave the tree.
TEST(ModalLayer, AModalElementLeavingTheTreeInAnyWayIsNoLongerALayer) {
  enum How { removed, reparented_elsewhere, parent_removed, content_replaced, flag_cleared_outside };
  for (const How how : {removed, reparented_elsewhere, parent_removed, content_replaced, flag_cleared_outside}) {
    SCOPED_TRACE(int(how));
    Stage s;
    s.show(*s.layer, true);
    ASSERT_EQ(s.window->modal_layer(), s.layer.get());
    Element& root = *s.window->content();
    Ref<Element> holder = box(Kind::canvas, 0, 0, 400, 300);
    switch (how) {
      case removed: root.remove_child(*s.layer); break;
      case reparented_elsewhere:
        root.remove_child(*s.layer);
        (void)holder->append_child(s.layer);
        break;
      case parent_removed: {
        root.remove_child(*s.layer);
        (void)holder->append_child(s.layer);
        (void)root.append_child(holder);
        EXPECT_EQ(s.window->modal_layer(), s.layer.get()) << "put back deeper, it is one again";
        root.remove_child(*holder);
        break;
      }
      case content_replaced: s.window->set_content(holder); break;
      case flag_cleared_outside:
        root.remove_child(*s.layer);
        s.layer->set(Prop::is_modal, false);
        s.layer->set(Prop::is_modal, true);
        s.layer->set(Prop::is_modal, false);
        (void)root.append_child(s.layer);
        break;
    }
    s.settle();
    EXPECT_EQ(s.window->modal_layer(), nullptr);
  }
}

// A menu or dialog closing under a layer shown meanwhile leaves the focus to
// the layer, and the layer, once it goes, gives it to what opened the menu
// or dialog, as the close would have with no layer.
TEST(ModalLayer, APopupClosedUnderALayerLeavesItsWayBackToTheLayer) {
  enum Popup { menu, dialog };
  struct Outcome {
    std::string focused;
    FocusState state;
    bool operator==(const Outcome&) const = default;
  };
  auto run = [](Popup popup, bool layer_meanwhile) {
    Stage s;
    EXPECT_TRUE(s.window->focus(*s.page_button, FocusState::keyboard));
    MenuEntry entry;
    entry.text = "Open";
    Ref<Element> flyout = make_menu_flyout({entry});
    ContentDialogOptions options;
    options.title = "Leave?";
    options.close_text = "Stay";
    auto question = ContentDialog::make(options);
    if (popup == menu) EXPECT_TRUE(show_menu_flyout_below(*flyout, *s.page_button));
    else EXPECT_TRUE(question->show(*s.window->content(), [](DialogResult) {}));
    s.settle();
    if (layer_meanwhile) s.show(*s.layer, true);
    if (popup == menu) press(s, kKeyEscape);
    else question->hide();
    s.settle();
    if (layer_meanwhile) {
      EXPECT_EQ(s.focused_name(), "layer field");
      s.show(*s.layer, false);
    }
    return Outcome{s.focused_name(), s.window->focus_state()};
  };
  for (const Popup popup : {menu, dialog}) {
    SCOPED_TRACE(popup == menu ? "menu" : "dialog");
    const Outcome alone = run(popup, false);
    EXPECT_EQ(alone.focused, "page button");
    EXPECT_EQ(run(popup, true), alone);
  }
}

// A menu dismissed by the focus moving into a layer shown meanwhile leaves
// the layer its opener as the way back: the item that had the focus when
// the layer came up went with the menu.
TEST(ModalLayer, AMenuDismissedIntoALayerLeavesItsOpenerAsTheWayBack) {
  Stage s;
  ASSERT_TRUE(s.window->focus(*s.page_button, FocusState::keyboard));
  MenuEntry entry;
  entry.text = "Open";
  Ref<Element> menu = make_menu_flyout({entry});
  ASSERT_TRUE(show_menu_flyout_below(*menu, *s.page_button));
  s.settle();
  s.show(*s.layer, true);
  ASSERT_TRUE(s.window->focus(*s.layer_button, FocusState::pointer));
  s.settle();
  ASSERT_FALSE(menu->get_bool(Prop::is_open));
  EXPECT_EQ(s.focused_name(), "layer button");
  s.show(*s.layer, false);
  EXPECT_EQ(s.focused_name(), "page button");
  EXPECT_EQ(s.window->focus_state(), FocusState::keyboard);
}

// A combo box's list or a picker's flyout open on the page closes unchanged
// as a layer comes up over it: the focus leaves its owner, into the layer or,
// with no stop there, to nothing. Left open, it would draw over the layer and
// choose on a press there.
TEST(ModalLayer, AListOrCalendarOpenBehindALayerThatComesUpCloses) {
  for (const bool stop_in_layer : {true, false})
    for (const Kind kind : {Kind::combo_box, Kind::calendar_date_picker}) {
      SCOPED_TRACE(std::string(kind == Kind::combo_box ? "a list" : "a calendar") +
                   (stop_in_layer ? "" : ", no stop in the layer"));
      Stage s;
      const Prop open = kind == Kind::combo_box ? Prop::is_drop_down_open : Prop::is_calendar_open;
      Ref<Element> owner = box(kind, 200, 150, 150, 30);
      for (int i = 0; i < 3; ++i) (void)owner->append_child(make(Kind::combo_box_item));
      (void)s.page->append_child(owner);
      for (Element* e : {s.layer_field.get(), s.layer_button.get()}) e->set(Prop::is_enabled, stop_in_layer);
      s.settle();
      ASSERT_TRUE(s.window->focus(*owner, FocusState::pointer));
      owner->set(open, true);
      const Value value = owner->get(kind == Kind::combo_box ? Prop::selected_index : Prop::date);
      s.settle();
      s.show(*s.layer, true);
      EXPECT_EQ(s.focused_name(), stop_in_layer ? "layer field" : "(none)");
      EXPECT_FALSE(owner->get_bool(open));
      tc::click_at(*s.window, {250, 200});  // where the list or the calendar drew
      s.settle();
      EXPECT_EQ(owner->get(kind == Kind::combo_box ? Prop::selected_index : Prop::date), value);
    }
}

}  // namespace
}  // namespace orv_ui
