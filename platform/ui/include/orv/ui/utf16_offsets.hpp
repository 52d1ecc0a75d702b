#pragma once
// Offsets seen from outside the layer count UTF-16 code units, while the
// text is stored and shaped as UTF-8. These convert between the two.

#include <cstddef>
#include <string_view>

namespace orv_ui {

// The byte offset of the UTF-16 offset `units`; an offset inside a
// surrogate pair or past the end snaps to the end of that code point / text.
std::size_t utf16_to_byte_offset(std::string_view text, std::size_t units);
// The UTF-16 offset of the code point starting at or containing `byte`.
std::size_t byte_to_utf16_offset(std::string_view text, std::size_t byte);

}  // namespace orv_ui
