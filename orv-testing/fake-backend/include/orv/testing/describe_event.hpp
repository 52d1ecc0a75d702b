#pragma once
// One line per native event, its kind's name and its payload's fields in
// declared order, so that a test (or a probe printing what a node
// received) can compare events as text: "Tap(60, 16)",
// "Drag(25, 12.5; 25, 12.5; 1)", "Key(\"a\"; 4294967296000; 0; 2)", "Click".

#include <string>

#include "orv/core/tree/native_event.hpp"

namespace orv::testing {

std::string describe_event(const orv_core::tree::NativeEvent& event);

}  // namespace orv::testing
