#pragma once
// The bodies behind recognised gestures and raw pointer traces: each shim
// gesture code becomes one node event, each trace one list of touches.

#include <cstdint>

namespace orv_toolkit_winui {

extern "C" {
void on_gesture(std::uint64_t context, std::int32_t code, double x, double y, double a, double b);
void on_gesture_trace(std::uint64_t context, const char* trace);
}

}  // namespace orv_toolkit_winui
