#pragma once
// What controls do with input the window routes to them and nobody
// handled: toggles flip, sliders follow the pointer and arrow keys, and
// editable text takes typed characters at its caret.

#include <cstddef>
#include <cstdint>

#include "orv/ui/element.hpp"
#include "orv/ui/input.hpp"

namespace orv_ui {

// Toggle buttons, check boxes and toggle switches change state on a click.
bool toggles_on_click(const Element& e);
// The next state: on and off swap; a check box's unset state turns on; an
// expander opens or closes.
void flip(Element& e);
inline constexpr double kExpanderHeaderHeight = 48;
// Only an expander's header row toggles it.
bool in_expander_header(const Element& expander, Point position);

// Sets a slider's value from a pointer position in window coordinates,
// snapped to its step.
void slide_to(Element& slider, Point position);
// Arrow keys step the value (Left and Right the way the thumb moves on screen);
// answers whether the key was one of them.
bool slider_key(Element& slider, std::uint32_t key);

// Editable text and editable combo boxes take typed characters and editing keys.
bool takes_typing(const Element& e);
// Inserts a code point at the caret, replacing the selection.
void type_code_point(Element& box, char32_t cp);
// Editing keys (Back, Delete, arrows, Home, End, Enter, Ctrl+A, and Ctrl+C,
// Ctrl+X and Ctrl+V through the driver's clipboard; Ctrl steps and deletes
// words, Shift extends the selection); answers whether the key edited or
// moved.
bool edit_key(Element& box, const KeyData& key);
// An empty selection after the last character.
void caret_to_end(Element& box);
// The caret at the UTF-16 offset, or with `extend` the selection from its
// anchor to there, as a press and a Shift+press place them.
void place_caret(Element& box, std::size_t at, bool extend);
// Selects the word at the UTF-16 offset with the spaces after it up to its
// line's end, as a double click does; all of a password.
void select_word_at(Element& box, std::size_t at);
// Where a press at a window point places the caret: the nearest caret
// place in the text, or between a password's dots.
std::size_t caret_offset_at(const Element& box, Point position);

}  // namespace orv_ui
