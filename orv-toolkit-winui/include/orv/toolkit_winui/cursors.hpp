#pragma once
// Cursors as the shim's cursor codes.

#include <cstdint>

#include "orv/core/backend/cursor.hpp"

namespace orv_toolkit_winui {

// A built-in kind through its table, a named cursor by its name; unknown
// kinds and names give the arrow (0).
std::int32_t cursor_code(const orv_core::Cursor& cursor);

}  // namespace orv_toolkit_winui
