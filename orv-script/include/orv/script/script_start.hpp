#pragma once
// The automation engine's hook into start-up: ORV_RECORD (a file path)
// starts the action recorder (its file first written once the window is
// up), ORV_LOG_ACTIONS "1" the action log, and with
// ORVSCRIPT_PORT and a strong enough ORVSCRIPT_TOKEN it starts the script
// server on a thread of its own. The token leaves the environment once read,
// so child processes never inherit it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv_script {

// Start-up thread, before other threads exist; returns at once.
void script_start();
// Makes run_app call script_start and the window-ready step write the
// recorder's file (the start services of this thread).
void install_script_start();

// An optional "+" and decimal digits, at most 65535.
std::optional<std::uint16_t> parse_port(std::string_view text);

}  // namespace orv_script
