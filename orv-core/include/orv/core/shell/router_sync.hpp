#pragma once
// The shell's side of the routers: system back goes to the router that
// should take it, and the backend's system-back state is kept in step with
// the routers (after each pump pass and after navigation operations it hears
// whether some router would take a system back now, only when that changed).

namespace orv_core::shell {

// Tells the tree (`nav_state_changed`) when "some registered router has both
// enabled checks true" differs from what it was told last. While the tree is
// in use the check runs again once it is free; without a tree nothing is
// sent and nothing stored, so the first installed tree hears the answer.
void sync_routers();

// A system back (native event 33 without a target): the router chosen by
// priority, then depth, runs its back action; when none is enabled the back
// is released to the system (logged at debug level). Then sync_routers.
void system_back();

}  // namespace orv_core::shell
