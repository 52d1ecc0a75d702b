#pragma once
// Keyboard input of shim elements: the translation of key presses, releases
// and typed characters into the backend's key reports (pure, over a key
// state), and the handlers that attach it to elements, focus and field keys.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "orv/ui/window.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim::keys {

// Flag bits of a key report.
enum Flag : int32_t {
  kShift = 0x1, kControl = 0x2, kAlt = 0x4, kCapturedControl = 0x8, kRepeat = 0x100,
  kRelease = 0x200,
};

// The modifier keys held while a key event is handled.
struct Held {
  bool shift = false, control = false, alt = false, windows = false, right_alt = false;
};

// "Backspace", "Enter", "F5", …; empty for keys without a name.
std::string key_name(int32_t code);

struct OrvKeyState {
  std::map<int32_t, std::string> down_names;  // reported presses whose release is due
  int32_t last_key = -1;
  char16_t pending_high_surrogate = 0;
};

struct Report {
  std::string key;
  std::optional<std::string> text;  // a typed character: the same as key
  int32_t flags = 0;
  friend bool operator==(const Report&, const Report&) = default;
};

struct Outcome {
  std::optional<Report> report;
  bool handled = false;
};

// The character the keyboard layout gives a key, 0 when none.
using LayoutChar = char32_t (*)(int32_t code);
char32_t us_layout_char(int32_t code);

// `captures` is whether the element takes the whole keyboard; asked only
// after `handles` said it wants keys at all.
Outcome key_down(OrvKeyState& state, int32_t code, bool repeat, Held held, bool handles, bool captures,
                 LayoutChar layout = us_layout_char);
Outcome key_up(OrvKeyState& state, int32_t code, Held held, bool captures);
Outcome character(OrvKeyState& state, char16_t unit, bool repeat, Held held, bool captures);

}  // namespace orv_toolkit_xaml_sys::shim::keys

namespace orv_toolkit_xaml_sys::shim {

void set_focusable(ElementHandle* element, uint64_t ctx, OrvXamlKeyQuery handles_keys,
                   OrvXamlKeyQuery captures_keyboard, OrvXamlKeyCallback on_key,
                   OrvXamlIntCallback on_focus);
// Focus reports of a control; a text or password box also reports Enter
// (state 2) and offers Escape, ArrowUp and ArrowDown to the field-key
// callback, which may consume them.
void enable_focus(ElementHandle* element, uint64_t ctx, OrvXamlIntCallback on_focus);
// Registers the key handlers on an element (canvases and focusable elements).
void orv_attach_keys(ElementHandle* element, uint64_t ctx, OrvXamlKeyQuery handles_keys,
                     OrvXamlKeyQuery captures_keyboard, OrvXamlKeyCallback on_key);
// Whether the focus is in an element of `orv_attach_keys` that takes text
// input. Such an element keeps the window's menu accelerators from firing
// while the user types into it, unless a Windows key is held.
bool focus_takes_text(const orv_ui::Window& window);
// 0 makes the subtree inert and moves focus out of it; non-zero undoes one
// such call.
void set_tab_scope(ElementHandle* element, int32_t enabled);
// Non-zero: while the element shows, it holds its window's keyboard and
// pointer, as a modal layer over the content (orv_ui::Window::modal_layer).
void set_modal(ElementHandle* element, int32_t modal);
// Drops the inert records of elements that no longer exist.
void purge_dead_inert_entries();
std::size_t inert_entries();

}  // namespace orv_toolkit_xaml_sys::shim
