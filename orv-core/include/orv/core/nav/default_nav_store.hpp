#pragma once
// The navigation-state store an application gets when it installs none of
// its own: each router's state is one entry of the preferences store, so it
// survives a restart next to the application's other settings.

#include <string>
#include <string_view>

namespace orv_core::nav {

// The preferences key of the state saved under `name`.
std::string nav_state_key(std::string_view name);

// Installs the preferences-backed store in this thread's navigation state,
// replacing whatever was there; callers that must keep an application's
// own store check has_nav_store() first.
void install_default_nav_store();

}  // namespace orv_core::nav
