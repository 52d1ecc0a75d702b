#pragma once
// What happens around rendering when a backend has no renderer for a kind,
// and the two small lists tools and backends consult: host idle probes and
// per-thread view-release observers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv_spec {

// Records a kind that fell back to a placeholder; warns once per kind and
// process. Safe from any thread.
void note_missing_renderer(std::string_view kind, std::string_view backend);
// Every kind recorded so far, in ascending byte order.
std::vector<std::string> missing_renderer_kinds();

// The text of the label a placeholder view shows: the kind between U+27E8
// and U+27E9.
std::string placeholder_label(std::string_view kind);

// Probes answer true when their host has no frame pending. Probes are called
// without the list's lock held, so a probe may take locks of its own.
void add_host_idle_probe(std::function<bool()> probe);
bool all_hosts_idle();

using ViewReleasedObserver = std::shared_ptr<const std::function<void(std::uint64_t node)>>;
// Registers for the life of the calling (UI) thread.
void observe_view_released(ViewReleasedObserver observer);
// Tells this thread's observers, in registration order, that the node's
// native view was released. Observers added meanwhile wait for the next call.
void notify_view_released(std::uint64_t node);

}  // namespace orv_spec
