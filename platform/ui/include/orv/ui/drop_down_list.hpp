#pragma once
// The lists that open below a combo box and an auto-suggest box, over
// everything else. Their rows are the box's children: a combo box's items,
// an auto-suggest box's suggestions (their `text`).
//
// A combo box opens on a click, Enter or Space; a click on a row selects it
// and closes the list, and arrow keys move the selection. An editable one
// takes typing, and Enter submits its text. An auto-suggest
// box opens its list when the user types and there is something to suggest;
// arrow keys move through it writing the suggestion into the box, and Enter
// or a click submits.

#include <cstdint>

namespace orv_ui {

// Why an auto-suggest box's text changed, as `Prop::text_change_reason`
// holds it during text_changed.
enum class TextChangeReason : std::int64_t { user_input = 0, programmatic_change = 1, suggestion_chosen = 2 };

inline constexpr double kDropDownRowHeight = 32;

}  // namespace orv_ui
