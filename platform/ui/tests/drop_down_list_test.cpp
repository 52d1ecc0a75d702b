// Drop-down lists through injected input. An auto-suggest box's: typing
// opens it, arrow keys move through it writing the suggestion in, Enter and
// clicks submit, and every text change says why it happened. A combo box's:
// clicks and keys open it, rows select.

#include <gtest/gtest.h>

#include <algorithm>

#include "orv/ui/drop_down_list.hpp"
#include "orv/ui/test_control.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::make;
using testing_support::UiFixture;

struct Search : UiFixture {
  Search() {
    Ref<Element> root = make(Kind::canvas);
    field = box(Kind::auto_suggest_box, 10, 10, 200, 32);
    for (const char* s : {"Paris", "Prague", "Porto"}) {
      Ref<Element> item = make(Kind::text_block);
      item->set(Prop::text, std::string(s));
      (void)field->append_child(item);
    }
    (void)root->append_child(field);
    window->set_content(root);
    settle();
    window->focus(*field);
    field->add_handler(Event::text_changed, [this](Element& e, EventArgs&) {
      log.push_back("text " + e.get_string(Prop::text) + " reason " +
                    std::to_string(e.get_int(Prop::text_change_reason)));
    });
    field->add_handler(Event::suggestion_chosen, [this](Element& e, EventArgs&) {
      log.push_back("chosen " + std::to_string(e.get_int(Prop::selected_index)));
    });
    field->add_handler(Event::query_submitted, [this](Element& e, EventArgs&) {
      log.push_back("submitted " + e.get_string(Prop::text) + " " + std::to_string(e.get_int(Prop::selected_index)));
    });
  }
  void key(std::uint32_t k) {
    test_control::inject_key(*window, k, true);
    test_control::inject_key(*window, k, false);
    settle();
  }
  bool open() const { return field->get_bool(Prop::is_suggestion_list_open); }
  Ref<Element> field;
  std::vector<std::string> log;
};

TEST(SuggestionList, TypingOpensItAndArrowsWriteSuggestionsIn) {
  Search s;
  s.field->set(Prop::text, std::string("x"));  // from code: no list, the caret after it
  EXPECT_FALSE(s.open());
  test_control::inject_text(*s.window, "P");
  s.settle();
  EXPECT_TRUE(s.open());
  s.key(kKeyDown);
  s.key(kKeyDown);
  s.key(kKeyUp);
  s.key(kKeyUp);  // back to nothing highlighted
  s.key(kKeyUp);  // and round to the last
  EXPECT_EQ(s.log, (std::vector<std::string>{"text x reason 1", "text xP reason 0", "text Paris reason 2", "chosen 0",
                                             "text Prague reason 2", "chosen 1", "text Paris reason 2", "chosen 0",
                                             "text Porto reason 2", "chosen 2"}));
  s.log.clear();
  s.key(kKeyEnter);
  EXPECT_EQ(s.log, std::vector<std::string>{"submitted Porto 2"});
  EXPECT_FALSE(s.open());
}

TEST(SuggestionList, EnterWithoutAChoiceSubmitsTheTextAndEscapeCloses) {
  Search s;
  test_control::inject_text(*s.window, "Pr");
  s.settle();
  s.key(kKeyEscape);
  EXPECT_FALSE(s.open());
  s.key(kKeyDown);  // a closed list takes no arrows
  s.key(kKeyEnter);
  EXPECT_EQ(s.log.back(), "submitted Pr -1");
}

TEST(SuggestionList, AClickOnARowChoosesAndSubmitsItAndOneElsewhereCloses) {
  Search s;
  test_control::inject_text(*s.window, "P");
  s.settle();
  // Rows start below the box (y 42) and are 32 high: the second is Prague.
  test_control::click_at(*s.window, {50, 42 + kDropDownRowHeight * 1.5});
  s.settle();
  EXPECT_EQ(s.field->get_string(Prop::text), "Prague");
  EXPECT_EQ(s.log.back(), "submitted Prague 1");
  EXPECT_FALSE(s.open());

  test_control::inject_text(*s.window, "x");
  s.settle();
  ASSERT_TRUE(s.open());
  test_control::click_at(*s.window, {390, 290});
  s.settle();
  EXPECT_FALSE(s.open());
  EXPECT_EQ(s.field->get_string(Prop::text), "Praguex");
}

// Whoever hears of a highlight may replace the suggestions at once: the
// row the key or click aimed at is then gone, and nothing is written in.
TEST(SuggestionList, SuggestionsReplacedOnTheHighlightWriteNothingIn) {
  struct Case {
    const char* what;
    void (*choose)(Search&);
  };
  const Case cases[] = {
      {"the down arrow", [](Search& s) { s.key(kKeyDown); }},
      {"a click on the last row",
       [](Search& s) {
         test_control::click_at(*s.window, {50, 42 + kDropDownRowHeight * 2.5});
         s.settle();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Search s;
    test_control::inject_text(*s.window, "P");
    s.settle();
    ASSERT_TRUE(s.open());
    s.field->add_handler(Event::selection_changed, [](Element& e, EventArgs&) {
      while (!e.children().empty()) (void)e.remove_child_at(0);
    });
    s.log.clear();
    c.choose(s);
    EXPECT_EQ(s.field->get_string(Prop::text), "P");
    EXPECT_TRUE(std::ranges::none_of(s.log, [](const std::string& line) { return line.starts_with("chosen"); }));
  }
}

TEST(SuggestionList, TheOpenListIsPaintedBelowTheBox) {
  Search s;
  const Bitmap before = s.window->snapshot();
  test_control::inject_text(*s.window, "P");
  s.settle();
  const Bitmap after = s.window->snapshot();
  // Inside the third row, far from the box: painted only while open.
  const int x = 150, y = int(42 + kDropDownRowHeight * 2.5);
  EXPECT_NE(std::vector<std::uint8_t>(before.pixel(x, y), before.pixel(x, y) + 4),
            std::vector<std::uint8_t>(after.pixel(x, y), after.pixel(x, y) + 4));
}

struct Combo : UiFixture {
  Combo() {
    Ref<Element> root = make(Kind::canvas);
    combo = box(Kind::combo_box, 10, 10, 160, 32);
    for (const char* s : {"Car", "Train", "Plane"}) {
      Ref<Element> item = make(Kind::combo_box_item);
      Ref<Element> label = make(Kind::text_block);
      label->set(Prop::text, std::string(s));
      (void)item->set_child(label);
      (void)combo->append_child(item);
    }
    (void)root->append_child(combo);
    window->set_content(root);
    settle();
    for (Event e : {Event::opened, Event::closed, Event::selection_changed})
      combo->add_handler(e, [this, e](Element& c, EventArgs&) {
        log.push_back(e == Event::opened ? "opened" : e == Event::closed ? "closed"
                                                     : "selected " + std::to_string(c.get_int(Prop::selected_index)));
      });
  }
  Ref<Element> combo;
  std::vector<std::string> log;
};

TEST(ComboBoxList, AClickOpensItAndARowSelectsAndCloses) {
  Combo c;
  test_control::click_at(*c.window, {50, 20});
  c.settle();
  EXPECT_TRUE(c.combo->get_bool(Prop::is_drop_down_open));
  // The third row, below the box.
  test_control::click_at(*c.window, {50, 42 + kDropDownRowHeight * 2.5});
  c.settle();
  EXPECT_FALSE(c.combo->get_bool(Prop::is_drop_down_open));
  EXPECT_EQ(c.combo->get_int(Prop::selected_index), 2);
  // Open again, then a press elsewhere closes without selecting.
  test_control::click_at(*c.window, {50, 20});
  test_control::click_at(*c.window, {390, 290});
  c.settle();
  EXPECT_EQ(c.log, (std::vector<std::string>{"opened", "selected 2", "closed", "opened", "closed"}));
}

TEST(ComboBoxList, KeysOpenCloseAndMoveTheSelectionWithinTheItems) {
  Combo c;
  c.window->focus(*c.combo);
  for (std::uint32_t k : {kKeyUp, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeySpace, kKeyEscape, kKeyEnter, kKeyEnter}) {
    test_control::inject_key(*c.window, k, true);
    test_control::inject_key(*c.window, k, false);
  }
  c.settle();
  EXPECT_EQ(c.log, (std::vector<std::string>{"selected 0", "selected 1", "selected 2", "opened", "closed", "opened",
                                             "closed"}));
}

// Enter or Space held opens the list once, and held in the open list
// chooses once: the repeats neither close the list nor open it again.
TEST(ComboBoxList, AHeldEnterOrSpaceOpensAndChoosesOnce) {
  for (std::uint32_t key : {kKeyEnter, kKeySpace}) {
    SCOPED_TRACE(key);
    Combo c;
    c.window->focus(*c.combo, FocusState::keyboard);
    const auto hold = [&] {
      c.window->dispatch(KeyInput{true, {key, false, 0}});
      for (int i = 0; i < 3; ++i) c.window->dispatch(KeyInput{true, {key, true, 0}});
      c.window->dispatch(KeyInput{false, {key, false, 0}});
      c.settle();
      return c.combo->get_bool(Prop::is_drop_down_open);
    };
    EXPECT_TRUE(hold());
    press(c, kKeyDown);
    EXPECT_FALSE(hold());
    EXPECT_EQ(c.log, (std::vector<std::string>{"opened", "selected 0", "closed"}));
  }
}

// In the open list the arrows only mark a row: Enter chooses it, Escape
// leaves the selection as it was, and the mark starts at the selection.
TEST(ComboBoxList, InTheOpenListTheArrowsMarkARowThatEnterChoosesAndEscapeDrops) {
  Combo c;
  c.combo->set(Prop::selected_index, std::int64_t{0});
  c.log.clear();
  c.window->focus(*c.combo);
  const auto keys = [&](std::initializer_list<std::uint32_t> ks) {
    for (std::uint32_t k : ks) {
      test_control::inject_key(*c.window, k, true);
      test_control::inject_key(*c.window, k, false);
    }
    c.settle();
  };
  keys({kKeySpace, kKeyDown, kKeyDown});
  EXPECT_EQ(c.combo->get_int(Prop::highlighted_index), 2);
  EXPECT_EQ(c.combo->get_int(Prop::selected_index), 0) << "browsing the list chooses nothing";
  keys({kKeyEscape});
  EXPECT_EQ(c.combo->get_int(Prop::selected_index), 0);
  keys({kKeySpace, kKeyDown, kKeyEnter});
  EXPECT_EQ(c.combo->get_int(Prop::selected_index), 1);
  keys({kKeyEnter});
  EXPECT_EQ(c.combo->get_int(Prop::highlighted_index), 1) << "the mark starts at the selection";
  keys({kKeyUp, kKeyUp, kKeyUp, kKeySpace});
  EXPECT_EQ(c.combo->get_int(Prop::selected_index), 0);
  // Opened by the program, the list is browsed from the selection too.
  c.combo->set(Prop::is_drop_down_open, true);
  keys({kKeyDown, kKeyEnter});
  EXPECT_EQ(c.combo->get_int(Prop::selected_index), 1);
  EXPECT_EQ(c.log, (std::vector<std::string>{"opened", "closed", "opened", "selected 1", "closed", "opened",
                                             "selected 0", "closed", "selected 1", "closed"}));
}

// The program choosing a row while the list shows (another control's doing)
// moves the mark there: Enter then keeps that choice.
TEST(ComboBoxList, ASelectionTheProgramMakesWhileTheListShowsMovesTheMark) {
  Combo c;
  c.combo->set(Prop::selected_index, std::int64_t{0});
  c.window->focus(*c.combo);
  const auto key = [&](std::uint32_t k) {
    test_control::inject_key(*c.window, k, true);
    test_control::inject_key(*c.window, k, false);
    c.settle();
  };
  key(kKeySpace);
  c.combo->set(Prop::selected_index, std::int64_t{2});
  EXPECT_EQ(c.combo->get_int(Prop::highlighted_index), -1) << "the mark is the selection's";
  key(kKeyEnter);
  EXPECT_EQ(c.combo->get_int(Prop::selected_index), 2);
  key(kKeySpace);
  key(kKeyDown);
  c.combo->set(Prop::selected_index, std::int64_t{0});
  key(kKeyDown);
  key(kKeyEnter);
  EXPECT_EQ(c.combo->get_int(Prop::selected_index), 1) << "browsed on from the new selection";
}

// Alt+Down and F4 open the list, Alt+Up and F4 close it choosing the marked
// row, as Enter does; Escape drops the mark. Alt+Down on a closed list moves
// no selection, and Alt+F4 and Ctrl+F4 are left to the window.
TEST(ComboBoxList, AltArrowsAndF4OpenAndCloseTheList) {
  Combo c;
  c.combo->set(Prop::selected_index, std::int64_t{0});
  c.log.clear();
  c.window->focus(*c.combo);
  std::vector<std::uint32_t> unhandled;
  c.window->unhandled_key = [&](const KeyInput& input) {
    if (input.down) unhandled.push_back(input.data.key);
  };
  struct Step {
    std::uint32_t key, modifiers;
    bool open;
    std::int64_t selected;
  };
  const Step steps[] = {
      {kKeyDown, kModAlt, true, 0}, {kKeyDown, kModAlt, true, 0},  {kKeyDown, 0, true, 0},
      {kKeyUp, kModAlt, false, 1},  {kKeyUp, kModAlt, false, 1},   {kKeyF4, 0, true, 1},
      {kKeyDown, 0, true, 1},       {kKeyF4, 0, false, 2},         {kKeyF4, 0, true, 2},
      {kKeyUp, 0, true, 2},         {kKeyEscape, 0, false, 2},     {kKeyF4, kModAlt, false, 2},
      {kKeyF4, kModControl, false, 2},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(::testing::Message() << "step " << i);
    testing_support::press(c, steps[i].key, steps[i].modifiers);
    EXPECT_EQ(c.combo->get_bool(Prop::is_drop_down_open), steps[i].open);
    EXPECT_EQ(c.combo->get_int(Prop::selected_index), steps[i].selected);
  }
  EXPECT_EQ(c.log, (std::vector<std::string>{"opened", "selected 1", "closed", "opened", "selected 2", "closed",
                                             "opened", "closed"}));
  EXPECT_EQ(unhandled, (std::vector<std::uint32_t>{kKeyF4, kKeyF4}));
}

// An editable combo box's open list is browsed as a fixed one's: the mark
// starts at the row that reads as the typed text (none when no row does),
// Enter or F4 chooses the marked row and shows its text, also the row
// chosen before the user typed, and submits; Escape keeps selection and
// text, and the caret moving in the text selects no row.
TEST(ComboBoxList, AnEditableBoxsOpenListMarksARowThatEnterChooses) {
  Combo c;
  c.combo->set(Prop::is_editable, true);
  c.combo->set(Prop::selected_index, std::int64_t{0});
  c.combo->set(Prop::text, std::string("Car"));
  c.combo->add_handler(Event::text_submitted, [&](Element& e, EventArgs&) {
    c.log.push_back("submitted " + e.get_string(Prop::text));
  });
  c.log.clear();
  c.window->focus(*c.combo);
  auto keys = [&](std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ks) {
    for (auto [k, modifiers] : ks) testing_support::press(c, k, modifiers);
  };
  keys({{kKeyDown, kModAlt}, {kKeyDown, 0}});
  EXPECT_EQ(c.combo->get_int(Prop::highlighted_index), 1) << "from the row reading Car";
  EXPECT_EQ(c.combo->get_int(Prop::selected_index), 0) << "browsing chooses nothing";
  keys({{kKeyEscape, 0}});
  EXPECT_EQ(c.combo->get_string(Prop::text), "Car");
  keys({{kKeyEnd, 0}});
  test_control::inject_text(*c.window, "x");
  c.settle();
  keys({{kKeyDown, kModAlt}});
  EXPECT_EQ(c.combo->get_int(Prop::highlighted_index), -1) << "no row reads Carx";
  keys({{kKeyEnter, 0}});
  EXPECT_EQ(c.combo->get_string(Prop::text), "Carx") << "the typed text is submitted";
  keys({{kKeyDown, kModAlt}, {kKeyDown, 0}, {kKeyDown, 0}, {kKeyEnter, 0}});
  EXPECT_EQ(c.combo->get_string(Prop::text), "Train");
  test_control::inject_text(*c.window, "s");
  c.settle();
  keys({{kKeyF4, 0}, {kKeyUp, 0}, {kKeyDown, 0}, {kKeyF4, 0}});
  EXPECT_EQ(c.combo->get_string(Prop::text), "Train") << "the marked row was the selected one";
  // Closed, the arrows choose the next row and show its text.
  test_control::inject_text(*c.window, "z");
  c.settle();
  keys({{kKeyDown, 0}});
  EXPECT_EQ(c.combo->get_string(Prop::text), "Plane");
  EXPECT_EQ(c.combo->get_int(Prop::selection_end), 5) << "the caret after it";
  EXPECT_EQ(c.log, (std::vector<std::string>{"opened", "closed", "opened", "closed", "submitted Carx", "opened",
                                             "selected 1", "closed", "submitted Train", "opened", "closed",
                                             "submitted Train", "selected 2"}));
}

// A box squeezed narrower than its items still lists them whole: the list
// widens past the box from its leading edge, no wider than the window, and
// takes clicks where it shows.
TEST(ComboBoxList, ASqueezedBoxListsItsItemsWholeFromItsLeadingEdge) {
  struct Case {
    const char* what;
    FlowDirection direction;
    double left, width;  // the box
    const char* longest;
    double click_x;  // in the third row, outside the box
  };
  const std::string wide(120, 'W');
  for (const Case& k : {Case{"left to right", FlowDirection::left_to_right, 10, 30, "Plane", 60},
                        Case{"right to left", FlowDirection::right_to_left, 200, 30, "Plane", 180},
                        Case{"wider than the window", FlowDirection::left_to_right, 10, 30, wide.c_str(), 395},
                        Case{"wider than the window, right to left", FlowDirection::right_to_left, 360, 30,
                             wide.c_str(), 5}}) {
    SCOPED_TRACE(k.what);
    Combo c;
    c.combo->set(Prop::flow_direction, enum_value(k.direction));
    c.combo->set(Prop::canvas_left, k.left);
    c.combo->set(Prop::width, k.width);
    c.combo->children()[2]->child()->set(Prop::text, std::string(k.longest));
    c.settle();
    test_control::click_at(*c.window, {k.left + k.width / 2, 20});
    c.settle();
    ASSERT_TRUE(c.combo->get_bool(Prop::is_drop_down_open));
    test_control::click_at(*c.window, {k.click_x, 42 + kDropDownRowHeight * 2.5});
    c.settle();
    EXPECT_EQ(c.log, (std::vector<std::string>{"opened", "selected 2", "closed"}));
  }
}

// Rows grow with the system's text scale, as the box's own text does.
TEST(ComboBoxList, RowsGrowWithTheTextScale) {
  SystemSettings settings;
  settings.text_scale = 2;
  test_control::set_system_settings(settings);
  Combo c;
  test_control::click_at(*c.window, {50, 20});
  c.settle();
  // Half way down the second row of rows twice as high.
  test_control::click_at(*c.window, {50, 42 + 2 * kDropDownRowHeight * 1.5});
  c.settle();
  test_control::reset_system_settings();
  EXPECT_EQ(c.log, (std::vector<std::string>{"opened", "selected 1", "closed"}));
}

// The list is as wide as its widest item at the text scale it shows at,
// also for an item whose text was measured before at another scale: a row
// at twice the size takes a click past where its text ended at the first.
TEST(ComboBoxList, ItemTextsMeasuredAtOneTextScaleWidenTheListAtAnother) {
  Combo c;
  c.combo->set(Prop::width, 30.0);
  c.combo->children()[2]->child()->set(Prop::text, std::string("WWWWWWWW"));
  c.settle();
  test_control::click_at(*c.window, {25, 20});
  c.settle();
  testing_support::press(c, kKeyEscape);
  SystemSettings settings;
  settings.text_scale = 2;
  test_control::set_system_settings(settings);
  test_control::click_at(*c.window, {25, 20});
  c.settle();
  test_control::click_at(*c.window, {190, 42 + 2 * kDropDownRowHeight * 2.5});
  c.settle();
  test_control::reset_system_settings();
  EXPECT_EQ(c.log, (std::vector<std::string>{"opened", "closed", "opened", "selected 2", "closed"}));
}

// A window too low for all the rows shows as many whole rows as it holds,
// scrolled by the arrows to the marked row and by the wheel, a notch or
// parts of one, and a click chooses the row it lands on.
TEST(ComboBoxList, AListTallerThanTheWindowScrollsItsRows) {
  struct Case {
    const char* what;
    void (*scroll)(Combo&);
    double click_y;  // in the window
    std::int64_t chosen;
  };
  // Thirteen rows of 32 in a window 300 high: nine show, from y 12 to 300.
  const Case cases[] = {
      {"the arrows to the last row, then a click on the last shown",
       [](Combo& c) {
         for (int i = 0; i < 12; ++i) testing_support::press(c, kKeyDown);
       },
       12 + kDropDownRowHeight * 8.5, 12},
      {"a wheel notch down, then a click on the first shown",
       [](Combo& c) {
         test_control::inject_wheel(*c.window, {50, 100}, -120);
         c.settle();
       },
       12 + kDropDownRowHeight * 0.5, 3},
      {"a touchpad's small turns that add up to a notch, then a click on the first shown",
       [](Combo& c) {
         for (int i = 0; i < 4; ++i) test_control::inject_wheel(*c.window, {50, 100}, -30);
         c.settle();
       },
       12 + kDropDownRowHeight * 0.5, 3},
      {"the wheel past the end, then a click on the last shown",
       [](Combo& c) {
         for (int i = 0; i < 4; ++i) test_control::inject_wheel(*c.window, {50, 100}, -120);
         c.settle();
       },
       12 + kDropDownRowHeight * 8.5, 12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Combo c;
    for (int i = 3; i < 13; ++i) {
      Ref<Element> item = make(Kind::combo_box_item);
      item->set(Prop::text, "Stop " + std::to_string(i));
      (void)c.combo->append_child(item);
    }
    c.combo->set(Prop::selected_index, std::int64_t{0});
    c.settle();
    c.window->focus(*c.combo, FocusState::keyboard);
    testing_support::press(c, kKeySpace);
    ASSERT_TRUE(c.combo->get_bool(Prop::is_drop_down_open));
    k.scroll(c);
    test_control::click_at(*c.window, {50, k.click_y});
    c.settle();
    EXPECT_FALSE(c.combo->get_bool(Prop::is_drop_down_open));
    EXPECT_EQ(c.combo->get_int(Prop::selected_index), k.chosen);
  }
}

// A list with no room below its box opens above it, its last row next to
// the box, and stays there for clicks.
TEST(ComboBoxList, NearTheWindowsBottomTheListOpensAbove) {
  Combo c;
  c.combo->set(Prop::canvas_top, 250.0);
  c.settle();
  test_control::click_at(*c.window, {50, 266});
  c.settle();
  ASSERT_TRUE(c.combo->get_bool(Prop::is_drop_down_open));
  test_control::click_at(*c.window, {50, 250 - kDropDownRowHeight * 0.5});
  c.settle();
  EXPECT_EQ(c.log, (std::vector<std::string>{"opened", "selected 2", "closed"}));
}

// Right to left, the open list's rows read from its right edge: the ink of
// a short item ends near the right and leaves the left side blank.
TEST(ComboBoxList, ARightToLeftListRightAlignsItsRows) {
  struct Case {
    FlowDirection direction;
    int inked_from, inked_to, blank_from, blank_to;  // x ranges in the first row, in the window
  };
  for (const Case& c : {Case{FlowDirection::left_to_right, 22, 40, 130, 160},
                        Case{FlowDirection::right_to_left, 130, 158, 22, 110}}) {
    SCOPED_TRACE(c.direction == FlowDirection::right_to_left ? "right to left" : "left to right");
    Combo combo;
    combo.combo->set(Prop::flow_direction, enum_value(c.direction));
    combo.combo->set(Prop::is_drop_down_open, true);
    combo.settle();
    const Bitmap shot = combo.window->snapshot();
    const int top = 42, bottom = int(42 + kDropDownRowHeight);
    const std::uint8_t* ground = shot.pixel(c.blank_from, top + 2);
    auto inked = [&](int from, int to) {
      int n = 0;
      for (int x = from; x < to; ++x)
        for (int y = top + 2; y < bottom - 2; ++y) n += !std::equal(ground, ground + 4, shot.pixel(x, y));
      return n;
    };
    EXPECT_GT(inked(c.inked_from, c.inked_to), 0) << "the row's text";
    EXPECT_EQ(inked(c.blank_from, c.blank_to), 0);
  }
}

}  // namespace
}  // namespace orv_ui
