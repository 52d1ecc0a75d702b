#pragma once
// How the key step turns a key text and modifier names into the key event
// the backend would deliver: whether the key types its text, the modifier
// set, and the key word of the event.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "orv/core/tree/event_kinds.hpp"
#include "orv/spec/key_input.hpp"

namespace orv_script::input {

// As the backend packs it: the code in the low byte, a function key's
// number in the next, the character in the upper 32 bits; bit 16 marks a
// character taken from a longer text.
std::uint64_t key_word(const orv_spec::Key& key);
// The key word of `text`'s first character, marked when the text is longer
// (or empty: no character at all).
std::uint64_t character_word(std::string_view text);
// parse_modifiers, plus 8 for "control" (ASCII case ignored), a modifier
// of its own, where "ctrl" means primary.
std::uint8_t key_modifiers(std::span<const std::string> names);
// True unless primary, alt or control is held, the node does not take
// typed keys, or `key` names a key that types nothing ("Enter", "F1").
bool types_text(std::string_view key, std::span<const std::string> names, bool text_capable);
// `phase` 0 down, 1 repeat, 2 up (which never carries text). A key that
// types nothing is its named key, else its text's first character;
// "Space" types one space.
orv_core::tree::KeyEvent key_event(std::string_view key, std::span<const std::string> names,
                                   bool text_capable, std::uint8_t phase);

}  // namespace orv_script::input
