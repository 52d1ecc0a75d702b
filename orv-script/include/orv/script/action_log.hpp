#pragma once
// The action log: one line on standard output for each action the recorder
// observes, written as the step it stands for with the element's label. The
// prefix tells a recording ("orv record ▸ ") from the log alone
// ("orvscript ▸ "). It bypasses the logger: no level, no target, no filter.

#include <optional>
#include <string>
#include <string_view>

#include "orv/script_protocol/step.hpp"

namespace orv_script {

inline constexpr std::string_view kRecordingPrefix = "orv record \u25B8 ";
inline constexpr std::string_view kLoggingPrefix = "orvscript \u25B8 ";

// The line for `step` without its line feed, its control characters
// escaped as the console's other outside text; none for a kind the log does
// not show.
std::optional<std::string> action_log_text(const orv_script_protocol::Step& step,
                                           const std::optional<std::string>& label, bool recording);
// Writes that line and a line feed in one write and flushes; a closed or
// full standard output is ignored.
void action_log_line(const orv_script_protocol::Step& step, const std::optional<std::string>& label,
                     bool recording);

// A number as the log shows it: the step messages' plain decimal, with NaN
// spelled "NaN": "3", "0.5", "NaN", "inf", "-inf".
std::string action_log_number(double value);

}  // namespace orv_script
