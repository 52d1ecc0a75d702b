#pragma once
// Keeps the backend's system-back state in step with the routers: after each
// pump pass (and after navigation operations) the backend hears whether some
// router would take a system back now, and only when that answer changed.

namespace orv_core::shell {

// Tells the tree (`nav_state_changed`) when "some registered router has both
// enabled checks true" differs from what it was told last. While the tree is
// in use the check runs again once it is free; without a tree nothing is
// sent and nothing stored, so the first installed tree hears the answer.
void sync_routers();

}  // namespace orv_core::shell
