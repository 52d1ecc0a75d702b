// Keys and text: one key event to an element (or the focused one), a text
// control's submit, and replacing a control's text as typing would.

#include <array>

#include <fmt/format.h>

#include "lib/localized_step_text.hpp"
#include "lib/steps/input_cases.hpp"
#include "lib/steps/input_support.hpp"
#include "lib/steps/key_text.hpp"
#include "orv/base/ascii.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/tree_direct.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/script/tree_access.hpp"
#include "orv/spec/key_input.hpp"

namespace orv_script {
namespace input {
namespace {

// Keys a key step delivers by name only, never as typed text.
constexpr std::array<std::string_view, 26> kNeverTyped = {
    "Tab", "End", "Home", "Enter", "Escape", "Delete", "PageUp", "Insert", "ArrowUp",
    "PageDown", "ArrowLeft", "ArrowDown", "Backspace", "ArrowRight", "F1", "F2", "F3", "F4",
    "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

// Bit 16 lies above the code and function key bytes (bits 0 to 15) and below the character (from
// bit 32), so the mark can be or-ed into a key word without disturbing either.
constexpr std::uint64_t kNotOneCharacter = std::uint64_t{1} << 16;

}  // namespace

// Each field is widened to 64 bits before it is shifted, as a narrower type could not hold a
// character moved up by 32. Function key number 5 adds 0x500, and the character "A" (0x41) adds
// 0x41 shifted left by 32.
std::uint64_t key_word(const orv_spec::Key& key) {
  return static_cast<std::uint64_t>(key.code) | (static_cast<std::uint64_t>(key.function_key) << 8) |
         (static_cast<std::uint64_t>(key.character) << 32);
}

std::uint64_t character_word(std::string_view text) {
  // Protocol texts are valid UTF-8; an empty one names no character.
  if (text.empty()) return key_word(orv_spec::Key{}) | kNotOneCharacter;
  std::size_t pos = 0;
  // Decoding moves `pos` past the first code point, so the test below counts code points, not
  // bytes: a two-byte "é" ends at 2 of 2 and stays unmarked, while "ab" ends at 1 of 2 and is
  // marked.
  const char32_t first = orv::utf8::decode(text, pos);
  return key_word(orv_spec::Key::of_character(first)) | (pos == text.size() ? 0 : kNotOneCharacter);
}

std::uint8_t key_modifiers(std::span<const std::string> names) {
  std::uint8_t set = parse_modifiers(names);
  for (const std::string& name : names)
    if (orv::ascii::equals_ignoring_case(name, "control")) set |= 8;
  return set;
}

// Of the modifiers, the mask 2 | 4 stands for primary and alt and 8 for control; other bits do not
// stop typing. Names are compared exactly, case included, and "Space" is left out of kNeverTyped
// because it does type.
bool types_text(std::string_view key, std::span<const std::string> names, bool text_capable) {
  if (parse_modifiers(names) & (2 | 4)) return false;
  if (key_modifiers(names) & 8) return false;
  if (!text_capable) return false;
  for (std::string_view named : kNeverTyped)
    if (key == named) return false;
  return true;
}

orv_core::tree::KeyEvent key_event(std::string_view key, std::span<const std::string> names,
                                   bool text_capable, std::uint8_t phase) {
  orv_core::tree::KeyEvent event;
  event.modifiers = key_modifiers(names);
  event.phase = phase;
  if (types_text(key, names, text_capable)) {
    // "Space" is the one key name that types: its character, not its name.
    const std::string_view typed = key == "Space" ? std::string_view(" ") : key;
    event.key = character_word(typed);
    if (phase != 2) event.characters = std::string(typed);  // a release types nothing
  } else {
    // A key that types nothing leaves `characters` unset. A text that parse_key_name does not
    // recognise still yields a key word, from its first character.
    const orv_spec::Key named = orv_spec::parse_key_name(key);
    event.key = named.code == orv_spec::KeyCode::NotAKey ? character_word(key) : key_word(named);
  }
  return event;
}

}  // namespace input

namespace cases {
namespace {

namespace kind = orv_core::tree::event_kind;

std::optional<std::uint8_t> key_phase(const std::optional<std::string>& text) {
  if (!text || *text == "down") return 0;
  if (*text == "repeat") return 1;
  if (*text == "up") return 2;
  return std::nullopt;
}

}  // namespace

// An `id` wins over the focus, and naming one does not move the focus there: the event goes
// straight to that node. Without either, the failure is retryable, since a later attempt may find
// something focused.
StepOutcome run(const steps::Key& step, std::uint32_t) {
  NodeId target;
  if (step.id) {
    const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(*step.id);
    if (!node) return node.error();
    target = *node;
  } else if (const std::optional<std::uint64_t> focused = orv_core::shell::core_state().focused_node) {
    target = NodeId::from_word(*focused);
  } else {
    return failure_outcome("nothing has focus \u2014 name an `id`, or `focus:` a piece first", true);
  }
  const std::optional<std::uint8_t> phase = key_phase(step.phase);
  // An absent phase reads as down, so no value here means that a text was given, and `*step.phase`
  // can be dereferenced for the message.
  if (!phase)
    return failure_outcome(fmt::format("unknown key phase {} (down, repeat or up)", string_literal(*step.phase)),
                           false);
  const bool text_capable = orv_spec::key_sets_contain_both(target.key());
  input::deliver(target, input::native_event(kind::key, input::key_event(step.key, step.modifiers,
                                                                          text_capable, *phase)));
  drain();
  return success_outcome();
}

StepOutcome run(const steps::Submit& step, std::uint32_t) {
  if (auto failed = input::send_event_to_element(step.id, input::native_event(kind::submit))) return *failed;
  return success_outcome();
}

StepOutcome run(const steps::Input& step, std::uint32_t) {
  // A message key takes precedence over literal text; with neither, the text is empty.
  const std::string text = step.key ? localized_step_text(*step.key, step.args) : step.text.value_or("");
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  const std::expected<NodeId, StepOutcome> focused =
      input::move_focus_to(*node, step.id, input::FocusFrom::anywhere);
  if (!focused) return focused.error();
  // Typing goes to the node that move_focus_to answered, because an element rebuilt by the focus
  // change has a different node from the one resolved above.
  orv_core::shell::type_text_into_node(*focused, text);
  drain();
  return success_outcome();
}

}  // namespace cases
}  // namespace orv_script
