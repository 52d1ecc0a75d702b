/*
 * Parses key names into keys, adjusts key events to a phase, and records which nodes take plain
 * keys. The node sets belong to the calling thread, so a node added on one thread is not seen from
 * another. A node counts as taking Escape unless it was last added for arrows only.
 */
#include "orv/spec/key_input.hpp"

#include <array>
#include <memory>
#include <set>
#include <utility>

#include "orv/base/number.hpp"
#include "orv/base/utf8.hpp"

namespace orv_spec {
namespace {

constexpr std::array<std::pair<std::string_view, KeyCode>, 14> kNamedKeys = {{
    {"Tab", KeyCode::Tab},           {"End", KeyCode::End},
    {"Home", KeyCode::Home},         {"Enter", KeyCode::Enter},
    {"Escape", KeyCode::Escape},     {"Delete", KeyCode::Delete},
    {"PageUp", KeyCode::PageUp},     {"Insert", KeyCode::Insert},
    {"ArrowUp", KeyCode::ArrowUp},   {"PageDown", KeyCode::PageDown},
    {"ArrowLeft", KeyCode::ArrowLeft}, {"ArrowDown", KeyCode::ArrowDown},
    {"Backspace", KeyCode::Backspace}, {"ArrowRight", KeyCode::ArrowRight},
}};

struct KeySets {
  std::set<KeyNodeId> plain_keys;  // nodes that want plain Escape, ArrowUp, ArrowDown
  std::set<KeyNodeId> narrowed;    // consulted only together with the first
  std::set<KeyNodeId> arrows_only;  // of the first, those that leave Escape alone
};

// Created on the thread's first use.
KeySets& key_sets() {
  thread_local std::unique_ptr<KeySets> sets;
  if (!sets) sets = std::make_unique<KeySets>();
  return *sets;
}

}  // namespace

Key parse_key_name(std::string_view name) {
  for (auto [key_name, code] : kNamedKeys)
    if (name == key_name) return Key::named(code);
  if (name == "Space") return Key::of_character(U' ');
  // A lone "F" is a character and falls through to the decoding below. Longer names starting with
  // F must be function keys, so "F12" is accepted while "F13" gives an empty Key.
  if (name.size() > 1 && name.front() == 'F') {
    auto number = orv::number::parse_int<std::uint32_t>(name.substr(1), true);
    if (number && *number >= 1 && *number <= 12) return Key::function(static_cast<std::uint8_t>(*number));
    return Key{};
  }
  if (!name.empty()) {
    std::size_t pos = 0;
    const char32_t c = orv::utf8::decode(name, pos);
    // The name must be exactly one code point: decode moves pos past the first, and bytes left
    // over, as in "ab", mean no key.
    if (pos == name.size() && orv::utf8::is_valid(name)) return Key::of_character(c);
  }
  return Key{};
}

KeyInput KeyInput::with_kind(KeyInput input, KeyPhase kind) {
  input.kind = kind;
  // A release carries no text, so text from the copied event is cleared.
  if (kind == KeyPhase::Release) input.text.reset();
  return input;
}

void key_set_add(KeyNodeId node) {
  KeySets& sets = key_sets();
  sets.plain_keys.insert(node);
  // The latest registration wins: without this, a node added earlier for arrows only would still
  // refuse Escape.
  sets.arrows_only.erase(node);
}

void key_set_add_arrows(KeyNodeId node) {
  KeySets& sets = key_sets();
  sets.plain_keys.insert(node);
  sets.arrows_only.insert(node);
}

bool key_set_contains(KeyNodeId node) { return key_sets().plain_keys.contains(node); }

bool key_set_takes_escape(KeyNodeId node) {
  const KeySets& sets = key_sets();
  return sets.plain_keys.contains(node) && !sets.arrows_only.contains(node);
}

bool key_sets_contain_both(KeyNodeId node) {
  KeySets& sets = key_sets();
  return sets.narrowed.contains(node) && sets.plain_keys.contains(node);
}

// Clears all three sets, so a node added later under the same id does not inherit old choices.
void key_sets_forget(KeyNodeId node) {
  KeySets& sets = key_sets();
  sets.plain_keys.erase(node);
  sets.narrowed.erase(node);
  sets.arrows_only.erase(node);
}

}  // namespace orv_spec
