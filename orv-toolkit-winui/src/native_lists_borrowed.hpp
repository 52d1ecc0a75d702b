#pragma once
// What a borrow of the native list registry reports when it is already held.

namespace orv_toolkit_winui {

inline constexpr const char* kNativeListsBorrowed = "native lists already borrowed";

}  // namespace orv_toolkit_winui
