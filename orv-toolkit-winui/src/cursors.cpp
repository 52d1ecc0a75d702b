/*
 * Maps a cursor, given by built-in kind or by name, to the shim's integer code and sets it on an
 * element, with 0 as the answer for whatever has no mapping.
 */
#include <array>
#include <string_view>

#include "orv/toolkit_winui/cursors.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

namespace orv_toolkit_winui {
namespace {

// By the shell's built-in cursor kind 0 to 24.
constexpr std::array<std::int32_t, 25> kBuiltinCodes{0, 12, 2, 2, 4, 10, 12, 12, 11, 3, 13, 14, 1,
                                                     1, 1, 4, 1, 1, 17, 9, 8, 7, 6, 8, 9};

struct NamedCode {
  std::string_view name;
  std::int32_t code;
};
constexpr std::array<NamedCode, 4> kNamedCodes{{{"pin", 15}, {"uparrow", 5}, {"person", 16}, {"appstarting", 13}}};

}  // namespace

// Kind 3 gives code 2, while a kind of 25 or more gives 0 instead of reading past the table. Names
// must match exactly, including case.
std::int32_t cursor_code(const orv_core::Cursor& cursor) {
  if (const auto* builtin = std::get_if<orv_core::Cursor::Builtin>(&cursor.value))
    return builtin->kind < kBuiltinCodes.size() ? kBuiltinCodes[builtin->kind] : 0;
  const std::string& name = std::get<orv_core::Cursor::Named>(cursor.value).name;
  for (const NamedCode& entry : kNamedCodes)
    if (entry.name == name) return entry.code;
  return 0;
}

void WinuiBackend::set_cursor(orv_core::NativeHandle view, const orv_core::CursorValue& cursor) {
  // A value that holds no cursor resets the element to code 0.
  const auto* chosen = cursor.get_if<orv_core::Cursor>();
  orv_xaml_set_cursor(element_of(view), chosen ? cursor_code(*chosen) : 0);
}

}  // namespace orv_toolkit_winui
