#pragma once
// What the shim asks a drag source and a drop target: which bytes to drag,
// whether a hovering drag is taken, what a drop did. Each body runs inside
// the FFI guard and answers null or false when it fails.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_winui {

// Drops longer than this are refused before a byte is read.
inline constexpr std::uint64_t kMaxDropBytes = 64ull << 20;

extern "C" {
std::uint8_t* drag_source_payload(ElementHandle* element, double x, double y,
                                  std::uint64_t* out_length);
bool drop_target_over(ElementHandle* element, double x, double y, const char* types, bool own_drag);
bool drop_target_drop(ElementHandle* element, double x, double y, const std::uint8_t* bytes,
                      std::uint64_t length, bool own_drag);
void drop_target_leave(ElementHandle* element);
}

}  // namespace orv_toolkit_winui
