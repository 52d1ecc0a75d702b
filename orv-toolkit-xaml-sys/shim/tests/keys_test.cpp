// Key translation as a table, then the key, focus and inert-subtree
// handlers on real elements.

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "keys.hpp"
#include "orv/ui/element.hpp"
#include "orv/ui/menu.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::keys {
namespace {

// AltGr arrives on Windows as Control plus Alt with the right Alt key down. It needs its own
// constant because it types characters on many layouts and must not pass for a Ctrl shortcut.
constexpr Held kNone{};
constexpr Held kCtrl{.control = true};
constexpr Held kCtrlShift{.shift = true, .control = true};
constexpr Held kAltGr{.control = true, .alt = true, .right_alt = true};
constexpr Held kWin{.windows = true};

// One row of the table. The captures field switches between taking keys in general and the
// narrower set the rows call arrows and digits. The report and handled fields are independent:
// Ctrl+Shift alone is handled yet has nothing to report.
struct DownCase {
  const char* what;
  int32_t code;
  Held held;
  bool captures;
  std::optional<Report> report;
  bool handled;
};

TEST(KeyDown, Table) {
  // In the flags, Shift adds 0x1 and Control 0x2. Ctrl+C under capture gives 0xA and Ctrl+Shift+C
  // gives 0xB, while Ctrl+ArrowLeft without capture gives 0x2. Keys that will type a character,
  // such as a plain A or AltGr+Q, report nothing here because the character step speaks for them.
  const DownCase cases[] = {
      {"Ctrl+ArrowLeft, arrows and digits", 37, kCtrl, false, Report{"ArrowLeft", {}, 0x2}, true},
      {"Ctrl+5, arrows and digits", 53, kCtrl, false, std::nullopt, false},
      {"numpad 7", 103, kNone, false, Report{"7", {}, 0}, true},
      {"Enter, arrows and digits", 13, kNone, false, std::nullopt, false},
      {"Ctrl+C, capture", 67, kCtrl, true, Report{"c", {}, 0xA}, true},
      {"Ctrl+Shift+C, capture", 67, kCtrlShift, true, Report{"C", {}, 0xB}, true},
      {"AltGr+Q, capture", 81, kAltGr, true, std::nullopt, false},
      {"plain A waits for its character", 65, kNone, true, std::nullopt, false},
      {"Enter, capture", 13, kNone, true, Report{"Enter", {}, 0}, true},
      {"F5, capture", 116, kNone, true, Report{"F5", {}, 0}, true},
      {"Ctrl+semicolon, capture", 186, kCtrl, true, Report{";", {}, 0xA}, true},
      {"Ctrl+Shift alone: handled, nothing to say", 16, kCtrlShift, true, std::nullopt, true},
      {"Windows key held", 67, kWin, true, std::nullopt, false},
  };
  for (const DownCase& c : cases) {
    // Each row starts from a fresh state, so a key remembered by one row cannot influence the
    // next. The key is remembered even in rows that report nothing, since the later character and
    // release steps depend on it.
    OrvKeyState state;
    Outcome out = key_down(state, c.code, false, c.held, true, c.captures);
    EXPECT_EQ(out.report, c.report) << c.what;
    EXPECT_EQ(out.handled, c.handled) << c.what;
    EXPECT_EQ(state.last_key, c.code) << c.what;
  }
}

TEST(KeyDown, NotWantedStillRemembersTheKey) {
  OrvKeyState state;
  // The fifth argument says whether keys are wanted at all. With it false nothing is reported,
  // even for Enter under capture, which the table above reports.
  EXPECT_FALSE(key_down(state, 13, false, kNone, false, true).report);
  EXPECT_EQ(state.last_key, 13);
}

TEST(Keys, EnterHeldRepeatsThenReleasesOnce) {
  OrvKeyState state;
  EXPECT_EQ(key_down(state, 13, false, kNone, true, true).report, (Report{"Enter", {}, 0}));
  // A repeat adds 0x100 to the flags and a release 0x200. The first release uses up the remembered
  // press, so a second one has nothing to report.
  EXPECT_EQ(key_down(state, 13, true, kNone, true, true).report, (Report{"Enter", {}, 0x100}));
  EXPECT_EQ(key_up(state, 13, kNone, true).report, (Report{"Enter", {}, 0x200}));
  EXPECT_FALSE(key_up(state, 13, kNone, true).report);
}

TEST(Keys, TypedCharacterIsReleasedAsItself) {
  OrvKeyState state;
  // This press reports nothing by itself but leaves code 65 in the state. The character that
  // follows is tied to it, which is how the release of 65 can name the lower case a that was
  // typed. The release carries no text, so nothing is typed twice.
  key_down(state, 65, false, kNone, true, true);
  EXPECT_EQ(character(state, u'a', false, kNone, true).report, (Report{"a", "a", 0}));
  EXPECT_EQ(key_up(state, 65, kNone, true).report, (Report{"a", {}, 0x200}));
}

TEST(Keys, SurrogatePairIsOneCharacter) {
  OrvKeyState state;
  // The high half is kept in the state and counts as handled, with no report until its partner
  // arrives. The two combine as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  Outcome high = character(state, 0xD83D, false, kNone, true);
  EXPECT_FALSE(high.report);
  EXPECT_TRUE(high.handled);
  Outcome low = character(state, 0xDE00, false, kNone, true);
  ASSERT_TRUE(low.report);
  EXPECT_EQ(low.report->key, "\xF0\x9F\x98\x80");  // U+1F600, four UTF-8 bytes
  EXPECT_EQ(low.report->text, low.report->key);
  // A low half alone is dropped; control characters are left alone.
  EXPECT_EQ(character(state, 0xDE00, false, kNone, true).report, std::nullopt);
  // A carriage return is left unhandled because Enter is reported from its key press; taking it
  // here as well would report it twice.
  EXPECT_FALSE(character(state, u'\r', false, kNone, true).handled);
  EXPECT_FALSE(character(state, u'x', false, kNone, false).handled);
}

TEST(Keys, ReleaseOfAnUnreportedPressIsNotReported) {
  // An empty state stands for a key that went down before this element was listening. Its release
  // must stay unhandled so that others can still act on it.
  OrvKeyState state;
  Outcome up = key_up(state, 65, kNone, true);
  EXPECT_FALSE(up.report);
  EXPECT_FALSE(up.handled);
}

TEST(KeyName, Table) {
  // The function keys run from 112 to 123, so 124 checks the upper end of the range. Letters such
  // as 65 have an empty name because what they report depends on the character typed.
  const std::pair<int32_t, const char*> cases[] = {
      {8, "Backspace"}, {9, "Tab"},     {27, "Escape"}, {33, "PageUp"}, {46, "Delete"},
      {112, "F1"},      {123, "F12"},   {124, ""},      {65, ""},       {0, ""}};
  for (auto [code, name] : cases) EXPECT_EQ(key_name(code), name) << code;
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::keys

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;

// The callbacks below are plain functions and cannot capture a test's locals, so they write to
// this shared list. SetUp empties it before each test, and tests clear it again before the step
// they want to check.
std::vector<std::string> reports;

class Focus : public ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    reports.clear();
  }
  // A modal container, hidden as a cover starts, placed in the window's
  // content after the page so that it lies over it. `content` is the handle
  // to destroy with it.
  struct Layer {
    ElementHandle* layer;
    ElementHandle* content;
  };
  // The layer is hidden and marked modal before it joins the window, so adding it moves no focus;
  // that happens when a test makes it visible. The caller destroys both returned handles, after
  // those of the children it adds.
  Layer add_modal_layer(double y, double height) {
    ElementHandle* layer = orv_xaml_container_new();
    orv_xaml_set_visible(layer, 0);
    orv_xaml_set_modal(layer, 1);
    ElementHandle* content = orv_xaml_window_content(main);
    orv_xaml_reparent(content, layer);
    orv_xaml_set_geometry(layer, 0, y, 200, height);
    return {layer, content};
  }
};

// Answers yes to the questions a focusable element asks through its callbacks. In the fourth
// argument of orv_xaml_set_focusable it makes the element one that takes text.
int32_t yes(uint64_t) { return 1; }
// Writes one line per report: the context, the key, the word text if there was any, and the flags
// in decimal. Ctrl+Shift+C thus reads "5 C 11" when pressed, 0xB, and "5 C 523" when released, 0xB
// + 0x200.
void on_key(uint64_t ctx, const char* key, const char* text, int32_t flags) {
  reports.push_back(std::to_string(ctx) + " " + key + (text ? " text" : "") + " " + std::to_string(flags));
}
void on_focus(uint64_t ctx, int32_t state) {
  reports.push_back(std::to_string(ctx) + " focus " + std::to_string(state));
}

TEST_F(Focus, FocusableCanvasTakesKeysAndPointerFocus) {
  ElementHandle* panel = add(Kind::canvas, root, 0, 0, 200, 200);
  orv_xaml_set_focusable(panel, 5, yes, yes, on_key, on_focus);
  // Setting it up a second time must not attach the handlers again, or every line expected below
  // would appear twice.
  orv_xaml_set_focusable(panel, 5, yes, yes, on_key, on_focus);  // once only
  ElementHandle* button = add(Kind::button, panel, 150, 150, 40, 40);
  settle();
  orv_ui::test_control::click_at(window(), {10, 10});
  settle();
  EXPECT_EQ(window().focused(), element_of(panel));
  orv_ui::test_control::hold_modifiers(loop(), orv_ui::kModControl | orv_ui::kModShift);
  orv_ui::test_control::inject_key(window(), 'C', true);
  orv_ui::test_control::inject_key(window(), 'C', false);
  settle();
  EXPECT_THAT(reports, ::testing::ElementsAre("5 focus 1", "5 C 11", "5 C 523"));
  // A press on a focusable button inside leaves the focus to the button.
  orv_ui::test_control::hold_modifiers(loop(), 0);
  reports.clear();
  orv_ui::test_control::click_at(window(), {160, 160});
  settle();
  EXPECT_NE(window().focused(), element_of(panel));
  EXPECT_THAT(reports, ::testing::ElementsAre("5 focus 0"));
  orv_xaml_destroy_element(button);
  orv_xaml_destroy_element(panel);
}

// A held key types its character again and again: each one after the first
// says so.
TEST_F(Focus, TypedCharactersCarryTheKeysRepeat) {
  ElementHandle* panel = add(Kind::canvas, root, 0, 0, 200, 200);
  orv_xaml_set_focusable(panel, 5, yes, yes, on_key, nullptr);
  settle();
  orv_ui::test_control::click_at(window(), {10, 10});
  // The text is queued directly, without a key press before it. The second argument marks it as a
  // repeat, which must come through as 0x100, or 256, in the flags.
  loop().enqueue_input(window(), orv_ui::TextInput{"a"});
  loop().enqueue_input(window(), orv_ui::TextInput{"a", true});
  settle();
  EXPECT_THAT(reports, ::testing::ElementsAre("5 a text 0", "5 a text 256"));
  orv_xaml_destroy_element(panel);
}

TEST_F(Focus, ButtonOnlyBecomesATabStop) {
  ElementHandle* button = add(Kind::button, root, 0, 0, 40, 40);
  element_of(button)->set(Prop::is_tab_stop, false);
  orv_xaml_set_focusable(button, 1, yes, yes, on_key, on_focus);
  EXPECT_TRUE(element_of(button)->get_bool(Prop::is_tab_stop));
  // A button handles its own keys, so although callbacks are passed, no side table may hold an
  // entry for it afterwards. Becoming a tab stop is the whole effect.
  EXPECT_EQ(side_tables_holding(element_of(button)), 0);
  orv_xaml_destroy_element(button);
}

TEST_F(Focus, EnabledFocusReportsGainAndLoss) {
  ElementHandle* first = add(Kind::button, root, 0, 0, 40, 40);
  ElementHandle* second = add(Kind::button, root, 50, 0, 40, 40);
  orv_xaml_enable_focus(first, 4, on_focus);
  settle();
  // The second button has no focus reporting, so moving the focus to it yields just the loss from
  // the first.
  orv_xaml_control_focus(first, 1);
  orv_xaml_control_focus(second, 1);
  EXPECT_THAT(reports, ::testing::ElementsAre("4 focus 1", "4 focus 0"));
  orv_xaml_destroy_element(first);
  orv_xaml_destroy_element(second);
}

// Unlike on_key this handler returns a value, and its lines carry the word field so the tests can
// tell the two routes apart.
int32_t take_field_key(uint64_t ctx, const char* key, int32_t flags) {
  reports.push_back(std::to_string(ctx) + " field " + key + " " + std::to_string(flags));
  return 1;
}

// The control a rebuild replaced may still raise focus and key events (the
// platform's removal of it does, as may a stray event): it reports none of
// them, and the control replacing it reports as the old one did.
TEST_F(Focus, AFieldReplacedByARebuildStaysSilent) {
  orv_xaml_set_field_key_handler(take_field_key);
  ElementHandle* plain = orv_xaml_text_field_new("secret", "", 5, nullptr);
  orv_xaml_add_child(root, plain);
  orv_xaml_enable_focus(plain, 5, on_focus);
  settle();
  ElementHandle* secret = orv_xaml_field_set_secure(plain, 1, 5, nullptr, on_focus);
  ASSERT_NE(secret, nullptr);
  // Calls the handlers straight on the element, past the window's focus, because a replaced
  // control no longer receives input in the ordinary way. Each call raises gain and loss of focus,
  // then the preview press, preview release and press of Enter (13) and Escape (27).
  const auto raise_all = [](ElementHandle* field) {
    Element& e = *element_of(field);
    for (orv_ui::Event event : {orv_ui::Event::got_focus, orv_ui::Event::lost_focus}) {
      orv_ui::EventArgs args{event, &e};
      e.invoke_handlers(args);
    }
    for (orv_ui::Event event : {orv_ui::Event::preview_key_down, orv_ui::Event::preview_key_up, orv_ui::Event::key_down})
      for (std::uint32_t code : {13u, 27u}) {
        orv_ui::EventArgs args{event, &e, false, orv_ui::KeyData{code}};
        e.invoke_handlers(args);
      }
  };
  reports.clear();
  raise_all(plain);
  EXPECT_THAT(reports, ::testing::IsEmpty());
  raise_all(secret);
  // Escape goes to the field handler from the two preview events, with 512 marking the release.
  // Enter never goes there; its plain press is reported as focus state 2, the submission. The
  // plain press of Escape adds nothing.
  EXPECT_THAT(reports, ::testing::ElementsAre("5 focus 1", "5 focus 0", "5 field Escape 0", "5 field Escape 512",
                                              "5 focus 2"));
  // The field handler is set for all fields at once, so it is taken away again before the next
  // test.
  orv_xaml_set_field_key_handler(nullptr);
  orv_xaml_destroy_element(secret);
  orv_xaml_destroy_element(plain);
}

// A field turned off submits nothing on Enter: not while it still holds
// the focus, nor once it has given the focus up (no other control could
// take it). Turned on and focused again, it submits.
TEST_F(Focus, AFieldTurnedOffSubmitsNothing) {
  ElementHandle* field = orv_xaml_text_field_new("7", "", 6, nullptr);
  orv_xaml_add_child(root, field);
  orv_xaml_enable_focus(field, 6, on_focus);
  settle();
  orv_xaml_control_focus(field, 1);
  settle();
  // Counts submissions, which arrive as focus state 2, for one press and release of Enter.
  // Clearing the list first lets the same lambda be used for each of the three stages.
  const auto submits = [this] {
    reports.clear();
    orv_ui::test_control::inject_key(window(), orv_ui::kKeyEnter, true);
    orv_ui::test_control::inject_key(window(), orv_ui::kKeyEnter, false);
    settle();
    return std::ranges::count(reports, std::string("6 focus 2"));
  };
  // There is deliberately no settling here: the first Enter must arrive while the field still
  // holds the focus. The settling inside submits then lets the focus go, which the check between
  // the two calls confirms.
  orv_xaml_set_enabled(field, 0);
  EXPECT_EQ(submits(), 0) << "still focused";
  EXPECT_EQ(window().focused(), nullptr);
  EXPECT_EQ(submits(), 0) << "the focus given up";
  orv_xaml_set_enabled(field, 1);
  orv_xaml_control_focus(field, 1);
  settle();
  EXPECT_EQ(submits(), 1);
  orv_xaml_destroy_element(field);
}

TEST_F(Focus, TabWrapsInsideTheWindow) {
  ElementHandle* first = add(Kind::button, root, 0, 0, 40, 40);
  ElementHandle* last = add(Kind::button, root, 50, 0, 40, 40);
  settle();
  // The focus starts on the last tab stop, so a single Tab has to wrap round to the first.
  orv_xaml_control_focus(last, 1);
  orv_ui::test_control::inject_key(window(), orv_ui::kKeyTab, true);
  settle();
  EXPECT_EQ(window().focused(), element_of(first));
  orv_xaml_control_focus(first, 0);
  EXPECT_NE(window().focused(), element_of(first));
  orv_xaml_destroy_element(first);
  orv_xaml_destroy_element(last);
}

TEST_F(Focus, InertSubtreesCountAndRestoreWhatTheySwitchedOff) {
  ElementHandle* panel = add(Kind::canvas, root, 0, 0, 200, 200);
  ElementHandle* enabled = add(Kind::button, panel, 0, 0, 40, 40);
  ElementHandle* disabled = add(Kind::button, panel, 50, 0, 40, 40);
  // Switched off before the subtree becomes inert. This button shows that restoring returns each
  // control to its earlier state and does not simply enable everything.
  orv_xaml_set_enabled(disabled, 0);
  settle();
  orv_xaml_control_focus(enabled, 1);
  // Two calls stand for two overlapping reasons to be inert, for example two covers. The count
  // goes to 2, so one restore leaves the subtree off and the second brings it back.
  orv_xaml_set_tab_scope(panel, 0);
  orv_xaml_set_tab_scope(panel, 0);
  EXPECT_NE(window().focused(), element_of(enabled));  // focus left the subtree
  EXPECT_FALSE(element_of(enabled)->get_bool(Prop::is_enabled));
  EXPECT_FALSE(element_of(panel)->get_bool(Prop::is_hit_test_visible));
  orv_xaml_set_tab_scope(panel, 1);
  EXPECT_FALSE(element_of(enabled)->get_bool(Prop::is_enabled));  // still inert
  orv_xaml_set_tab_scope(panel, 1);
  EXPECT_TRUE(element_of(enabled)->get_bool(Prop::is_enabled));
  EXPECT_TRUE(element_of(panel)->get_bool(Prop::is_hit_test_visible));
  EXPECT_FALSE(element_of(disabled)->get_bool(Prop::is_enabled));  // was off before
  for (ElementHandle* h : {enabled, disabled, panel}) orv_xaml_destroy_element(h);
}

// A subtree nested far deeper than any page is switched off and back on
// without a nested call per level.
TEST_F(Focus, ADeepInertSubtreeIsSwitchedOffAndOnWhole) {
  orv_ui::Ref<Element> top = orv_ui::Element::make(Kind::button);
  // A plain pointer is enough: every canvas holds its child, so the button lives as long as the
  // chain built above it.
  Element* button = top.get();
  // Each round wraps the chain so far in a new canvas, leaving the button 100000 levels down. A
  // walk that called itself once per level would risk exhausting the stack at this depth.
  for (int i = 0; i < 100000; ++i) {
    orv_ui::Ref<Element> panel = orv_ui::Element::make(Kind::canvas);
    ASSERT_TRUE(panel->append_child(top).has_value());
    top = panel;
  }
  ElementHandle* chain = handle_of(top);
  orv_xaml_add_child(root, chain);
  orv_xaml_set_tab_scope(chain, 0);
  EXPECT_FALSE(button->get_bool(Prop::is_enabled));
  orv_xaml_set_tab_scope(chain, 1);
  EXPECT_TRUE(button->get_bool(Prop::is_enabled));
  orv_xaml_destroy_element(chain);
}

// A modal container shown over the window's content, as a cover is: the
// focus moves into it, Tab stays in it, and it comes back when it hides.
TEST_F(Focus, AModalElementHoldsTheFocusWhileItShows) {
  ElementHandle* page_button = add(Kind::button, root, 0, 0, 40, 40);
  const auto [layer, content] = add_modal_layer(0, 200);
  ElementHandle* first = add(Kind::button, layer, 0, 100, 40, 40);
  ElementHandle* second = add(Kind::button, layer, 50, 100, 40, 40);
  settle();
  // The page's button takes the focus before the layer shows, so there is a place to return to
  // when it hides.
  orv_xaml_control_focus(page_button, 1);
  orv_xaml_set_visible(layer, 1);
  settle();
  EXPECT_EQ(window().focused(), element_of(first));
  std::vector<const Element*> seen;
  for (int i = 0; i < 3; ++i) {
    orv_ui::test_control::inject_key(window(), orv_ui::kKeyTab, true);
    settle();
    seen.push_back(window().focused());
  }
  // Starting from the first button, three Tabs give second, first, second. The page's button is
  // also a tab stop in the window, and its absence from the list shows that the cycle is closed.
  EXPECT_EQ(seen, (std::vector<const Element*>{element_of(second), element_of(first), element_of(second)}));
  orv_xaml_set_visible(layer, 0);
  settle();
  EXPECT_EQ(window().focused(), element_of(page_button));
  for (ElementHandle* h : {first, second, layer, content, page_button}) orv_xaml_destroy_element(h);
}

// A popover opened from the page and closed after a modal container came
// up over it leaves the focus to the container, not to its anchor behind,
// and the anchor has it back once the container goes.
TEST_F(Focus, APopoverClosingUnderAModalElementShownMeanwhileLeavesItTheFocus) {
  // Created before the anchor, this is the page's first button. If the focus were sent to the
  // first available control instead of back to the anchor, it would land here and the last check
  // would fail.
  ElementHandle* page_first = add(Kind::button, root, 50, 0, 40, 40);  // not the way back
  ElementHandle* page_button = add(Kind::button, root, 0, 0, 40, 40);
  const auto [layer, content] = add_modal_layer(100, 100);
  ElementHandle* first = add(Kind::button, layer, 0, 10, 40, 40);
  ElementHandle* inside = orv_xaml_button_new("Inside", 1, nullptr);
  settle();
  ASSERT_EQ(orv_xaml_popover(page_button, inside, 100, 40, 1, nullptr), 1);
  settle();
  orv_xaml_control_focus(inside, 1);
  // The layer appears while the focus is inside the popover. That makes the popover's closing, not
  // the layer's showing, the moment at which the focus has to choose between the layer and the
  // anchor.
  orv_xaml_set_visible(layer, 1);
  settle();
  ASSERT_EQ(window().focused(), element_of(inside)) << "the popover over the layer keeps it";
  orv_ui::test_control::inject_key(window(), orv_ui::kKeyEscape, true);
  settle();
  EXPECT_EQ(window().focused(), element_of(first));
  orv_xaml_set_visible(layer, 0);
  settle();
  EXPECT_EQ(window().focused(), element_of(page_button)) << "the container gone, the anchor has it back";
  for (ElementHandle* h : {inside, first, layer, content, page_button, page_first}) orv_xaml_destroy_element(h);
}

// A child that loses its handle but stays in the inert subtree keeps its
// count: restoring the subtree switches it back on.
TEST_F(Focus, AnInertChildWhoseHandleIsDestroyedIsRestoredWithItsSubtree) {
  ElementHandle* panel = add(Kind::canvas, root, 0, 0, 200, 200);
  ElementHandle* button = add(Kind::button, panel, 0, 0, 40, 40);
  // A reference of the test's own keeps the element reachable after its handle is destroyed, so
  // its state can still be read.
  orv_ui::Ref<Element> kept(element_of(button));
  orv_xaml_set_tab_scope(panel, 0);
  ASSERT_FALSE(kept->get_bool(Prop::is_enabled));
  orv_xaml_destroy_element(button);
  // Guards the premise: destroying the handle has left the button in the panel. Were it detached,
  // the restore below would say nothing about children without handles.
  ASSERT_EQ(kept->parent(), element_of(panel));
  orv_xaml_set_tab_scope(panel, 1);
  EXPECT_TRUE(kept->get_bool(Prop::is_enabled));
  EXPECT_TRUE(element_of(panel)->get_bool(Prop::is_hit_test_visible));
  orv_xaml_destroy_element(panel);
}

// An inert record outlives its element only as a dead entry: the element
// that lands at the same address starts clean.
TEST_F(Focus, AReusedAddressInheritsNoInertCount) {
  int reused = 0;
  // Holds the address of an element already destroyed. It is compared and never followed.
  const Element* previous = nullptr;
  for (int i = 0; i < 1000; ++i) {
    ElementHandle* button = handle_of(Element::make(Kind::button));
    const Element* address = element_of(button);
    if (address == previous) {
      // Whether an address comes round again is up to the allocator, so the number is recorded as
      // a property and not asserted. The check that no inert entry remains runs in every cycle
      // regardless.
      ++reused;
      ASSERT_TRUE(element_of(button)->get_bool(Prop::is_enabled));
      orv_xaml_set_tab_scope(button, 1);  // an unmatched restore changes nothing
      ASSERT_TRUE(element_of(button)->get_bool(Prop::is_enabled));
    }
    orv_xaml_set_tab_scope(button, 0);
    ASSERT_FALSE(element_of(button)->get_bool(Prop::is_enabled));
    orv_xaml_destroy_element(button);
    ASSERT_EQ(inert_entries(), 0u) << "cycle " << i;
    previous = address;
  }
  RecordProperty("reused_addresses", reused);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing

#include "accelerators.hpp"
#include "posting.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

TEST_F(Focus, AcceleratorsMatchModifiersExactlyAndConsumeTheKey) {
  ElementHandle* panel = add(Kind::canvas, root, 0, 0, 200, 200);
  orv_xaml_set_focusable(panel, 5, yes, yes, on_key, on_focus);
  settle();
  orv_xaml_control_focus(panel, 1);
  reports.clear();
  int saves = 0;
  // The modifiers must match exactly, so the first press, with Shift also held, passes the
  // accelerator by and reaches the panel with flags 11, which is 0xB.
  add_accelerator(186, kAccelControl, [&] { ++saves; });
  orv_ui::test_control::hold_modifiers(loop(), orv_ui::kModControl | orv_ui::kModShift);
  orv_ui::test_control::inject_key(window(), 186, true);  // Ctrl+Shift+; is not Ctrl+;
  settle();  // modifiers are read when the key is handled
  orv_ui::test_control::hold_modifiers(loop(), orv_ui::kModControl);
  EXPECT_EQ(saves, 0);
  EXPECT_THAT(reports, ::testing::ElementsAre("5 ; 11"));
  reports.clear();
  // Two presses without a release between them act as a held key. Both run the command, and the
  // empty report list shows that a key taken by an accelerator never reaches the focused panel.
  orv_ui::test_control::inject_key(window(), 186, true);
  orv_ui::test_control::inject_key(window(), 186, true);  // a repeat matches again
  settle();
  EXPECT_EQ(saves, 2);
  EXPECT_TRUE(reports.empty());
  orv_xaml_destroy_element(panel);
}

// The menu handler is a plain function pointer, so its lambda captures nothing and needs a list at
// this level to write to.
std::vector<uint64_t> menu_commands;

// A dialog or a modal cover holds the keyboard while it shows: the menu
// bar's commands under it, those of the window's table (Ctrl+,) and those of
// its items (Ctrl+N), and its access keys (Alt+F) wait until it closes, also
// for a key left by a text box in the cover.
TEST_F(Focus, AcceleratorsWaitWhileADialogOrACoverShows) {
  orv_xaml_set_menu_handler([](uint64_t id) { menu_commands.push_back(id); });
  for (const bool cover : {false, true}) {
    SCOPED_TRACE(cover ? "a cover" : "a dialog");
    // The menu has a File entry holding New, command 9 on key 78, which is N. It is set anew in
    // each round.
    orv_xaml_set_app_menu(main,
                          "S\t0\t-1\t0\t0\t1\tFile\t\t\n"
                          "A\t9\t-1\t78\t1\t1\tNew\t\t\n"
                          "E\t0\t-1\t0\t0\t1\t\t\t\n");
    int settings = 0;
    add_accelerator(188, kAccelControl, [&] { ++settings; });
    menu_commands.clear();
    // Sends Ctrl+comma, Ctrl+N and Alt+F, one route each: the window's table, a menu item and an
    // access key. Each key is settled before the modifiers are let go, because they are read when
    // the key is handled and not when it is injected.
    auto keys = [&] {
      for (auto [key, held] : {std::pair{188u, orv_ui::kModControl}, std::pair{uint32_t('N'), orv_ui::kModControl},
                               std::pair{uint32_t('F'), orv_ui::kModAlt}}) {
        orv_ui::test_control::hold_modifiers(loop(), held);
        orv_ui::test_control::inject_key(window(), key, true, held);
        orv_ui::test_control::inject_key(window(), key, false, held);
        settle();
        orv_ui::test_control::hold_modifiers(loop(), 0);
      }
    };
    // Looks for a menu among the open popups instead of counting them, so that other kinds of
    // popup do not pass for the File menu.
    auto menu_open = [&] {
      return std::ranges::any_of(window().open_popups(), [](Element* p) { return orv_ui::is_menu_flyout(*p); });
    };
    Layer layer{};
    ElementHandle* field = nullptr;
    if (cover) {
      layer = add_modal_layer(0, 300);
      field = orv_xaml_text_field_new("hello", "", 5, [](uint64_t, const char*) {});
      orv_xaml_reparent(layer.layer, field);
      orv_xaml_set_geometry(field, 0, 0, 200, 30);
      orv_xaml_set_visible(layer.layer, 1);
      settle();
      // The focus goes into the text box because that is the harder case: the box leaves Ctrl+N
      // and Ctrl+comma unused, and those keys must still not travel on to the menu bar behind the
      // cover.
      orv_xaml_control_focus(field, 1);
    } else {
      orv_xaml_present_dialog(77, "Leave?", "", "Leave\x1fStay", "", main);
    }
    settle();
    keys();
    EXPECT_EQ(settings, 0) << "Ctrl+, ran under it";
    EXPECT_TRUE(menu_commands.empty()) << "Ctrl+N ran under it";
    EXPECT_FALSE(menu_open()) << "Alt+F opened the File menu under it";
    if (cover) {
      orv_xaml_set_visible(layer.layer, 0);
      orv_xaml_destroy_element(field);
      orv_xaml_destroy_element(layer.layer);
      orv_xaml_destroy_element(layer.content);
    } else {
      orv_xaml_dismiss_dialog(77);
    }
    settle();
    // The same keys are sent again with nothing in the way. Exactly one run of each command shows
    // that the earlier presses were dropped and not saved up, as a saved one would make the count
    // 2.
    keys();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(menu_commands, std::vector<uint64_t>{9});
    EXPECT_TRUE(menu_open()) << "Alt+F opens the File menu";
    // Escape closes the File menu that Alt+F opened, so the next round begins with no menu
    // showing.
    orv_ui::test_control::inject_key(window(), 27, true);
    settle();
  }
  orv_xaml_set_app_menu(main, "");
  orv_xaml_set_menu_handler(nullptr);
}

// As the fourth argument of orv_xaml_set_focusable it makes a node that takes keys but no text,
// which changes who gets a shortcut first.
int32_t no(uint64_t) { return 0; }

// The menu bar's shortcuts wait while the user types: a node that takes
// text keeps every key (unless a Windows key is held), and a text box edits
// with its own keys and leaves the menus the rest. Other focus leaves the
// menus first.
TEST_F(Focus, MenuShortcutsWaitForTheFocusThatTakesText) {
  orv_xaml_set_menu_handler([](uint64_t id) { menu_commands.push_back(id); });
  // File: New (command 9, Ctrl+N); Edit: Copy and Select All, roles without
  // commands (Ctrl+C, Ctrl+A).
  orv_xaml_set_app_menu(main,
                        "S\t0\t-1\t0\t0\t1\tFile\t\t\n"
                        "A\t9\t-1\t78\t1\t1\tNew\t\t\n"
                        "E\t0\t-1\t0\t0\t1\t\t\t\n"
                        "S\t0\t-1\t0\t0\t1\tEdit\t\t\n"
                        "R\t0\t1\t67\t1\t1\tCopy\t\t\n"
                        "R\t0\t3\t65\t1\t1\tSelect All\t\t\n"
                        "E\t0\t-1\t0\t0\t1\t\t\t\n");
  enum class Focused { text_node, key_node, text_box, combo_box };
  // The reports field lists what the focused element said and the commands field what the menu
  // ran. Both are compared in full, so a key that reached two places fails its row.
  struct Case {
    const char* what;
    Focused focused;
    uint32_t held;
    uint32_t key;
    std::vector<std::string> reports;
    std::vector<uint64_t> commands;
  };
  constexpr uint32_t kCtrl = orv_ui::kModControl, kCtrlWin = orv_ui::kModControl | orv_ui::kModMeta;
  // A text node keeps Ctrl+C as 10, or 0xA, and its release as 522, or 0xA + 0x200. Holding the
  // Windows key turns the same node's Ctrl+N into command 9, in line with the key table, where
  // such keys are left unhandled. Both boxes show empty lists for Ctrl+A because they act on it
  // themselves.
  const Case cases[] = {
      {"text node, a role's key", Focused::text_node, kCtrl, 'C', {"5 c 10", "5 c 522"}, {}},
      {"text node, a command's key", Focused::text_node, kCtrl, 'N', {"5 n 10", "5 n 522"}, {}},
      {"text node, Windows key held", Focused::text_node, kCtrlWin, 'N', {}, {9}},
      {"node without text", Focused::key_node, kCtrl, 'N', {}, {9}},
      {"text box, its own key", Focused::text_box, kCtrl, 'A', {}, {}},
      {"text box, a key it leaves", Focused::text_box, kCtrl, 'N', {}, {9}},
      {"editable combo box, its own key", Focused::combo_box, kCtrl, 'A', {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ElementHandle* focus = nullptr;
    if (c.focused == Focused::text_box) {
      focus = place_in_root(orv_xaml_text_field_new("hello", "", 5, [](uint64_t, const char*) {}), 0, 100, 200, 30);
    } else if (c.focused == Focused::combo_box) {
      focus = place_in_root(orv_combo_xaml_new("hello\nworld", "hello", "", 5, [](uint64_t, const char*) {}), 0,
                            100, 200, 30);
    } else {
      focus = keep(add(Kind::canvas, root, 0, 100, 200, 200));
      orv_xaml_set_focusable(focus, 5, yes, c.focused == Focused::text_node ? yes : no, on_key, nullptr);
      settle();
    }
    orv_xaml_control_focus(focus, 1);
    settle();
    // Gaining the focus may already have produced reports, so both lists are emptied just before
    // the key under test.
    reports.clear();
    menu_commands.clear();
    orv_ui::test_control::hold_modifiers(loop(), c.held);
    orv_ui::test_control::inject_key(window(), c.key, true, c.held);
    orv_ui::test_control::inject_key(window(), c.key, false, c.held);
    settle();
    orv_ui::test_control::hold_modifiers(loop(), 0);
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(menu_commands, c.commands);
    if (c.key == 'A') {  // the box selected all its text
      // The element is taken from the window's focus, not from the handle, so the same check
      // serves the text box and the editable combo box. The text hello has five characters, hence
      // a selection from 0 to 5.
      const Element* box = window().focused();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->get_int(Prop::selection_start), 0);
      EXPECT_EQ(box->get_int(Prop::selection_end), 5);
    }
    // All cases use the same spot, so each element gives up the focus and is hidden before the
    // next one takes its place.
    orv_xaml_control_focus(focus, 0);
    orv_xaml_set_visible(focus, 0);
  }
  orv_xaml_set_menu_handler(nullptr);
}

TEST_F(Focus, CursorFollowsTheElementUnderThePointer) {
  ElementHandle* panel = add(Kind::canvas, root, 0, 0, 200, 200);
  ElementHandle* link = add(Kind::border, panel, 10, 10, 50, 20);
  orv_xaml_hit_testable(panel);
  orv_xaml_hit_testable(link);
  orv_xaml_set_cursor(panel, 2);
  orv_xaml_set_cursor(link, 12);
  settle();
  struct Step {
    orv_ui::Point at;
    orv_ui::Cursor shown;
  };
  // The link covers x 10 to 60 and y 10 to 30 inside the panel. The point 20, 15 lies on both and
  // shows the inner one's hand, 100, 100 lies on the panel alone and shows its text cursor, and
  // 500, 500 is outside both and falls back to the arrow.
  const Step steps[] = {{{20, 15}, orv_ui::Cursor::hand}, {{100, 100}, orv_ui::Cursor::text},
                        {{500, 500}, orv_ui::Cursor::arrow}};
  for (const Step& s : steps) {
    orv_ui::test_control::inject_pointer(window(), orv_ui::PointerPhase::move, s.at);
    settle();
    EXPECT_EQ(window().cursor(), s.shown) << s.at.x;
  }
  orv_xaml_destroy_element(link);
  orv_xaml_destroy_element(panel);
}

TEST_F(Focus, PointerKindChangesAreReportedOnce) {
  // Static, so that the lambda below can write to it without a capture. It keeps its content
  // between runs in one process and is therefore cleared first.
  static std::vector<int32_t> kinds;
  kinds.clear();
  orv_xaml_set_pointer_mode_handler([](int32_t kind) { kinds.push_back(kind); });
  using orv_ui::PointerDevice;
  using orv_ui::PointerPhase;
  EXPECT_EQ(orv_xaml_primary_pointer(), 1);
  orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {5, 5}, PointerDevice::touch);
  orv_ui::test_control::inject_pointer(window(), PointerPhase::down, {5, 5}, PointerDevice::touch);
  orv_ui::test_control::inject_pointer(window(), PointerPhase::up, {5, 5}, PointerDevice::touch);
  orv_ui::test_control::inject_pointer(window(), PointerPhase::down, {5, 5}, PointerDevice::touch);
  orv_ui::test_control::inject_pointer(window(), PointerPhase::move, {6, 6}, PointerDevice::pen);
  settle();
  // Four touch events in a row give a single 0, and the pen's move then gives 2. The kind was 1
  // before any of them, so the touch counts as a change.
  EXPECT_THAT(kinds, ::testing::ElementsAre(0, 2));
  EXPECT_EQ(orv_xaml_primary_pointer(), 2);
}

TEST_F(Focus, DelayedCallsNeverRunEarly) {
  std::vector<int> ran;
  // The calls are queued out of order to show that the delay decides and not the order of asking.
  // After 19 milliseconds the 20 millisecond call has not run, and one more lets it.
  run_after_ms(20, [&] { ran.push_back(20); });
  run_after_ms(0, [&] { ran.push_back(0); });
  // An exception from a delayed call must not escape into the loop: this one falls due between the
  // other two, and the last call still runs after it.
  run_after_ms(5, [&] { throw std::runtime_error("dropped"); });
  settle(19);
  EXPECT_THAT(ran, ::testing::ElementsAre(0));
  settle(1);
  EXPECT_THAT(ran, ::testing::ElementsAre(0, 20));
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
