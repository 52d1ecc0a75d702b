#pragma once
// The bodies behind the simple controls' callbacks: buttons, toggles,
// sliders, text fields and areas, focus and keys, label links and
// selections, index selections, scrolling, popovers and covers. Each runs
// inside the FFI guard; the key answers fall back to 0.

#include <cstdint>
#include <optional>
#include <string_view>

#include "orv/core/tree/event_kinds.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

// A key event from the shim's name, typed text and flags word (modifiers in
// bits 0-3, phase in bits 8-9: 1 repeat, 2 release, anything else press; a
// negative word reads as a press without modifiers).
orv_core::tree::KeyEvent key_event_from_shim(std::string_view name, std::optional<std::string> text,
                                             std::int32_t flags);

// A UTF-16 position in `text` as a UTF-8 byte offset: characters that start
// before it count whole; negative is 0, past the end the byte length.
std::uint64_t utf16_to_byte_offset(std::string_view text, std::int32_t position);

extern "C" {
void on_button_click(std::uint64_t context);
void on_toggle_changed(std::uint64_t context, std::int32_t state);
void on_slider_changed(std::uint64_t context, double value, std::int32_t final_value);
void on_field_text_changed(std::uint64_t context, const char* text);
void on_text_area_changed(std::uint64_t context, const char* text);
void on_focus(std::uint64_t context, std::int32_t state);
std::int32_t on_field_key(std::uint64_t context, const char* key, std::int32_t flags);
std::int32_t handles_keys(std::uint64_t context);
std::int32_t wants_text(std::uint64_t context);
void on_key(std::uint64_t context, const char* key, const char* text, std::int32_t flags);
void on_label_link(std::uint64_t context, const char* link);
void on_label_selection(std::uint64_t context, std::uint32_t start, std::uint32_t end);
void on_index_selected(std::uint64_t context, std::int32_t index);
void on_scroll(std::uint64_t context, std::int32_t what, double a, double b);
void on_popover_dismissed(std::uint64_t context);
void on_cover_escape(std::uint64_t context);
}

}  // namespace orv_toolkit_winui
