// The keys and presses that place the caret and the selection in editable
// text: Shift extends from the anchor, Ctrl steps and deletes words, a press
// puts the caret where it lands.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "orv/ui/text_layout.hpp"
#include "canvas_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
namespace tc = test_control;

constexpr std::uint32_t kKeyDelete = 0x2E, kKeyA = 0x41, kKeyC = 0x43, kKeyV = 0x56, kKeyX = 0x58;
constexpr std::uint32_t kShift = kModShift, kCtrl = kModControl;

struct TextSelection : testing_support::CanvasTest {
  // Placed and focused, ready for keys.
  Ref<Element> add(Kind kind, double x, double y, double w, double h) {
    Ref<Element> e = CanvasTest::add(kind, x, y, w, h);
    EXPECT_TRUE(ui.window->focus(*e));
    return e;
  }
  // The selection as anchor and active end.
  static std::pair<std::int64_t, std::int64_t> ends(const Element& e) {
    return {e.get_int(Prop::selection_start), e.get_int(Prop::selection_end)};
  }
};

// "a", "é" as e and a combining accent, a grinning face (a surrogate pair),
// "b": caret stops 0, 1, 3, 5, 6 in UTF-16 units. Shift moves the active end
// a cluster at a time and keeps the anchor; a plain arrow collapses the
// selection to its side; Home and End with Shift select to the ends.
TEST_F(TextSelection, ShiftExtendsTheSelectionFromItsAnchorByWholeClusters) {
  Ref<Element> field = add(Kind::text_box, 10, 10, 400, 32);
  field->set(Prop::text, std::string("ae\xCC\x81\xF0\x9F\x98\x80" "b"));
  field->select_text(0, 0);
  struct Step {
    std::uint32_t key, modifiers;
    std::int64_t anchor, active;
  };
  const Step steps[] = {
      {kKeyRight, kShift, 0, 1}, {kKeyRight, kShift, 0, 3}, {kKeyRight, kShift, 0, 5}, {kKeyLeft, kShift, 0, 3},
      {kKeyRight, 0, 3, 3},      {kKeyEnd, kShift, 3, 6},   {kKeyHome, kShift, 3, 0},  {kKeyRight, kShift, 3, 1},
      {kKeyLeft, 0, 1, 1},       {kKeyRight, kShift, 1, 3}, {kKeyRight, kShift, 1, 5}, {kKeyRight, 0, 5, 5},
      {kKeyA, kCtrl, 0, 6},      {kKeyLeft, kShift, 0, 5},  {kKeyEnd, 0, 6, 6},        {kKeyLeft, kShift, 6, 5},
      {kKeyLeft, kShift, 6, 3},  {kKeyHome, 0, 0, 0},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(::testing::Message() << "step " << i);
    key(steps[i].key, steps[i].modifiers);
    EXPECT_EQ(ends(*field), std::make_pair(steps[i].anchor, steps[i].active));
  }
  // What Shift selected is what Back deletes: the face and the "b".
  key(kKeyEnd);
  key(kKeyLeft, kShift);
  key(kKeyLeft, kShift);
  key(kKeyBack);
  EXPECT_EQ(field->get_string(Prop::text), "ae\xCC\x81");
  EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{3}, std::int64_t{3}));
}

// Ctrl+Right goes past the word or punctuation at the caret and the spaces
// after it; Ctrl+Left back to the start of a word. Digits with a decimal
// point are one word, Japanese splits into its words, a right-to-left word
// in left-to-right text is stepped over along the text, and a stop is
// always a caret stop.
TEST_F(TextSelection, CtrlWithAnArrowStepsByWord) {
  Ref<Element> field = add(Kind::text_box, 10, 10, 400, 32);
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::int64_t> stops;  // from the start, each Ctrl+Right
  };
  const Case cases[] = {
      {"spaces and punctuation", "foo, bar  baz", {0, 3, 5, 10, 13}},
      {"digits", "pay 123.45 now", {0, 4, 11, 14}},
      {"Japanese", "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8", {0, 3, 4, 8}},
      {"a right-to-left word", "see \u05E9\u05DC\u05D5\u05DD now", {0, 4, 9, 12}},
      {"a combining mark and an emoji", "cafe\xCC\x81 x\xF0\x9F\x98\x80 y", {0, 6, 7, 10, 11}},
      // The word rules pair the flag's halves across the joiner; the caret
      // still never stops inside the flag after it.
      {"a flag after a joiner", "\xF0\x9F\x87\xAF\xE2\x80\x8D\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 x", {0, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    field->set(Prop::text, c.text);
    field->select_text(0, 0);
    for (std::size_t i = 1; i < c.stops.size(); ++i) {
      key(kKeyRight, kCtrl);
      EXPECT_EQ(ends(*field), std::make_pair(c.stops[i], c.stops[i])) << "right to " << i;
    }
    key(kKeyRight, kCtrl);
    EXPECT_EQ(field->get_int(Prop::selection_end), c.stops.back()) << "stays at the end";
    for (std::size_t i = c.stops.size() - 1; i-- > 0;) {
      key(kKeyLeft, kCtrl);
      EXPECT_EQ(ends(*field), std::make_pair(c.stops[i], c.stops[i])) << "left to " << i;
    }
  }
  // Inside a word Ctrl+Left goes to its start; with Shift a word is added
  // to the selection; with a selection the step starts from its side.
  field->set(Prop::text, std::string("foo, bar  baz"));
  field->select_text(7, 7);
  key(kKeyLeft, kCtrl);
  EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{5}, std::int64_t{5}));
  key(kKeyRight, kCtrl | kShift);
  key(kKeyRight, kCtrl | kShift);
  EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{5}, std::int64_t{13}));
  key(kKeyLeft, kCtrl | kShift);
  EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{5}, std::int64_t{10}));
  key(kKeyLeft, kCtrl);
  EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{3}, std::int64_t{3}));
}

// Ctrl+Back and Ctrl+Delete take the word the Ctrl arrows would step over;
// a password shows no words, so they take all before or after the caret,
// where its Ctrl arrows go. Right to left, Ctrl+Left steps toward the end.
TEST_F(TextSelection, CtrlBackAndDeleteTakeAWord) {
  Ref<Element> field = add(Kind::text_box, 10, 10, 400, 32);
  struct Case {
    std::string text;
    std::int64_t caret;
    std::uint32_t key;
    std::string left;
    std::int64_t caret_after;
  };
  const Case cases[] = {
      {"foo, bar baz", 8, kKeyBack, "foo,  baz", 5},
      {"foo, bar baz", 9, kKeyBack, "foo, baz", 5},
      {"foo, bar baz", 0, kKeyDelete, ", bar baz", 0},
      {"foo, bar baz", 5, kKeyDelete, "foo, baz", 5},
      {"x\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 5, kKeyBack, "x\xF0\x9F\x98\x80", 3},
      // A ZWJ after a letter is of its word, as an accent is.
      {"a \xC3\xA9\xE2\x80\x8D\xC3\xA9\xC3\xA9", 6, kKeyBack, "a ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.caret));
    field->set(Prop::text, c.text);
    field->select_text(std::size_t(c.caret), std::size_t(c.caret));
    key(c.key, kCtrl);
    EXPECT_EQ(field->get_string(Prop::text), c.left);
    EXPECT_EQ(ends(*field), std::make_pair(c.caret_after, c.caret_after));
  }
  field->set(Prop::text, std::string("foo bar"));
  field->select_text(1, 5);
  key(kKeyBack, kCtrl);
  EXPECT_EQ(field->get_string(Prop::text), "far") << "a selection goes alone";

  Ref<Element> secret = add(Kind::password_box, 10, 50, 400, 32);
  secret->set(Prop::text, std::string("two words"));
  secret->select_text(5, 5);
  key(kKeyLeft, kCtrl);
  EXPECT_EQ(ends(*secret), std::make_pair(std::int64_t{0}, std::int64_t{0}));
  key(kKeyRight, kCtrl | kShift);
  EXPECT_EQ(ends(*secret), std::make_pair(std::int64_t{0}, std::int64_t{9}));
  secret->select_text(5, 5);
  key(kKeyBack, kCtrl);
  EXPECT_EQ(secret->get_string(Prop::text), "ords");

  root->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  Ref<Element> rtl = add(Kind::text_box, 10, 90, 300, 32);
  rtl->set(Prop::text, std::string("\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645"));
  rtl->select_text(0, 0);
  key(kKeyLeft, kCtrl);
  EXPECT_EQ(ends(*rtl), std::make_pair(std::int64_t{5}, std::int64_t{5}));
  key(kKeyRight, kCtrl);
  EXPECT_EQ(ends(*rtl), std::make_pair(std::int64_t{0}, std::int64_t{0}));
}

// A press puts the caret at the place in the text nearest to it, on the
// first press as on later ones; Shift+press extends the selection from its
// anchor; a right press keeps the selection its menu acts on. A password's
// caret goes between the dots it shows.
TEST_F(TextSelection, APressPlacesTheCaretAndShiftPressExtends) {
  Ref<Element> field = box(Kind::text_box, 10, 10, 400, 32);
  ASSERT_TRUE(root->append_child(field));
  field->set(Prop::text, std::string("hello world"));
  ui.settle();
  const Thickness p = field->get_thickness(Prop::padding);
  const double width = 400 - p.horizontal();
  const TextLayout& layout = field->text_layout(width);
  auto at = [&](std::size_t offset) {
    // A pixel into the character after the caret place.
    return Point{11 + p.left + layout.aligned_x(width) + layout.caret(offset).x, 10 + p.top + layout.size().height / 2};
  };
  tc::click_at(*ui.window, at(6));
  ui.settle();
  ASSERT_EQ(ui.window->focused(), field.get());
  EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{6}, std::int64_t{6})) << "the first press";
  tc::click_at(*ui.window, at(2));
  ui.settle();
  EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{2}, std::int64_t{2})) << "a later press";
  tc::hold_modifiers(*ui.loop, kModShift);
  tc::click_at(*ui.window, at(8));
  ui.settle();
  tc::hold_modifiers(*ui.loop, 0);
  EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{2}, std::int64_t{8}));
  tc::right_click_at(*ui.window, at(4));
  ui.settle();
  EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{2}, std::int64_t{8})) << "a right press";
  tc::click_at(*ui.window, {380, 26});
  ui.settle();
  EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{11}, std::int64_t{11})) << "past the text's end";

  // Dots 10 pixels apart from the padding, one per code point: between the
  // face and the "b" is UTF-16 offset 3.
  Ref<Element> secret = box(Kind::password_box, 10, 50, 400, 32);
  ASSERT_TRUE(root->append_child(secret));
  secret->set(Prop::text, std::string("a\xF0\x9F\x98\x80" "b"));
  ui.settle();
  const double left = 10 + secret->get_thickness(Prop::padding).left;
  tc::click_at(*ui.window, {left + 20, 66});
  ui.settle();
  ASSERT_EQ(ui.window->focused(), secret.get());
  EXPECT_EQ(ends(*secret), std::make_pair(std::int64_t{3}, std::int64_t{3}));
  tc::click_at(*ui.window, {left + 1, 66});
  ui.settle();
  EXPECT_EQ(ends(*secret), std::make_pair(std::int64_t{0}, std::int64_t{0}));
}

// A text the program writes puts the caret after it, so typing goes on at
// its end, also where the old caret lay past the new text; typing places
// its own caret.
TEST_F(TextSelection, TextFromCodePutsTheCaretAfterIt) {
  for (Kind kind : {Kind::text_box, Kind::password_box}) {
    Ref<Element> field = add(kind, 10, 10, 400, 32);
    field->set(Prop::text, std::string("hello"));
    EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{5}, std::int64_t{5}));
    field->set(Prop::text, std::string("hi"));
    EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{2}, std::int64_t{2})) << "not past the text";
    tc::inject_text(*ui.window, "!");
    ui.settle();
    EXPECT_EQ(field->get_string(Prop::text), "hi!");
    field->select_text(1, 1);
    tc::inject_text(*ui.window, "x");
    ui.settle();
    EXPECT_EQ(field->get_string(Prop::text), "hxi!");
    EXPECT_EQ(ends(*field), std::make_pair(std::int64_t{2}, std::int64_t{2}));
    (void)root->remove_child(*field);
  }
  // A TextChanged handler that cuts what was typed leaves the caret inside
  // the text it kept.
  Ref<Element> capped = add(Kind::text_box, 10, 50, 400, 32);
  capped->add_handler(Event::text_changed, [](Element& e, EventArgs&) {
    if (e.get_string(Prop::text).size() > 3) e.set(Prop::text, std::string("abc"));
  });
  capped->set(Prop::text, std::string("abc"));
  tc::inject_text(*ui.window, "d");
  ui.settle();
  EXPECT_EQ(capped->get_string(Prop::text), "abc");
  EXPECT_EQ(ends(*capped), std::make_pair(std::int64_t{3}, std::int64_t{3}));
}

// Ctrl+C copies the selection, Ctrl+X cuts it, Ctrl+V puts the clipboard
// in its place (a single-line box takes the first line, bytes that are not
// UTF-8 come in as replacement characters, a text ends at a NUL as the
// desktop's clipboard text does); Delete takes a selection whole.
// A multi-line box's line breaks go out as "\n" and come back as it keeps
// them. A read-only box copies but does not change; a password is never
// copied.
TEST_F(TextSelection, ClipboardKeysCopyCutAndPasteTheSelection) {
  Ref<Element> field = add(Kind::text_box, 10, 10, 400, 32);
  struct Step {
    const char* what;
    std::int64_t from, to;
    std::uint32_t key, modifiers;
    std::string_view clipboard_before;  // none: as it is
    const char* text_after;
    const char* clipboard_after;
    std::int64_t caret_after;  // -1: the selection stays
  };
  const Step steps[] = {
      {"copy", 0, 5, kKeyC, kCtrl, {}, "hello world", "hello", -1},
      {"cut", 5, 11, kKeyX, kCtrl, {}, "hello", " world", 5},
      {"paste at the caret", 5, 5, kKeyV, kCtrl, {}, "hello world", " world", 11},
      {"paste over a selection", 0, 5, kKeyV, kCtrl, "hi", "hi world", "hi", 2},
      {"copy of nothing keeps the clipboard", 3, 3, kKeyC, kCtrl, {}, "hi world", "hi", -1},
      {"the first line", 8, 8, kKeyV, kCtrl, "!\r\nmore", "hi world!", nullptr, 9},
      {"not UTF-8", 0, 0, kKeyV, kCtrl, "\xFF", "\xEF\xBF\xBDhi world!", nullptr, 1},
      {"an empty clipboard", 0, 1, kKeyV, kCtrl, "", "\xEF\xBF\xBDhi world!", nullptr, -1},
      {"the text before a NUL", 1, 1, kKeyV, kCtrl, std::string_view("?\0gone", 6), "\xEF\xBF\xBD?hi world!",
       nullptr, 2},
      {"a NUL first", 1, 1, kKeyV, kCtrl, std::string_view("\0gone", 5), "\xEF\xBF\xBD?hi world!", nullptr, -1},
      {"delete a selection", 0, 4, kKeyDelete, 0, {}, " world!", nullptr, 0},
      {"a plain C types", 0, 0, kKeyC, 0, {}, " world!", nullptr, -1},
      {"a plain A selects nothing", 2, 2, kKeyA, 0, {}, " world!", nullptr, -1},
  };
  field->set(Prop::text, std::string("hello world"));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.clipboard_before.data()) ui.driver->set_clipboard_text(std::string(step.clipboard_before));
    field->select_text(std::size_t(step.from), std::size_t(step.to));
    key(step.key, step.modifiers);
    EXPECT_EQ(field->get_string(Prop::text), step.text_after);
    if (step.clipboard_after) {
      EXPECT_EQ(ui.driver->clipboard_text(), step.clipboard_after);
    }
    const auto caret = step.caret_after;
    EXPECT_EQ(ends(*field), caret < 0 ? std::make_pair(step.from, step.to) : std::make_pair(caret, caret));
  }

  // A single-line box holds a CR LF the program wrote: one break goes out.
  ASSERT_TRUE(ui.window->focus(*field));
  field->set(Prop::text, std::string("one\r\ntwo"));
  field->select_text(0, 8);
  key(kKeyC, kCtrl);
  EXPECT_EQ(ui.driver->clipboard_text(), "one\ntwo");

  Ref<Element> notes = add(Kind::text_box, 10, 50, 400, 64);
  notes->set(Prop::accepts_return, true);
  ui.driver->set_clipboard_text("one\r\ntwo\nthree");
  key(kKeyV, kCtrl);
  EXPECT_EQ(notes->get_string(Prop::text), "one\rtwo\rthree") << "a multi-line box takes every line";
  EXPECT_EQ(ends(*notes), std::make_pair(std::int64_t{13}, std::int64_t{13}));
  notes->select_text(2, 13);
  key(kKeyC, kCtrl);
  EXPECT_EQ(ui.driver->clipboard_text(), "e\ntwo\nthree") << "line breaks go out as other programs read them";
  notes->select_text(0, 0);
  key(kKeyV, kCtrl);
  EXPECT_EQ(notes->get_string(Prop::text), "e\rtwo\rthreeone\rtwo\rthree") << "and come back as typed";
  ui.driver->set_clipboard_text(std::string("\r\nend\0\r\ngone", 12));
  key(kKeyV, kCtrl);
  EXPECT_EQ(notes->get_string(Prop::text), "e\rtwo\rthree\rendone\rtwo\rthree") << "up to a NUL";
  notes->set(Prop::text, std::string("one\rtwo\rthree"));
  notes->set(Prop::is_read_only, true);
  notes->select_text(0, 3);
  key(kKeyX, kCtrl);
  EXPECT_EQ(ui.driver->clipboard_text(), "one");
  key(kKeyV, kCtrl);
  EXPECT_EQ(notes->get_string(Prop::text), "one\rtwo\rthree") << "read-only";

  Ref<Element> secret = add(Kind::password_box, 10, 130, 400, 32);
  secret->set(Prop::text, std::string("s3cret"));
  ui.driver->set_clipboard_text("kept");
  for (std::uint32_t k : {kKeyC, kKeyX}) {
    secret->select_text(0, 6);
    key(k, kCtrl);
  }
  EXPECT_EQ(ui.driver->clipboard_text(), "kept");
  EXPECT_EQ(secret->get_string(Prop::text), "s3cret") << "nor cut";
  key(kKeyV, kCtrl);
  EXPECT_EQ(secret->get_string(Prop::text), "kept") << "a paste is taken";
}

// A double click selects the word under it with the spaces after it; in a
// password box, everything.
TEST_F(TextSelection, ADoubleClickSelectsAWord) {
  Ref<Element> field = box(Kind::text_box, 10, 10, 400, 32);
  ASSERT_TRUE(root->append_child(field));
  field->set(Prop::text, std::string("foo, bar  baz"));
  ui.settle();
  const Thickness p = field->get_thickness(Prop::padding);
  const double width = 400 - p.horizontal();
  const TextLayout& layout = field->text_layout(width);
  auto at = [&](std::size_t offset) {
    return Point{11 + p.left + layout.aligned_x(width) + layout.caret(offset).x, 10 + p.top + layout.size().height / 2};
  };
  struct Case {
    std::size_t in;
    std::int64_t from, to;
  };
  for (const Case& c : {Case{6, 5, 10}, Case{1, 0, 3}, Case{11, 10, 13}}) {
    SCOPED_TRACE(c.in);
    tc::click_at(*ui.window, at(c.in));
    tc::click_at(*ui.window, at(c.in));
    ui.settle();
    EXPECT_EQ(ends(*field), std::make_pair(c.from, c.to));
    tc::advance_clock(*ui.loop, std::chrono::milliseconds(1000));  // the next click starts afresh
    ui.settle();
  }
  Ref<Element> secret = box(Kind::password_box, 10, 50, 400, 32);
  ASSERT_TRUE(root->append_child(secret));
  secret->set(Prop::text, std::string("two words"));
  ui.settle();
  tc::click_at(*ui.window, {10 + p.left + 22, 66});
  tc::click_at(*ui.window, {10 + p.left + 22, 66});
  ui.settle();
  EXPECT_EQ(ends(*secret), std::make_pair(std::int64_t{0}, std::int64_t{9}));
  tc::advance_clock(*ui.loop, std::chrono::milliseconds(1000));

  // In a multi-line box the spaces after a word stop at its line's end: the
  // last word of a line is selected without the line break, and a blank
  // line gets only the caret.
  Ref<Element> notes = box(Kind::text_box, 10, 90, 400, 120);
  ASSERT_TRUE(root->append_child(notes));
  notes->set(Prop::accepts_return, true);
  notes->set(Prop::text, std::string("one\rtwo three\r\rfour"));
  ui.settle();
  const TextLayout& lines = notes->text_layout(width);
  // At 13, the end of a line's last word, that word.
  for (const Case& c : {Case{1, 0, 3}, Case{5, 4, 8}, Case{10, 8, 13}, Case{13, 8, 13}, Case{14, 14, 14},
                        Case{17, 15, 19}}) {
    SCOPED_TRACE(c.in);
    const Rect caret = lines.caret(c.in);
    const Point point{11 + p.left + lines.aligned_x(width) + caret.x, 90 + p.top + caret.y + caret.height / 2};
    tc::click_at(*ui.window, point);
    tc::click_at(*ui.window, point);
    ui.settle();
    EXPECT_EQ(ends(*notes), std::make_pair(c.from, c.to));
    tc::advance_clock(*ui.loop, std::chrono::milliseconds(1000));
    ui.settle();
  }
}

// A double click a handler took is the handler's, and a disabled box
// takes none: neither selects a word.
TEST_F(TextSelection, ADoubleClickSelectsNoWordWhereAHandlerTookItOrInADisabledBox) {
  for (const bool disabled : {false, true}) {
    SCOPED_TRACE(disabled ? "disabled" : "taken by a handler");
    Ref<Element> field = box(Kind::text_box, 10, 10, 400, 32);
    ASSERT_TRUE(root->append_child(field));
    field->set(Prop::text, std::string("foo bar"));
    if (disabled) field->set(Prop::is_enabled, false);
    else field->add_handler(Event::double_tapped, [](Element&, EventArgs& a) { a.handled = true; });
    ui.settle();
    tc::click_at(*ui.window, {20, 26});
    tc::click_at(*ui.window, {20, 26});
    ui.settle();
    const auto [anchor, active] = ends(*field);
    EXPECT_EQ(anchor, active);
    ASSERT_TRUE(root->remove_child(*field));
    tc::advance_clock(*ui.loop, std::chrono::milliseconds(1000));
    ui.settle();
  }
}

// In a multi-line box Home and End keep to the line the caret is on, Up and
// Down go to the next line at the column a run of them began at, Shift
// extends; Ctrl+Home and Ctrl+End go to the ends of the text. The lines
// of "abcdefgh ijklmnop", a break, a blank line and "qrstuvwxyz" as shown,
// wrapped after the space: [0, 9), [9, 17), [18, 18), [19, 29); every
// character is one width, so a column is an offset along a line.
TEST_F(TextSelection, AMultiLineBoxMovesByTheLinesItShows) {
  const std::string three = "abcdefgh ijklmnop\r\rqrstuvwxyz";
  struct Step {
    std::uint32_t key, modifiers;
    std::int64_t anchor, active;
  };
  struct Case {
    const char* what;
    std::string text;
    bool breaks, right_to_left;  // accepts Enter; flows right to left
    std::size_t caret;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"Home and End keep to the line, before a wrap or a break; Ctrl goes to the text's ends",
       three, true, false, 3,
       {{kKeyEnd, 0, 8, 8}, {kKeyHome, 0, 0, 0}, {kKeyDown, 0, 9, 9}, {kKeyEnd, 0, 17, 17},
        {kKeyHome, kShift, 17, 9}, {kKeyEnd, 0, 17, 17}, {kKeyHome, kCtrl, 0, 0}, {kKeyEnd, kCtrl, 29, 29},
        {kKeyHome, 0, 19, 19}, {kKeyEnd, kCtrl | kShift, 19, 29}, {kKeyHome, kCtrl | kShift, 19, 0}}},
      {"Up and Down keep the column across a blank line; past the first and last lines, the ends",
       three, true, false, 3,
       {{kKeyDown, 0, 12, 12}, {kKeyDown, 0, 18, 18}, {kKeyDown, 0, 22, 22}, {kKeyDown, 0, 29, 29},
        {kKeyUp, 0, 18, 18}, {kKeyUp, 0, 12, 12}, {kKeyUp, 0, 3, 3}, {kKeyUp, 0, 0, 0}, {kKeyEnd, 0, 8, 8},
        {kKeyDown, 0, 17, 17}, {kKeyLeft, 0, 16, 16}, {kKeyUp, 0, 7, 7}, {kKeyEnd, kCtrl, 29, 29},
        {kKeyDown, 0, 29, 29}, {kKeyHome, kCtrl, 0, 0}, {kKeyUp, 0, 0, 0}}},
      {"Shift extends by lines from the anchor; without it the active end moves",
       three, true, false, 12,
       {{kKeyDown, kShift, 12, 18}, {kKeyDown, kShift, 12, 22}, {kKeyUp, kShift, 12, 18},
        {kKeyUp, kShift, 12, 12}, {kKeyUp, kShift, 12, 3}, {kKeyDown, 0, 12, 12}}},
      {"a short middle line keeps the column", "abcdefghij\rab\rabcdefghij", true, false, 8,
       {{kKeyDown, 0, 13, 13}, {kKeyDown, 0, 22, 22}, {kKeyUp, 0, 13, 13}, {kKeyUp, 0, 8, 8},
        {kKeyDown, 0, 13, 13}, {kKeyLeft, 0, 12, 12}, {kKeyDown, 0, 15, 15}}},
      {"a Home that stays put still ends a run", "ab\r", true, false, 1,
       {{kKeyDown, 0, 3, 3}, {kKeyHome, 0, 3, 3}, {kKeyUp, 0, 0, 0}}},
      {"a box that only wraps", "abcdefgh ijklmnop", false, false, 3,
       {{kKeyDown, 0, 12, 12}, {kKeyEnd, 0, 17, 17}, {kKeyUp, 0, 8, 8}, {kKeyHome, 0, 0, 0}}},
      {"a carriage return and line feed are one break", "ab\r\ncd", false, false, 1,
       {{kKeyEnd, 0, 2, 2}, {kKeyDown, 0, 6, 6}, {kKeyHome, 0, 4, 4}, {kKeyUp, 0, 0, 0}}},
      {"right to left, Home goes to the line's start on the right",
       "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\r\u05D0\u05D1\u05D2", true, true, 2,
       {{kKeyEnd, 0, 9, 9}, {kKeyHome, 0, 0, 0}, {kKeyDown, 0, 10, 10}, {kKeyEnd, 0, 13, 13},
        {kKeyHome, kShift, 13, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<Element> notes = add(Kind::text_box, 10, 10, 140, 120);
    notes->set(Prop::accepts_return, c.breaks);
    notes->set(Prop::text_wrapping, enum_value(TextWrapping::wrap));
    notes->set(Prop::font_family, std::string("DejaVu Sans Mono"));
    if (c.right_to_left) notes->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
    notes->set(Prop::text, c.text);
    ui.settle();
    notes->select_text(c.caret, c.caret);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "step " << i);
      key(c.steps[i].key, c.steps[i].modifiers);
      EXPECT_EQ(ends(*notes), std::make_pair(c.steps[i].anchor, c.steps[i].active));
    }
    root->remove_child(*notes);
  }
}

}  // namespace
}  // namespace orv_ui
