#pragma once
// The suggestion list of an auto-suggest box. The box's children are its
// suggestions (their `text`); the list opens below the box when the user
// types and there is something to suggest. Arrow keys move through it,
// writing the suggestion into the box; Enter or a click submits.

#include <cstdint>

namespace orv_ui {

// Why an auto-suggest box's text changed, as `Prop::text_change_reason`
// holds it during text_changed.
enum class TextChangeReason : std::int64_t { user_input = 0, programmatic_change = 1, suggestion_chosen = 2 };

inline constexpr double kSuggestionRowHeight = 32;

}  // namespace orv_ui
