#pragma once
// System back: a back request that belongs to no control goes to the back
// handler that should take it, and the backend hears whether any handler
// wants back requests at all.

namespace orv_core::nav {

// The first handler (priority, then depth in the element tree, then newest)
// that is enabled and wants back goes back; false when none does.
bool dispatch_back();
// A system back event: dispatched, or released to the system (logged at
// debug level); the backend then hears the handlers' state again.
void system_back();
// Tells the backend (nav_state_changed) when "some handler wants back"
// differs from what it heard last; inside a tree operation, once that ends.
// Without a tree nothing is sent and nothing stored.
void sync_system_back();
// What the backend heard last.
bool system_back_wanted();

}  // namespace orv_core::nav
