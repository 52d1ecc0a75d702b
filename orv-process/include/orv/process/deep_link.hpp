#pragma once
// The one process-wide place where a deep link waits until the UI thread
// routes it. Any thread may store a link; storing calls the installed hook
// (outside the slot's lock), which is expected to hand the routing to the UI
// thread; the UI thread takes the link; the launch sequence may peek.

#include <optional>
#include <string>
#include <string_view>

namespace orv_process {

using DeepLinkHook = void (*)();

// Stores a copy of `link`, replacing a pending one, then calls the hook on
// this thread. An empty link is ignored: nothing changes, no hook call.
void pending_deep_link_set(std::string_view link);
// The pending link, leaving the slot empty.
std::optional<std::string> pending_deep_link_take();
// A copy of the pending link, leaving it in place.
std::optional<std::string> pending_deep_link_peek();
// The first installation wins; the hook is never cleared. Installing does
// not call the hook for a link that is already pending.
void pending_deep_link_install_hook(DeepLinkHook hook);

}  // namespace orv_process
