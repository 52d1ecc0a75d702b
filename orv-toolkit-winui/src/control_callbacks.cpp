/*
 * Turns the shim's C callbacks for buttons, fields, sliders, labels, scrolling and covers into
 * native events, emitted under the context word the shim passes back. The extern "C" bodies run
 * inside ffi_guard, and those that return a value give it a fallback of 0. Shared tables are
 * borrowed only in short inner scopes that copy out what is needed, so no such borrow is held
 * while an event handler or a menu builder runs. Text and keys are first converted from the shim's
 * form, and reports caused by the backend's own writes to fields and pickers are dropped before
 * anything is emitted.
 */
#include "orv/toolkit_winui/control_callbacks.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "orv/base/utf8.hpp"
#include "orv/core/menu/menu_lines.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/spec/key_input.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/own_writes.hpp"
#include "orv/toolkit_winui/shim_text.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using orv_core::tree::KeyEvent;

// The low four bits of a flags word are the modifiers and bits 8 and 9 the phase: 0x103 means
// modifiers 3 in phase 1.
constexpr std::int32_t kModifierBits = 0xF;

// A negative word and the unused value 3 both count as phase 0, so callers see only 0, 1 or 2. For
// example 0x200 gives 2 and 0x300 gives 0.
std::uint8_t phase_of(std::int32_t flags) {
  if (flags < 0) return 0;
  switch ((static_cast<std::uint32_t>(flags) >> 8) & 3) {
    case 1: return 1;
    case 2: return 2;
    default: return 0;
  }
}

// The key code in the low byte, a function key's number in the next, the
// character in the upper 32 bits. A name that is no key of ours ("F13",
// "Shift") carries its first character there, all ones when it is empty,
// so that handlers can still tell such keys apart.
std::uint64_t key_word(std::string_view name) {
  orv_spec::Key key = orv_spec::parse_key_name(name);
  if (key.code == orv_spec::KeyCode::NotAKey) {
    std::size_t pos = 0;
    // Only the first code point is kept: "Shift" yields 'S', 0x53. The empty name is handled apart
    // because there is nothing at position 0 to decode.
    key.character = name.empty() ? char32_t{0xFFFFFFFF} : orv::utf8::decode(name, pos);
  }
  // Each part is widened to 64 bits before it is shifted; a 32-bit character shifted by 32 would
  // be undefined.
  return static_cast<std::uint64_t>(key.code) |
         (static_cast<std::uint64_t>(key.function_key) << 8) |
         (static_cast<std::uint64_t>(key.character) << 32);
}

// The context word is a packed NodeId, while the key sets are looked up by the arena key inside
// it.
orv::ArenaKey key_node(std::uint64_t context) {
  return orv_core::tree::NodeId::from_word(context).key();
}

bool in_key_set(std::uint64_t context) { return orv_spec::key_set_contains(key_node(context)); }

// The backend's own write into a field comes back as a change report: it is
// swallowed, and stays remembered so that every echo of it is.
bool is_echo(std::uint64_t context, const std::string& text) {
  // A matching report leaves the entry in place, a differing one removes it. After the backend
  // writes "ab", reports of "ab" are swallowed until "abc" arrives; that one is passed on, and a
  // later "ab" then counts as the user's own edit.
  auto pending = winui_state().pending_field_texts.borrow_mut("pending field texts already borrowed");
  const auto it = pending->find(context);
  if (it == pending->end()) return false;
  if (it->second == text) return true;
  pending->erase(it);
  return false;
}

}  // namespace

// Shared by on_key, which passes the shim's flags whole, and on_field_key, which passes a word
// rebuilt from the phase alone.
KeyEvent key_event_from_shim(std::string_view name, std::optional<std::string> text,
                             std::int32_t flags) {
  KeyEvent event;
  event.phase = phase_of(flags);
  event.key = key_word(name);
  // A negative word must not be masked: -1 & 0xF is 15, which would report all four modifiers as
  // held.
  event.modifiers = flags < 0 ? 0 : static_cast<std::uint8_t>(flags & kModifierBits);
  if (event.phase != 2) event.characters = std::move(text);  // a release types nothing
  return event;
}

// Converts a position in UTF-16 units to a byte offset in UTF-8 text by walking the code points.
// In "aé😀b" position 2 gives byte 3 and position 4 gives byte 7. Position 3 falls inside the
// surrogate pair and moves on to its end, byte 7. Positions at or below zero give 0, those past
// the end give the text's size.
std::uint64_t utf16_to_byte_offset(std::string_view text, std::int32_t position) {
  if (position <= 0) return 0;
  std::uint64_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (units >= static_cast<std::uint64_t>(position)) return pos;
    const char32_t cp = orv::utf8::decode(text, pos);
    // Code points from 0x10000 up take a surrogate pair in UTF-16, hence two units.
    units += cp >= 0x10000 ? 2 : 1;
  }
  return text.size();
}

// A button with a menu entry opens the menu and emits no click, even when the builder returns no
// items; only a button without an entry reports a click.
extern "C" void on_button_click(std::uint64_t context) {
  orv_process::ffi_guard([&] {
    std::optional<ButtonMenu> menu;
    {
      // The entry is copied and the borrow ends with this scope, because the builder called below
      // may change the same table.
      const auto menus = button_menus().menus.borrow("button menus already borrowed");
      if (const auto it = menus->find(context); it != menus->end()) menu = it->second;
    }
    if (!menu) {
      emit_native_event(context, native_event(kind::click));
      return;
    }
    const orv_core::menu::MenuItems items = menu->builder ? (*menu->builder)() : orv_core::menu::MenuItems{};
    {
      // The builder may have replaced or dropped the menu meanwhile.
      const auto menus = button_menus().menus.borrow("button menus already borrowed");
      const auto it = menus->find(context);
      if (items.empty() || it == menus->end() || it->second.anchor != menu->anchor) return;
    }
    std::string lines;
    orv_core::menu::write_menu_lines(items, lines);
    const std::string text = to_shim_text(lines);
    orv_xaml_show_context_menu(menu->anchor, text.c_str());
  });
}

// Any nonzero state, negative ones included, is reported as 1.
extern "C" void on_toggle_changed(std::uint64_t context, std::int32_t state) {
  orv_process::ffi_guard([&] {
    emit_native_event(context, native_event(kind::toggled, std::uint8_t{state != 0}));
  });
}

// A final value is reported twice, first as a change and then as a commit, so a listener to
// changes alone still sees the last value.
extern "C" void on_slider_changed(std::uint64_t context, double value, std::int32_t final_value) {
  orv_process::ffi_guard([&] {
    emit_native_event(context, native_event(kind::value_changed, value));
    if (final_value != 0) emit_native_event(context, native_event(kind::value_committed, value));
  });
}

extern "C" void on_field_text_changed(std::uint64_t context, const char* text) {
  orv_process::ffi_guard([&] {
    std::string reported = from_shim_text(text);
    if (is_echo(context, reported)) return;
    emit_native_event(context, native_event(kind::text_changed, std::move(reported)));
  });
}

// Null means no report here, and the text is not compared with the pending field texts as a
// field's is.
extern "C" void on_text_area_changed(std::uint64_t context, const char* text) {
  orv_process::ffi_guard([&] {
    if (text == nullptr) return;
    emit_native_event(context, native_event(kind::text_changed, from_shim_text(text)));
  });
}

// State 2 is a submit, not a focus change. Of the rest, 0 reports focus lost and any other value
// focus gained.
extern "C" void on_focus(std::uint64_t context, std::int32_t state) {
  orv_process::ffi_guard([&] {
    if (state == 2) {
      emit_native_event(context, native_event(kind::submit));
    } else {
      emit_native_event(context, native_event(kind::focus_changed, std::uint8_t{state != 0}));
    }
  });
}

// Returns 1 when the key was emitted as an event and 0 when it is left to the control. In phases 0
// and 1 only an unmodified Escape, ArrowDown or ArrowUp on a node in the key set gets through;
// phase 2 skips these tests.
extern "C" std::int32_t on_field_key(std::uint64_t context, const char* key, std::int32_t flags) {
  return orv_process::ffi_guard(std::int32_t{0}, [&]() -> std::int32_t {
    if (key == nullptr) return 0;
    const std::string name = from_shim_text(key);
    const std::uint8_t phase = phase_of(flags);
    if (phase != 2) {
      // The sign is tested because phase_of turns a negative word into an ordinary phase 0. With
      // 0x100 an ArrowDown is plain, with 0x101 it is not.
      const bool plain = flags >= 0 && (flags & kModifierBits) == 0;
      const bool navigation = name == "Escape" || name == "ArrowDown" || name == "ArrowUp";
      if (!plain || !navigation || !in_key_set(context)) return 0;
      // A node that takes only the arrows leaves Escape to the native course.
      if (name == "Escape" && !orv_spec::key_set_takes_escape(key_node(context))) return 0;
    }
    // Only the phase travels: the filtered keys carry no modifiers or text.
    KeyEvent event = key_event_from_shim(name, std::nullopt, static_cast<std::int32_t>(phase) << 8);
    emit_native_event(context, native_event(kind::key, std::move(event)));
    return 1;
  });
}

extern "C" std::int32_t handles_keys(std::uint64_t context) {
  return orv_process::ffi_guard(std::int32_t{0},
                                [&]() -> std::int32_t { return in_key_set(context) ? 1 : 0; });
}

extern "C" std::int32_t wants_text(std::uint64_t context) {
  return orv_process::ffi_guard(std::int32_t{0}, [&]() -> std::int32_t {
    return orv_spec::key_sets_contain_both(key_node(context)) ? 1 : 0;
  });
}

// Unlike on_field_key this filters nothing by name or key set and keeps the modifiers.
extern "C" void on_key(std::uint64_t context, const char* key, const char* text, std::int32_t flags) {
  orv_process::ffi_guard([&] {
    if (key == nullptr) return;
    std::optional<std::string> typed;
    // Null text stays an absent value, distinct from an empty string.
    if (text != nullptr) typed = from_shim_text(text);
    emit_native_event(context,
                      native_event(kind::key, key_event_from_shim(from_shim_text(key), typed, flags)));
  });
}

extern "C" void on_label_link(std::uint64_t context, const char* link) {
  orv_process::ffi_guard([&] {
    emit_native_event(context, native_event(kind::link_activated, from_shim_text(link)));
  });
}

// The shim counts in UTF-16 units, the event in bytes, so the stored text of the label is needed
// to convert. In "né!" the range 1 to 2 becomes bytes 1 to 3.
extern "C" void on_label_selection(std::uint64_t context, std::uint32_t start, std::uint32_t end) {
  orv_process::ffi_guard([&] {
    std::optional<std::string> text;
    {
      const auto texts = winui_state().selectable_texts.borrow("selectable texts already borrowed");
      if (const auto it = texts->find(context); it != texts->end()) text = it->second;
    }
    // The shim's positions are signed counts carried in unsigned words.
    orv_core::tree::TextSelection selection;
    // Without a stored text the event still goes out, with the selection as constructed. A start
    // of 0xFFFFFFFF reads as -1 and becomes offset 0.
    if (text) {
      selection.start = utf16_to_byte_offset(*text, static_cast<std::int32_t>(start));
      selection.end = utf16_to_byte_offset(*text, static_cast<std::int32_t>(end));
    }
    emit_native_event(context, native_event(kind::text_selection_changed, selection));
  });
}

// The check works only while the OwnWrite is active, so it covers reports that arrive during the
// write itself. A negative index is passed on unchanged.
extern "C" void on_index_selected(std::uint64_t context, std::int32_t index) {
  orv_process::ffi_guard([&] {
    if (OwnWrite::active()) return;  // the picker answering the backend's write
    emit_native_event(context, native_event(kind::selected, std::int64_t{index}));
  });
}

// The meaning of a and b depends on what: 0 carries a position in both, 1 a phase in a, and any
// other value a zoom in a.
extern "C" void on_scroll(std::uint64_t context, std::int32_t what, double a, double b) {
  orv_process::ffi_guard([&] {
    if (what == 0) {
      emit_native_event(context, native_event(kind::scrolled, orv_geometry::Point{a, b}));
    } else if (what == 1) {
      // The phase arrives as a double; anything but 1 or 2 is reported as 0.
      const std::int32_t phase = to_shim_int(a);
      emit_native_event(context, native_event(kind::scroll_phase,
                                              std::uint8_t(phase == 1 || phase == 2 ? phase : 0)));
    } else {
      emit_native_event(context, native_event(kind::zoomed, a));
    }
  });
}

extern "C" void on_popover_dismissed(std::uint64_t context) {
  orv_process::ffi_guard([&] { emit_native_event(context, native_event(kind::popover_dismissed)); });
}

// The request goes to the last cover in the list, or to the calling context when there is none.
// The target is copied out first, so a handler may open or close covers.
extern "C" void on_cover_escape(std::uint64_t context) {
  orv_process::ffi_guard([&] {
    ContextWord target = context;
    {
      const auto covers = winui_state().covers.borrow("covers already borrowed");
      if (!covers->empty()) target = covers->back().second;
    }
    emit_native_event(target, native_event(kind::back_requested, std::uint8_t{0}));
  });
}

}  // namespace orv_toolkit_winui
