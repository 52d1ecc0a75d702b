// What controls do with input nobody handled: editable text, toggles with
// their unset state, radio groups and slider drags.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/hit_test.hpp"
#include "orv/ui/text_layout.hpp"
#include "canvas_fixture.hpp"

namespace orv_ui {
namespace {

namespace tc = test_control;

struct Controls : testing_support::CanvasTest {
  void type(std::string text) {
    tc::inject_text(*ui.window, std::move(text));
    ui.settle();
  }
};

TEST_F(Controls, ATextBoxTakesTypingAtItsCaret) {
  Ref<Element> field = add(Kind::text_box, 10, 10, 200, 32);
  std::vector<std::string> seen;
  field->add_handler(Event::text_changed, [&](Element& e, EventArgs&) { seen.push_back(e.get_string(Prop::text)); });
  tc::click_at(*ui.window, {50, 20});
  ui.settle();
  ASSERT_EQ(ui.window->focused(), field.get());
  type("a\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(field->get_int(Prop::selection_end), 4);  // UTF-16 units
  key(kKeyLeft);
  key(kKeyBack);  // the pair before the caret goes as one
  EXPECT_EQ(field->get_string(Prop::text), "ab");
  type("x");
  key(kKeyEnter);  // a single-line box keeps no return
  EXPECT_EQ(field->get_string(Prop::text), "axb");
  key(0x41, kModControl);
  type("z");
  EXPECT_EQ(seen.back(), "z");
  field->set(Prop::is_read_only, true);
  type("q");
  key(kKeyBack);
  EXPECT_EQ(field->get_string(Prop::text), "z");
}

// Edits among long runs of ASCII and wider characters land where the
// selection says, and each change event carries the text before and after.
TEST_F(Controls, EditsInALongTextCarryTheTextBeforeAndAfter) {
  Ref<Element> field = add(Kind::text_box, 10, 10, 200, 32);
  std::vector<std::pair<std::string, std::string>> seen;
  field->add_handler(Event::text_changed, [&](Element&, EventArgs& args) {
    const auto& change = std::get<ValueChangeData>(args.payload);
    seen.emplace_back(std::get<std::string>(change.old_value), std::get<std::string>(change.new_value));
  });
  tc::click_at(*ui.window, {50, 20});
  ui.settle();
  ASSERT_EQ(ui.window->focused(), field.get());
  constexpr std::uint32_t kKeyDelete = 0x2E;
  const std::string start = "departures from Lisbon \xC3\xA9 \xF0\x9F\x9A\x86 arrivals in Porto at noon";
  const struct {
    const char* edit;
    std::size_t anchor, active;  // UTF-16 units
    std::uint32_t key;           // 0: type "x"
    std::string after;
    std::int64_t caret;
  } cases[] = {
      {"typed past the wide ones", 30, 30, 0,
       "departures from Lisbon \xC3\xA9 \xF0\x9F\x9A\x86 arxrivals in Porto at noon", 31},
      {"typed over a selection", 30, 25, 0, "departures from Lisbon \xC3\xA9 xrivals in Porto at noon", 26},
      {"a pair taken back", 27, 27, kKeyBack, "departures from Lisbon \xC3\xA9  arrivals in Porto at noon", 25},
      {"a character deleted", 23, 23, kKeyDelete, "departures from Lisbon  \xF0\x9F\x9A\x86 arrivals in Porto at noon", 23},
  };
  for (const auto& c : cases) {
    field->set(Prop::text, start);
    field->select_text(c.anchor, c.active);
    seen.clear();
    if (c.key == 0) type("x");
    else key(c.key);
    EXPECT_EQ(field->get_string(Prop::text), c.after) << c.edit;
    EXPECT_EQ(field->get_int(Prop::selection_end), c.caret) << c.edit;
    ASSERT_EQ(seen.size(), 1u) << c.edit;
    EXPECT_EQ(seen[0], std::pair(start, c.after)) << c.edit;
  }
}

// The arrows step over whole grapheme clusters, as every platform's text box
// does: a caret inside one would split an emoji or strip a letter's accent
// at the next keystroke. A password steps by the dots it shows.
TEST_F(Controls, ArrowsStepOverWholeGraphemeClusters) {
  Ref<Element> field = add(Kind::text_box, 10, 10, 400, 32);
  ASSERT_TRUE(ui.window->focus(*field));
  // "a", "é" as e and a combining accent, a family joined by ZWJ, a flag
  // of two regional indicators, CR LF, "b": stops in UTF-16 units.
  const std::string text = "a" "e\xCC\x81" "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
                           "\xF0\x9F\x87\xB5\xF0\x9F\x87\xB9" "\r\n" "b";
  const std::vector<std::int64_t> stops{0, 1, 3, 11, 15, 17, 18};
  field->set(Prop::text, text);
  field->select_text(0, 0);
  for (std::size_t i = 1; i < stops.size(); ++i) {
    key(kKeyRight);
    EXPECT_EQ(field->get_int(Prop::selection_end), stops[i]);
  }
  key(kKeyRight);
  EXPECT_EQ(field->get_int(Prop::selection_end), stops.back());
  for (std::size_t i = stops.size() - 1; i-- > 0;) {
    key(kKeyLeft);
    EXPECT_EQ(field->get_int(Prop::selection_end), stops[i]);
  }
  key(kKeyRight);
  key(kKeyRight);
  type("x");  // between the accented letter and the family, both whole
  EXPECT_EQ(field->get_string(Prop::text).substr(0, 6), "ae\xCC\x81x\xF0");

  Ref<Element> secret = add(Kind::password_box, 10, 50, 400, 32);
  ASSERT_TRUE(ui.window->focus(*secret));
  secret->set(Prop::text, std::string("e\xCC\x81"));
  secret->select_text(2, 2);
  key(kKeyLeft);
  EXPECT_EQ(secret->get_int(Prop::selection_end), 1);
  secret->set(Prop::text, std::string("a\xF0\x9F\x98\x80"));  // a dot of two units
  secret->select_text(3, 3);
  key(kKeyLeft);
  EXPECT_EQ(secret->get_int(Prop::selection_end), 1);
}

// Back and Delete take a whole grapheme cluster, as the arrows step over
// one: half a flag, a family missing its last member or a lone accent
// would be left behind otherwise. A password deletes a dot, one code point.
TEST_F(Controls, BackAndDeleteTakeAWholeGraphemeCluster) {
  Ref<Element> field = add(Kind::text_box, 10, 10, 400, 32);
  ASSERT_TRUE(ui.window->focus(*field));
  constexpr std::uint32_t kKeyDelete = 0x2E;
  struct Case {
    const char* what;
    std::string cluster;
  };
  const Case cases[] = {
      {"a letter and two combining marks", "e\xCC\x81\xCC\xA3"},
      {"a family joined by ZWJ", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
      {"a flag", "\xF0\x9F\x87\xB5\xF0\x9F\x87\xB9"},
      {"an emoji with a skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
      {"a Hangul syllable of three jamo", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8"},
      {"CR LF", "\r\n"},
      {"a keycap", "1\xEF\xB8\x8F\xE2\x83\xA3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two clusters side by side, so that a step past the first would show too.
    const std::string text = "x" + c.cluster + c.cluster + "y";
    const std::size_t one = orv::utf8::utf16_length(c.cluster);
    field->set(Prop::text, text);
    field->select_text(1 + one, 1 + one);
    key(kKeyBack);
    EXPECT_EQ(field->get_string(Prop::text), "x" + c.cluster + "y");
    EXPECT_EQ(field->get_int(Prop::selection_end), 1);
    key(kKeyDelete);
    EXPECT_EQ(field->get_string(Prop::text), "xy");
    EXPECT_EQ(field->get_int(Prop::selection_end), 1);
  }

  Ref<Element> secret = add(Kind::password_box, 10, 50, 400, 32);
  ASSERT_TRUE(ui.window->focus(*secret));
  secret->set(Prop::text, std::string("ae\xCC\x81"));
  secret->select_text(3, 3);
  key(kKeyBack);
  EXPECT_EQ(secret->get_string(Prop::text), "ae");
  secret->set(Prop::text, std::string("a\xF0\x9F\x98\x80"));
  secret->select_text(1, 1);
  key(kKeyDelete);
  EXPECT_EQ(secret->get_string(Prop::text), "a") << "a dot of two units";
}

// A selection left inside a surrogate pair (the text was replaced under
// it) counts from the end of the pair, as the text is edited there: typing
// goes on after what was typed, and nothing splits the pair.
TEST_F(Controls, ASelectionInsideASurrogatePairEditsAfterThePair) {
  Ref<Element> field = add(Kind::text_box, 10, 10, 400, 32);
  ASSERT_TRUE(ui.window->focus(*field));
  const std::string smile = "\xF0\x9F\x98\x80";
  field->set(Prop::text, smile);
  field->select_text(1, 1);
  type("x");
  type("y");
  EXPECT_EQ(field->get_string(Prop::text), smile + "xy");
  EXPECT_EQ(field->get_int(Prop::selection_end), 4);
  field->set(Prop::text, smile + smile);
  field->select_text(1, 3);
  type("z");
  EXPECT_EQ(field->get_string(Prop::text), smile + "z");
  EXPECT_EQ(field->get_int(Prop::selection_end), 3);
}

// Editable text is held as the platform holds it: bytes that are not UTF-8
// become replacement characters, so deleting what lay between stray bytes
// cannot join them into a character that was never typed.
TEST_F(Controls, EditableTextHoldsBytesThatAreNotUtf8AsReplacementCharacters) {
  const std::string given = "\xE2" "x\x82\xAC", held = "\uFFFD" "x\uFFFD\uFFFD";
  Ref<Element> combo = add(Kind::combo_box, 10, 130, 200, 32);
  combo->set(Prop::is_editable, true);
  for (Kind kind : {Kind::text_box, Kind::password_box, Kind::auto_suggest_box, Kind::combo_box}) {
    SCOPED_TRACE(std::string(kind_name(kind)));
    Ref<Element> field = kind == Kind::combo_box ? combo : add(kind, 10, 10, 200, 32);
    field->set(Prop::text, given);
    EXPECT_EQ(field->get_string(Prop::text), held);
    ASSERT_TRUE(ui.window->focus(*field));
    field->select_text(2, 2);
    key(kKeyBack);
    EXPECT_EQ(field->get_string(Prop::text), "\uFFFD\uFFFD\uFFFD");
  }
  Ref<Element> area = add(Kind::text_box, 10, 50, 200, 60);
  area->set(Prop::accepts_return, true);
  area->set(Prop::text, std::string("a\r\n\xFF"));
  EXPECT_EQ(area->get_string(Prop::text), "a\r\uFFFD");
}

// Typed text from the window system is taken a code point at a time: what
// is not UTF-8 types a replacement character, control characters and NUL
// type nothing, and the stored text stays UTF-8.
TEST_F(Controls, TypedTextThatIsNotUtf8TypesReplacementCharacters) {
  Ref<Element> field = add(Kind::text_box, 10, 10, 400, 32);
  ASSERT_TRUE(ui.window->focus(*field));
  const struct {
    const char* what;
    std::string typed, held;
  } cases[] = {
      {"a stray byte", "a\xFF" "b", "a\uFFFD" "b"},
      {"a cut sequence", "a\xE2\x82", "a\uFFFD\uFFFD"},
      {"an overlong slash", "\xC0\xAF", "\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"NUL and controls", std::string("a\0\x1B\x7F" "b", 5), "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    field->set(Prop::text, std::string());
    type(c.typed);
    EXPECT_EQ(field->get_string(Prop::text), c.held);
    EXPECT_EQ(field->get_int(Prop::selection_end), std::int64_t(orv::utf8::utf16_length(c.held)));
  }
}

TEST_F(Controls, AMultiLineBoxKeepsACarriageReturn) {
  Ref<Element> area = add(Kind::text_box, 10, 10, 200, 100);
  area->set(Prop::accepts_return, true);
  ASSERT_TRUE(ui.window->focus(*area));
  type("a");
  key(kKeyEnter);
  type("b");
  EXPECT_EQ(area->get_string(Prop::text), "a\rb");
}

// A multi-line box holds each line break as one carriage return whatever
// form the program wrote it in, so an edit beside a break the program wrote
// neither loses a typed break nor joins two breaks into one.
TEST_F(Controls, AMultiLineBoxKeepsEveryLineBreakThroughEditsBesideIt) {
  constexpr std::uint32_t kKeyDelete = 0x2E, kKeyV = 0x56;
  Ref<Element> area = add(Kind::text_box, 10, 10, 200, 100);
  area->set(Prop::accepts_return, true);
  ASSERT_TRUE(ui.window->focus(*area));
  const struct {
    const char* what;
    std::string from_code;
    std::size_t caret;
    std::uint32_t key;      // 0: no key
    const char* clipboard;  // with Ctrl+V instead of a key
    std::string held;
  } cases[] = {
      {"line feeds read back as returns", "one\ntwo\r\nthree\n\rfour\n\nfive\r\n\n", 0, 0, nullptr,
       "one\rtwo\rthree\r\rfour\r\rfive\r\r"},
      {"Enter before a line feed", "ab\ncd", 2, kKeyEnter, nullptr, "ab\r\rcd"},
      {"a paste ending in a break before a line feed", "ab\ncd", 2, 0, "x\n", "abx\r\rcd"},
      {"Back between a return and a line feed", "a\n\rb\nc", 4, kKeyBack, nullptr, "a\r\r\rc"},
      {"Delete between a return and a line feed", "a\rb\nc", 2, kKeyDelete, nullptr, "a\r\rc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    area->set(Prop::text, c.from_code);
    area->select_text(c.caret, c.caret);
    if (c.clipboard) {
      ui.driver->set_clipboard_text(c.clipboard);
      key(kKeyV, kModControl);
    } else if (c.key) {
      key(c.key);
    }
    EXPECT_EQ(area->get_string(Prop::text), c.held);
  }
}

// Typed and pasted text obey one rule: a control character that typing
// refuses (it would only hide in the text, or reach a log or terminal as an
// escape) does not come in by a paste either; the line breaks a multi-line
// box keeps still do, and other characters pass.
TEST_F(Controls, APasteRefusesTheControlCharactersTypingRefuses) {
  constexpr std::uint32_t kKeyV = 0x56;
  Ref<Element> field = add(Kind::text_box, 10, 10, 200, 32);
  Ref<Element> area = add(Kind::text_box, 10, 50, 200, 100);
  area->set(Prop::accepts_return, true);
  const struct {
    const char* what;
    Element* box;
    std::string clipboard;
    std::string held;
  } cases[] = {
      {"a terminal's colour escape", field.get(), "a\x1B[31mb\x1B[0m", "a[31mb[0m"},
      {"start of heading and DEL", field.get(), "x\x01y\x7Fz", "xyz"},
      {"a tab, as typing it moves focus", field.get(), "a\tb", "ab"},
      {"nothing but controls", field.get(), "\x02\x03", ""},
      {"letters, accents and a C1 code point", field.get(), "\u00E9\u0085\u4E2D", "\u00E9\u0085\u4E2D"},
      {"a multi-line box keeps its breaks only", area.get(), "a\x1B\r\nb\x0B\x0C" "c\n", "a\rbc\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.box->set(Prop::text, std::string());
    ASSERT_TRUE(ui.window->focus(*c.box));
    ui.driver->set_clipboard_text(c.clipboard);
    key(kKeyV, kModControl);
    EXPECT_EQ(c.box->get_string(Prop::text), c.held);
    c.box->set(Prop::text, std::string());
    type(c.clipboard);  // the same characters typed one by one
    if (c.box == field.get()) {
      EXPECT_EQ(field->get_string(Prop::text), c.held) << "typed";
    }
  }
}

// A paste into a single-line box keeps its first line, ending at a line
// break of whichever kind the layout would start a new line at.
TEST_F(Controls, APasteIntoASingleLineBoxKeepsItsFirstLine) {
  constexpr std::uint32_t kKeyV = 0x56;
  Ref<Element> field = add(Kind::text_box, 10, 10, 200, 32);
  ASSERT_TRUE(ui.window->focus(*field));
  for (const char* brk : {"\r", "\n", "\r\n", "\u2028", "\u2029"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(brk)));
    field->set(Prop::text, std::string("one"));
    field->select_text(1, 1);
    ui.driver->set_clipboard_text(std::string("one") + brk + "two");
    key(kKeyV, kModControl);
    EXPECT_EQ(field->get_string(Prop::text), "oonene");
    EXPECT_EQ(field->text_layout(200).line_count(), 1);
  }
}

// Right to left, the arrows move the caret the way they point on screen:
// Left toward the end of right-to-left text, and across a left-to-right run
// inside it too; a selection collapses to its end on the arrow's side.
TEST_F(Controls, ARightToLeftTextBoxMovesItsCaretTheWayTheArrowPoints) {
  root->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  Ref<Element> field = add(Kind::text_box, 10, 10, 300, 32);
  ASSERT_TRUE(ui.window->focus(*field));
  auto caret_after = [&](std::size_t from, std::uint32_t k) {
    field->select_text(from, from);
    key(k);
    EXPECT_EQ(field->get_int(Prop::selection_start), field->get_int(Prop::selection_end));
    return std::size_t(field->get_int(Prop::selection_end));
  };
  field->set(Prop::text, std::string("\u0633\u0644\u0627\u0645"));  // four letters
  ui.settle();
  struct Case {
    std::size_t from;
    std::uint32_t key;
    std::size_t to;
  };
  for (const Case& c : {Case{0, kKeyLeft, 1}, Case{1, kKeyLeft, 2}, Case{2, kKeyRight, 1}, Case{4, kKeyLeft, 4},
                        Case{0, kKeyRight, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.from << (c.key == kKeyLeft ? " left" : " right"));
    EXPECT_EQ(caret_after(c.from, c.key), c.to);
  }
  field->select_text(1, 3);
  key(kKeyLeft);
  EXPECT_EQ(field->get_int(Prop::selection_end), 3) << "the selection's end is on the left";
  field->select_text(1, 3);
  key(kKeyRight);
  EXPECT_EQ(field->get_int(Prop::selection_end), 1);

  // Two letters, a space and a Latin word: from the reading start each Left
  // lands further left on screen, through every caret place, to the far left.
  field->set(Prop::text, std::string("\u0633\u0644 abc"));
  ui.settle();
  const TextLayout& shown = field->text_layout(300 - field->get_thickness(Prop::padding).horizontal());
  std::size_t at = 0;
  double x = shown.caret(at).x;
  int moves = 0;
  for (std::size_t next; (next = caret_after(at, kKeyLeft)) != at && moves < 10; at = next, ++moves) {
    EXPECT_LT(shown.caret(next).x, x) << "from " << at << " to " << next;
    x = shown.caret(next).x;
  }
  EXPECT_EQ(moves, 6);
  double leftmost = x;
  for (std::size_t i = 0; i <= 6; ++i) leftmost = std::min(leftmost, shown.caret(i).x);
  EXPECT_EQ(x, leftmost) << "stopped at the far left";

  // A password's dots hide which way its characters read: Left is toward the end.
  Ref<Element> secret = add(Kind::password_box, 10, 60, 300, 32);
  secret->set(Prop::text, std::string("ab"));
  ASSERT_TRUE(ui.window->focus(*secret));
  secret->select_text(0, 0);
  key(kKeyLeft);
  EXPECT_EQ(secret->get_int(Prop::selection_end), 1);
}

// Right to left, a Latin name reads left to right and ends on the right:
// a selection collapses to its end on the arrow's side and Ctrl steps a
// word the way the arrow points, as in text that reads right to left.
TEST_F(Controls, ARightToLeftTextBoxStepsALatinTextTheWayTheArrowPoints) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t anchor, active;
    std::uint32_t key, modifiers;
    std::size_t caret;  // where the caret is after the key, nothing selected
  };
  const Case cases[] = {
      {"Left collapses to the left end", "abcd", 1, 3, kKeyLeft, 0, 1},
      {"Right collapses to the right end", "abcd", 3, 1, kKeyRight, 0, 3},
      {"Ctrl+Right to the next word", "one two", 0, 0, kKeyRight, kModControl, 4},
      {"Ctrl+Left back a word", "one two", 7, 7, kKeyLeft, kModControl, 4},
      {"Left moves left", "abcd", 2, 2, kKeyLeft, 0, 1},
  };
  root->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  Ref<Element> field = add(Kind::text_box, 10, 10, 300, 32);
  ASSERT_TRUE(ui.window->focus(*field));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    field->set(Prop::text, c.text);
    ui.settle();
    field->select_text(c.anchor, c.active);
    key(c.key, c.modifiers);
    EXPECT_EQ(field->get_int(Prop::selection_start), std::int64_t(c.caret));
    EXPECT_EQ(field->get_int(Prop::selection_end), std::int64_t(c.caret));
  }
}

TEST_F(Controls, CheckBoxesCycleFromTheUnsetStateAndRaiseItsEvent) {
  Ref<Element> check = add(Kind::check_box, 10, 10, 20, 20);
  std::vector<Event> events;
  for (Event e : {Event::checked, Event::unchecked, Event::indeterminate})
    check->add_handler(e, [&events](Element&, EventArgs& args) { events.push_back(args.event); });
  check->set(Prop::is_checked, Value{});
  tc::click_at(*ui.window, {15, 15});
  ui.settle();
  tc::click_at(*ui.window, {15, 15});
  ui.settle();
  EXPECT_EQ(events, (std::vector<Event>{Event::indeterminate, Event::checked, Event::unchecked}));
  Ref<Element> toggle = add(Kind::toggle_switch, 50, 10, 40, 20);
  int toggled = 0;
  toggle->add_handler(Event::toggled, [&](Element&, EventArgs&) { ++toggled; });
  tc::click_at(*ui.window, {60, 15});
  ui.settle();
  EXPECT_EQ(toggled, 1);
  EXPECT_TRUE(toggle->get_bool(Prop::is_checked));
}

// The right button asks for a context menu: it clicks, toggles, checks and
// expands nothing; the left one still does.
TEST_F(Controls, ARightClickActivatesNoButton) {
  for (Kind kind : {Kind::button, Kind::toggle_button, Kind::check_box, Kind::radio_button, Kind::toggle_switch,
                    Kind::expander}) {
    SCOPED_TRACE(std::string(kind_name(kind)));
    Ref<Element> control = add(kind, 10, 10, 80, 40);
    const Prop state = kind == Kind::expander ? Prop::is_expanded : Prop::is_checked;
    int clicks = 0;
    control->add_handler(Event::click, [&clicks](Element&, EventArgs&) { ++clicks; });
    tc::right_click_at(*ui.window, {30, 25});
    ui.settle();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(control->get_bool(state));
    tc::click_at(*ui.window, {30, 25});
    ui.settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(control->get_bool(state), kind != Kind::button);
    root->remove_child(*control);
  }
}

// Nor does it move a slider or touch a text's selection, which its menu may
// act on.
TEST_F(Controls, ARightPressMovesNoSliderAndKeepsTheSelection) {
  Ref<Element> slider = add(Kind::slider, 0, 0, 100, 32);
  slider->set(Prop::step_frequency, 25.0);
  Ref<Element> text = add(Kind::text_block, 0, 50, 200, 32);
  text->set(Prop::text, std::string("some words to select"));
  text->set(Prop::is_text_selection_enabled, true);
  text->select_text(0, 4);
  tc::right_click_at(*ui.window, {60, 16});
  tc::right_click_at(*ui.window, {100, 66});
  ui.settle();
  EXPECT_EQ(slider->get_double(Prop::range_value), 0);
  EXPECT_EQ(text->get_int(Prop::selection_start), 0);
  EXPECT_EQ(text->get_int(Prop::selection_end), 4);
  tc::click_at(*ui.window, {60, 16});
  tc::click_at(*ui.window, {100, 66});
  ui.settle();
  EXPECT_EQ(slider->get_double(Prop::range_value), 50) << "the left button still slides";
  EXPECT_EQ(text->get_int(Prop::selection_end), text->get_int(Prop::selection_start))
      << "and places an empty selection";
}

TEST_F(Controls, RadioButtonsOfOneNameInOneTreeFormAGroup) {
  Ref<Element> a = add(Kind::radio_button, 10, 10, 80, 30), b = add(Kind::radio_button, 10, 50, 80, 30),
               other = add(Kind::radio_button, 10, 90, 80, 30);
  a->set(Prop::group_name, std::string("g"));
  b->set(Prop::group_name, std::string("g"));
  other->set(Prop::group_name, std::string("h"));
  other->set(Prop::is_checked, true);
  tc::click_at(*ui.window, {20, 20});
  ui.settle();
  tc::click_at(*ui.window, {20, 60});
  ui.settle();
  tc::click_at(*ui.window, {20, 60});  // a checked radio button stays checked
  ui.settle();
  EXPECT_FALSE(a->get_bool(Prop::is_checked));
  EXPECT_TRUE(b->get_bool(Prop::is_checked));
  EXPECT_TRUE(other->get_bool(Prop::is_checked));
}

TEST_F(Controls, ASliderFollowsItsThumbInStepsUntilTheCaptureEnds) {
  Ref<Element> slider = add(Kind::slider, 0, 0, 100, 32);
  slider->set(Prop::step_frequency, 25.0);
  std::vector<double> values;
  int lost = 0;
  slider->add_handler(Event::value_changed,
                      [&](Element& e, EventArgs&) { values.push_back(e.get_double(Prop::range_value)); });
  slider->add_handler(Event::pointer_capture_lost, [&](Element&, EventArgs&) { ++lost; });
  tc::inject_pointer(*ui.window, PointerPhase::down, {30, 16});
  tc::inject_pointer(*ui.window, PointerPhase::move, {60, 16});
  tc::inject_pointer(*ui.window, PointerPhase::move, {-20, 16});
  ui.settle();
  EXPECT_EQ(lost, 0);
  tc::inject_pointer(*ui.window, PointerPhase::up, {-20, 16});
  ui.settle();
  EXPECT_EQ(values, (std::vector<double>{25, 50, 0}));
  EXPECT_EQ(lost, 1);
  tc::inject_pointer(*ui.window, PointerPhase::move, {90, 16});  // no longer dragging
  ui.settle();
  EXPECT_EQ(values.size(), 3u);
}

// A press on a slider that is a tab stop focuses it, so that the arrows
// go on from where the pointer left it.
TEST_F(Controls, APressFocusesASliderForItsArrows) {
  Ref<Element> slider = add(Kind::slider, 0, 0, 100, 32);
  slider->set(Prop::is_tab_stop, true);
  tc::click_at(*ui.window, {50, 16});
  ui.settle();
  ASSERT_EQ(ui.window->focused(), slider.get());
  EXPECT_EQ(ui.window->focus_state(), FocusState::pointer);
  key(kKeyRight);
  EXPECT_EQ(slider->get_double(Prop::range_value), 51);
}

TEST_F(Controls, ARightToLeftSliderHasItsMinimumOnTheRight) {
  // The direction comes from an ancestor, as the page's does.
  root->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  Ref<Element> slider = add(Kind::slider, 0, 0, 100, 32);
  slider->set(Prop::step_frequency, 25.0);
  tc::inject_pointer(*ui.window, PointerPhase::down, {30, 16});
  ui.settle();
  EXPECT_EQ(slider->get_double(Prop::range_value), 75);
  tc::inject_pointer(*ui.window, PointerPhase::move, {-20, 16});
  ui.settle();
  EXPECT_EQ(slider->get_double(Prop::range_value), 100) << "past the left edge is the maximum";
  tc::inject_pointer(*ui.window, PointerPhase::up, {-20, 16});
  ui.settle();
  slider->set(Prop::is_tab_stop, true);
  ASSERT_TRUE(ui.window->focus(*slider));
  struct Case {
    std::uint32_t key;
    double value;  // after the key, from 50; Home and End go to the minimum and the maximum
  };
  for (const Case& c : {Case{kKeyLeft, 75}, Case{kKeyRight, 25}, Case{kKeyUp, 75}, Case{kKeyDown, 25},
                        Case{kKeyHome, 0}, Case{kKeyEnd, 100}}) {
    SCOPED_TRACE(c.key);
    slider->set(Prop::range_value, 50.0);
    key(c.key);
    EXPECT_EQ(slider->get_double(Prop::range_value), c.value);
  }
}

// A bound that is no finite number is refused, as the platform's range
// refuses it: the range keeps the bound it had, so every value a program,
// a key or a drag sets stays a number within it.
TEST_F(Controls, ARangeKeepsItsBoundsForOnesThatAreNoFiniteNumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const Prop bound : {Prop::minimum, Prop::maximum}) {
    for (const double refused : {nan, inf, -inf}) {
      SCOPED_TRACE(::testing::Message() << (bound == Prop::minimum ? "minimum " : "maximum ") << refused);
      Ref<Element> slider = add(Kind::slider, 0, 0, 100, 32);
      slider->set(Prop::step_frequency, 25.0);
      slider->set(Prop::range_value, 50.0);
      slider->set(bound, refused);
      EXPECT_EQ(slider->get_double(Prop::minimum), 0);
      EXPECT_EQ(slider->get_double(Prop::maximum), 100);
      EXPECT_EQ(slider->get_double(Prop::range_value), 50);
      slider->set(Prop::range_value, 500.0);
      EXPECT_EQ(slider->get_double(Prop::range_value), 100);
      slider->set(Prop::range_value, nan);
      EXPECT_EQ(slider->get_double(Prop::range_value), 0);
      slider->set(Prop::is_tab_stop, true);
      ASSERT_TRUE(ui.window->focus(*slider));
      key(kKeyEnd);
      EXPECT_EQ(slider->get_double(Prop::range_value), 100);
      key(kKeyHome);
      EXPECT_EQ(slider->get_double(Prop::range_value), 0);
      tc::click_at(*ui.window, {60, 16});
      ui.settle();
      EXPECT_EQ(slider->get_double(Prop::range_value), 50);
      (void)root->remove_child(*slider);
    }
  }
}

// A closed expander keeps its content out of sight, and so does a split
// view its closed pane: drawn nowhere, hit nowhere and reached by no focus
// move, also where the children have sizes of their own that reach past
// the room the container gives; a focused control in it passes the focus on
// as it closes. Open, they show.
TEST_F(Controls, ClosedContentKeepsOutOfSight) {
  root->set(Prop::background, solid(kWhite));
  struct Case {
    const char* name;
    Prop open;
    Point inside_block;
    // Makes the container under the root with `content` as what it hides;
    // answers the control Tab starts from.
    Ref<Element> (*make)(Controls&, const Ref<Element>& content, Ref<Element>& container);
  };
  const Case cases[] = {
      {"an expander's content", Prop::is_expanded, {60, 10 + 48 + 30},
       [](Controls& t, const Ref<Element>& content, Ref<Element>& expander) {
         expander = t.add(Kind::expander, 10, 10, 200, 200);
         EXPECT_TRUE(expander->set_child(content));
         return expander;
       }},
      {"a split view's pane", Prop::is_pane_open, {60, 10 + 10 + 20},
       [](Controls& t, const Ref<Element>& pane, Ref<Element>& split) {
         split = t.add(Kind::split_view, 10, 10, 200, 200);
         split->set(Prop::pane_on_left, true);
         split->set(Prop::open_pane_length, 120.0);
         Ref<Element> main = testing_support::make(Kind::canvas);
         Ref<Element> start = testing_support::box(Kind::button, 0, 150, 40, 30);
         EXPECT_TRUE(main->append_child(start));
         EXPECT_TRUE(split->append_child(main));
         EXPECT_TRUE(split->append_child(pane));
         return start;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<Element> content = testing_support::make(Kind::canvas);
    Ref<Element> block = testing_support::box(Kind::border, 0, 10, 100, 40);
    block->set(Prop::background, solid(kBlack));
    Ref<Element> button = testing_support::box(Kind::button, 0, 80, 80, 30);
    ASSERT_TRUE(content->append_child(block));
    ASSERT_TRUE(content->append_child(button));
    Ref<Element> container;
    Ref<Element> start = c.make(*this, content, container);
    for (const bool open : {false, true, false}) {
      SCOPED_TRACE(open ? "open" : "closed");
      container->set(c.open, open);
      ui.settle();
      // The button the last open round focused passes the focus on as it goes.
      if (!open) {
        EXPECT_NE(ui.window->focused(), button.get());
      }
      EXPECT_EQ(testing_support::darkness(ui.window->snapshot(), int(c.inside_block.x), int(c.inside_block.y)) > 200,
                open);
      EXPECT_EQ(hit_test(*ui.window, c.inside_block) == block.get(), open);
      ASSERT_TRUE(ui.window->focus(*start, FocusState::keyboard));
      key(kKeyTab);
      EXPECT_EQ(ui.window->focused() == button.get(), open);
      EXPECT_EQ(ui.window->focus(*button), open);
    }
    (void)root->remove_child(*container);
  }
}

}  // namespace
}  // namespace orv_ui
