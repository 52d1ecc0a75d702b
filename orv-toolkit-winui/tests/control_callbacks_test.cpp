/*
 * Checks the callbacks the shim calls when the user acts on a control. Each one turns C arguments
 * into an event with a kind and a payload, and hands it with its context word to the event sink,
 * which the fixture collects in delivered. Several callbacks first consult shared state, such as
 * pending field texts, key sets, selectable texts, covers or button menus, and may then drop,
 * alter or redirect the event. Tests that fill this state empty it again, since it outlives them.
 */
#include "orv/toolkit_winui/control_callbacks.hpp"

#include <gtest/gtest.h>

#include "orv/base/panic.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/spec/key_input.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/toolkit_winui/winui_state.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using orv_core::tree::KeyEvent;
using testing::WinuiFixture;

// The word has 3 in its upper half and 7 in its lower, so adding 1 or 2 changes only the lower
// half and gives distinct contexts.
constexpr std::uint64_t kNode = (std::uint64_t{3} << 32) | 7;

class ControlCallbacks : public ::testing::Test, public WinuiFixture {};

TEST_F(ControlCallbacks, FiredThroughTheShimReachTheSinkWithTheirContext) {
  ElementHandle* button = orv_xaml_button_new("Go", kNode, on_button_click);
  ElementHandle* toggle = orv_xaml_toggle_new(0, kNode + 1, on_toggle_changed);
  ElementHandle* slider = orv_xaml_slider_new(0, 0, 10, 1, kNode + 2, on_slider_changed);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(toggle, nullptr);
  ASSERT_NE(slider, nullptr);
  shim.fire<OrvXamlCallback>("orv_xaml_button_new");
  shim.fire<OrvXamlIntCallback>("orv_xaml_toggle_new", 1);
  shim.fire<OrvXamlSliderCallback>("orv_xaml_slider_new", 4.5, 0);
  // The last argument marks the end of a drag: with 1 the slider reports the value as changed and
  // then as committed, so two slider calls make three events.
  shim.fire<OrvXamlSliderCallback>("orv_xaml_slider_new", 5.0, 1);
  struct Expected {
    std::uint64_t context;
    std::uint8_t kind;
  };
  const Expected kExpected[] = {{kNode, kind::click},
                                {kNode + 1, kind::toggled},
                                {kNode + 2, kind::value_changed},
                                {kNode + 2, kind::value_changed},
                                {kNode + 2, kind::value_committed}};
  ASSERT_EQ(delivered.size(), std::size(kExpected));
  for (std::size_t i = 0; i < delivered.size(); ++i) {
    EXPECT_EQ(delivered[i].context, kExpected[i].context) << i;
    EXPECT_EQ(delivered[i].event.kind, kExpected[i].kind) << i;
  }
  EXPECT_EQ(payload<std::uint8_t>(1), 1);
  EXPECT_EQ(payload<double>(3), 5.0);
  EXPECT_EQ(payload<double>(4), 5.0);
}

TEST_F(ControlCallbacks, EventsWithoutASinkAreDropped) {
  set_event_sink(std::nullopt);
  on_button_click(kNode);
  EXPECT_TRUE(delivered.empty());
}

TEST_F(ControlCallbacks, TheBackendsOwnFieldWriteDoesNotEcho) {
  // Stands for a text the backend has just written into the field. Reports equal to it are
  // swallowed, even repeated ones.
  winui_state().pending_field_texts.borrow_mut()->insert_or_assign(kNode, "Lisbon");
  on_field_text_changed(kNode, "Lisbon");
  on_field_text_changed(kNode, "Lisbon");
  EXPECT_TRUE(delivered.empty());
  // A different text means the user typed, which ends the wait for the echo. The same Lisbon that
  // was dropped above is therefore delivered afterwards.
  on_field_text_changed(kNode, "Lisbon!");
  on_field_text_changed(kNode, "Lisbon");
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(payload<std::string>(0), "Lisbon!");
  EXPECT_EQ(payload<std::string>(1), "Lisbon");
  // A text area reports every change, its own writes too.
  on_text_area_changed(kNode, "Lisbon");
  // A null text makes no event, so the two area calls add only one.
  on_text_area_changed(kNode, nullptr);
  EXPECT_EQ(delivered.size(), 3u);
  winui_state().pending_field_texts.borrow_mut()->clear();
}

// A key press offered to a field and what the trampoline answers for it.
struct FieldKeyCase {
  const char* key;
  // Modifiers sit in the low bits; 0x100 marks a repeat and 0x200 a release.
  std::int32_t flags;
  // 1 when the key was taken and 0 when it is left to the control.
  std::int32_t answer;
};

TEST_F(ControlCallbacks, FieldKeysPassOnlyPlainNavigationKeysOfKeyNodes) {
  // The node is in no key set: only releases are taken.
  const FieldKeyCase kCases[] = {{"Escape", 0, 0},      {"Escape", 0x1, 0}, {"a", 0x200, 1},
                                 {"Escape", 0x201, 1},  {nullptr, 0x200, 0}};
  for (const FieldKeyCase& c : kCases) EXPECT_EQ(on_field_key(kNode, c.key, c.flags), c.answer) << c.key;
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(payload<KeyEvent>(0).phase, 2);
  // The second event comes from flags 0x201, yet its modifiers are 0: a field's release is
  // delivered without them.
  EXPECT_EQ(payload<KeyEvent>(1).modifiers, 0);
}

// A node added for the arrows only leaves Escape to the shim, which gives it
// to the control and so to a cover holding it; the arrows it takes.
TEST_F(ControlCallbacks, FieldKeysOfANodeTakingTheArrowsLeaveEscape) {
  const FieldKeyCase kCases[] = {{"Escape", 0, 0}, {"Escape", 0x100, 0}, {"ArrowUp", 0, 1},
                                 {"ArrowDown", 0x100, 1}, {"ArrowDown", 0x200, 1}};
  const orv_spec::KeyNodeId node = orv_core::tree::NodeId::from_word(kNode).key();
  // The sets are looked up by node key, not by the context word, hence the conversion above.
  orv_spec::key_set_add_arrows(node);
  for (const FieldKeyCase& c : kCases)
    EXPECT_EQ(on_field_key(kNode, c.key, c.flags), c.answer) << c.key << " " << c.flags;
  // The three arrow calls were delivered; the two for Escape were left alone and made no event.
  EXPECT_EQ(delivered.size(), 3u);
  // Added for all of them, it takes Escape too.
  orv_spec::key_set_add(node);
  EXPECT_EQ(on_field_key(kNode, "Escape", 0), 1);
  // The sets are shared by the process, and the test that expects this node in no set would fail
  // if the entry stayed.
  orv_spec::key_sets_forget(node);
}

TEST_F(ControlCallbacks, KeysCarryPhaseModifiersAndText) {
  on_key(kNode, "A", "a", 0x203);
  on_key(kNode, "A", "a", 0x100);
  // Negative flags are read as 0. Taken bit by bit, -5 would have the repeat, release and modifier
  // bits set.
  on_key(kNode, "A", nullptr, -5);
  // Without a key name there is no event, so four calls deliver three.
  on_key(kNode, nullptr, "a", 0);
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(payload<KeyEvent>(0).phase, 2);
  EXPECT_EQ(payload<KeyEvent>(0).modifiers, 3);
  // A release carries no text even though the shim passed one, while the repeat below keeps its
  // text.
  EXPECT_EQ(payload<KeyEvent>(0).characters, std::nullopt);
  EXPECT_EQ(payload<KeyEvent>(1).phase, 1);
  EXPECT_EQ(payload<KeyEvent>(1).characters, "a");
  EXPECT_EQ(payload<KeyEvent>(2).phase, 0);
  EXPECT_EQ(payload<KeyEvent>(2).modifiers, 0);
}

// A key packs into 64 bits: the code in the low byte, a function key's number in the next, 16 zero
// bits, then the character. F12 is 15 + 12 * 256 = 3087, and the letter a is 0x61 shifted up by 32
// with code 0.
TEST(KeyEventFromShim, KeyNamesBecomeKeyCodes) {
  struct Case {
    const char* name;
    std::uint8_t code;        // low byte
    std::uint8_t function;    // second byte
    std::uint32_t character;  // upper 32 bits
  };
  const Case kCases[] = {
      {"a", 0, 0, U'a'},
      {"\u00e9", 0, 0, 0xE9},
      {"Space", 0, 0, U' '},
      {"ArrowUp", 3, 0, 0},
      {"Insert", 14, 0, 0},
      {"F12", 15, 12, 0},
      // No key of ours: the first character, all ones for no name.
      {"F13", 16, 0, U'F'},
      {"Shift", 16, 0, U'S'},
      {"\u00d6ffnen", 16, 0, 0xD6},
      {"\U0001F600!", 16, 0, 0x1F600},
      {"", 16, 0, 0xFFFFFFFF},
  };
  for (const Case& c : kCases) {
    const std::uint64_t key = key_event_from_shim(c.name, std::nullopt, 0).key;
    EXPECT_EQ(key & 0xFF, c.code) << '"' << c.name << '"';
    EXPECT_EQ((key >> 8) & 0xFF, c.function) << '"' << c.name << '"';
    EXPECT_EQ((key >> 16) & 0xFFFF, 0u) << '"' << c.name << '"';
    EXPECT_EQ(key >> 32, c.character) << '"' << c.name << '"';
  }
}

TEST_F(ControlCallbacks, LabelSelectionsInUtf8Bytes) {
  // The shim counts UTF-16 units and the event counts UTF-8 bytes. Here a, the accented e, the
  // emoji and b take 1, 1, 2 and 1 units but 1, 2, 4 and 1 bytes, so unit 4 is byte 1 + 2 + 4 = 7.
  winui_state().selectable_texts.borrow_mut()->insert_or_assign(kNode, "a\u00e9\U0001F600b");
  struct Case {
    std::int32_t start, end;
    std::uint64_t start_byte, end_byte;
  };
  const Case kCases[] = {{1, 4, 1, 7}, {-3, 2, 0, 3}, {0, 99, 0, 8}, {3, 3, 7, 7}};  // inside the emoji: counted whole
  // The offsets travel as unsigned, so -3 arrives as a huge number; it must be read back as
  // negative and give 0, while 99 stops at the text's end, byte 8.
  for (const Case& c : kCases)
    on_label_selection(kNode, static_cast<std::uint32_t>(c.start), static_cast<std::uint32_t>(c.end));
  on_label_selection(kNode + 9, 1, 2);  // no text: offsets 0
  ASSERT_EQ(delivered.size(), std::size(kCases) + 1);
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const auto& selection = payload<orv_core::tree::TextSelection>(i);
    EXPECT_EQ(selection.start, kCases[i].start_byte) << i;
    EXPECT_EQ(selection.end, kCases[i].end_byte) << i;
  }
  EXPECT_EQ(payload<orv_core::tree::TextSelection>(4).end, 0u);
  winui_state().selectable_texts.borrow_mut()->clear();
}

TEST_F(ControlCallbacks, FocusScrollAndCovers) {
  on_focus(kNode, 2);
  on_focus(kNode, 1);
  // With second argument 1 the third is a phase: 2.7 is cut to 2, and 5, which is no known phase,
  // becomes 0.
  on_scroll(kNode, 1, 2.7, 0);
  on_scroll(kNode, 1, 5, 0);
  on_scroll(kNode, 0, 3, 4);
  on_scroll(kNode, 7, 1.5, 0);
  // Escape goes to the cover added last, context 41, whatever context the call itself names. Once
  // the list is empty, the call's own context is used.
  winui_state().covers.borrow_mut()->assign({{nullptr, 40}, {nullptr, 41}});
  on_cover_escape(kNode);
  winui_state().covers.borrow_mut()->clear();
  on_cover_escape(kNode);
  const std::uint8_t kinds[] = {kind::submit,   kind::focus_changed,  kind::scroll_phase, kind::scroll_phase,
                                kind::scrolled, kind::zoomed,         kind::back_requested, kind::back_requested};
  ASSERT_EQ(delivered.size(), std::size(kinds));
  for (std::size_t i = 0; i < delivered.size(); ++i) EXPECT_EQ(delivered[i].event.kind, kinds[i]) << i;
  EXPECT_EQ(payload<std::uint8_t>(2), 2);
  EXPECT_EQ(payload<std::uint8_t>(3), 0);
  EXPECT_EQ(delivered[6].context, 41u);
  EXPECT_EQ(delivered[7].context, kNode);
}

TEST_F(ControlCallbacks, AButtonMenuReplacesTheClick) {
  ElementHandle* anchor = orv_xaml_button_new("More", kNode, on_button_click);
  // Shared with the builder, so adding an entry later changes what the same builder returns. This
  // shows that the menu is built anew at each click.
  auto items = std::make_shared<orv_core::menu::MenuItems>();
  button_menus().menus.borrow_mut()->insert_or_assign(
      kNode, ButtonMenu{anchor, std::make_shared<const std::function<orv_core::menu::MenuItems()>>(
                                    [items] { return *items; })});
  on_button_click(kNode);
  EXPECT_EQ(shim.count("orv_xaml_show_context_menu"), 0u);  // an empty menu: nothing at all
  orv_core::menu::MenuCommand paste;
  paste.role = orv_core::menu::MenuRole::Paste;
  items->push_back(orv_core::menu::MenuItem::command(paste));
  on_button_click(kNode);
  // Neither click reaches the sink, not even the one whose menu was empty: having a builder is
  // enough to replace the click.
  EXPECT_TRUE(delivered.empty());
  // The command sets only a role, which supplies the caption.
  EXPECT_EQ(shim.last("orv_xaml_show_context_menu").text(1), "R\t0\t2\t86\t1\t1\tPaste\t\t-1\n");
  button_menus().menus.borrow_mut()->clear();
}

TEST_F(ControlCallbacks, AFaultingBodyIsContainedWithTheFallback) {
  orv::testing::LogCapture log;
  // The panic must not unwind into the shim's C code, so the callback's guard catches and logs it.
  set_event_sink([](ContextWord, orv_core::tree::NativeEvent) { orv::panic("boom"); });
  on_button_click(kNode);
  // A release is used because it reaches the sink for a node in no key set. It would normally
  // answer 1; the 0 is the fallback for a body that failed.
  EXPECT_EQ(on_field_key(kNode, "Escape", 0x200), 0);
  const std::vector<std::string> lines = log.messages("orv_process::ffi_guard");
  EXPECT_EQ(lines, std::vector<std::string>(2, "panic contained at an FFI boundary: boom"));
}

}  // namespace
}  // namespace orv_toolkit_winui
