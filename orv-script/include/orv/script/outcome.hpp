#pragma once
// The executor's answer to one step, the shapes every step case builds it
// in, and the small texts and parsers that several step families share.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orv/json/value.hpp"
#include "orv/script_protocol/records.hpp"
#include "orv/script_protocol/response.hpp"

namespace orv_script {

// The wire fields plus `retry_soon`, which the runner reads and never writes.
using StepOutcome = orv_script_protocol::Response;

StepOutcome success_outcome();
StepOutcome data_outcome(orv_json::Value data);
StepOutcome failure_outcome(std::string message, bool retryable);
// A retryable failure that asks for the next attempt after one frame.
StepOutcome frame_wait_outcome(std::string message);

// A string literal: double quotes around the text, with backslash, double
// quote, tab, CR, LF and NUL escaped, and every other non-printable
// character (control, format, unassigned, private use, line and paragraph
// separators) as \u{hex}.
std::string string_literal(std::string_view text);
// "[", the quoted entries joined by ", ", "]".
std::string quoted_list(std::span<const std::string> texts);
// None, or Some(<quoted>).
std::string debug_optional(const std::optional<std::string>& text);

// shift 1; ctrl, cmd, meta, primary 2; alt, option 4 (ASCII case ignored,
// unknown names ignored).
std::uint8_t parse_modifiers(std::span<const std::string> names);
// Exactly "#rrggbb".
std::optional<std::array<std::uint8_t, 3>> parse_hex_rgb(std::string_view text);
std::optional<orv_script_protocol::WidthClass> parse_width_class(std::string_view text);
std::optional<orv_script_protocol::HeightClass> parse_height_class(std::string_view text);

}  // namespace orv_script
