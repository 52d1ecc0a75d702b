#pragma once
// Where Ctrl with an arrow, Back or Delete puts the caret in editable text.

#include <cstddef>
#include <string_view>

namespace orv_ui {

// The word stop next to the caret at the UTF-16 offset: forward, the start
// of the next word past the word or punctuation the caret is in and the
// spaces after it (or the end); back, the start of the word the caret is
// in or after, past spaces. Words are the text's word boundaries (a
// dictionary's for Chinese and Japanese); a stop is always a caret stop.
std::size_t word_stop_beside(std::string_view text, std::size_t utf16_offset, bool forward);

}  // namespace orv_ui
