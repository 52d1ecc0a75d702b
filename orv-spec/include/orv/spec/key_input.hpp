#pragma once
// Keys as small tagged values, key input events, and the per-thread sets of
// nodes that want plain Escape and arrow presses delivered to them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "orv/base/gen_arena.hpp"

namespace orv_spec {

enum class KeyCode : std::uint8_t {
  Character, ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Enter, Tab, Escape, Backspace, Delete,
  Home, End, PageUp, PageDown, Insert, Function, NotAKey,
};

struct Key {
  KeyCode code = KeyCode::NotAKey;
  char32_t character = 0;         // for Character
  std::uint8_t function_key = 0;  // 1 to 12 for Function

  static Key of_character(char32_t c) { return {KeyCode::Character, c, 0}; }
  static Key function(std::uint8_t n) { return {KeyCode::Function, 0, n}; }
  static Key named(KeyCode code) { return {code, 0, 0}; }
  friend bool operator==(const Key&, const Key&) = default;
};

// Exact, case-sensitive names ("Enter", "ArrowUp", "Space", "F1".."F12"); a
// single character is that character; anything else is NotAKey.
Key parse_key_name(std::string_view name);

enum class KeyPhase : std::uint8_t { Press = 0, Repeat = 1, Release = 2 };

struct KeyInput {
  std::optional<std::string> text;  // what the key typed
  Key key;
  KeyPhase kind = KeyPhase::Press;

  // A release types nothing, so it drops the text.
  static KeyInput with_kind(KeyInput input, KeyPhase kind);
  friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

// The element tree's node handle as these sets hold it.
using KeyNodeId = orv::ArenaKey;

// A node added here hears plain Escape and vertical arrow presses instead
// of its control; removing the node forgets it.
void key_set_add(KeyNodeId node);
// Added so, the node hears only the vertical arrows: Escape goes on to what
// holds it, a cover that closes on it say.
void key_set_add_arrows(KeyNodeId node);
bool key_set_contains(KeyNodeId node);
// Whether a node in the set hears plain Escape too.
bool key_set_takes_escape(KeyNodeId node);
bool key_sets_contain_both(KeyNodeId node);
void key_sets_forget(KeyNodeId node);

}  // namespace orv_spec
