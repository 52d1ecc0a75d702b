#pragma once
// Node kinds: the dotted names the element tree gives its nodes and the small
// numbers backends switch on when they create native controls.

#include <cstdint>
#include <string_view>

namespace orv_spec {

// Kind number of every name that is not one of the built-in kinds; such a
// node is drawn by a registered renderer or a placeholder.
inline constexpr std::uint8_t kForeignKind = 255;

// 0 ("orv.container") to 24 ("orv.list_item"); 255 for any other text. Names
// are compared whole and case-sensitively.
std::uint8_t piece_kind_from_name(std::string_view name);

// Whether the backend should ask the native control for a text baseline.
bool kind_has_text_baseline(std::string_view name);

}  // namespace orv_spec
