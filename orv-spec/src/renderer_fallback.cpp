/*
 * Holds the state behind renderer fallbacks: kinds found without a renderer, probes that report
 * whether hosts are idle, and observers of released views. Kinds and probes are shared by all
 * threads, each under its own mutex, whereas observers are kept per thread, so a release reaches
 * only those registered on the notifying thread.
 */
#include "orv/spec/renderer_fallback.hpp"

#include <mutex>
#include <set>

#include "orv/base/log.hpp"

namespace orv_spec {
namespace {

struct MissingKinds {
  std::mutex lock;
  std::set<std::string, std::less<>> kinds;  // std::less orders bytes ascending
};
MissingKinds& missing_kinds() {
  static MissingKinds missing;
  return missing;
}

struct HostIdleProbes {
  std::mutex lock;
  std::vector<std::function<bool()>> probes;
};
HostIdleProbes& host_idle_probes() {
  static HostIdleProbes probes;
  return probes;
}

std::vector<ViewReleasedObserver>& view_released_observers() {
  thread_local std::vector<ViewReleasedObserver> observers;
  return observers;
}

}  // namespace

void note_missing_renderer(std::string_view kind, std::string_view backend) {
  MissingKinds& missing = missing_kinds();
  std::lock_guard guard(missing.lock);
  // One warning per kind: a second backend lacking the same kind logs nothing.
  if (missing.kinds.contains(kind)) return;
  missing.kinds.emplace(kind);
  ORV_LOG(orv::log::warn, "orv_spec::placeholder",
          "no renderer for piece kind \"{}\" on {} — is the piece's {} feature enabled? (rendering a placeholder)",
          kind, backend, backend);
}

std::vector<std::string> missing_renderer_kinds() {
  MissingKinds& missing = missing_kinds();
  std::lock_guard guard(missing.lock);
  // Copied while the lock is held, in the set's ascending order.
  return {missing.kinds.begin(), missing.kinds.end()};
}

std::string placeholder_label(std::string_view kind) {
  return "\u27E8" + std::string(kind) + "\u27E9";
}

void add_host_idle_probe(std::function<bool()> probe) {
  HostIdleProbes& probes = host_idle_probes();
  std::lock_guard guard(probes.lock);
  probes.probes.push_back(std::move(probe));
}

bool all_hosts_idle() {
  // The probes run on a copy after the lock is released; a probe that registers another would
  // otherwise block on the mutex its own thread holds.
  std::vector<std::function<bool()>> snapshot;
  {
    HostIdleProbes& probes = host_idle_probes();
    std::lock_guard guard(probes.lock);
    snapshot = probes.probes;
  }
  // Stops at the first busy host, and with no probes registered the answer is true.
  for (const auto& probe : snapshot)
    if (!probe()) return false;
  return true;
}

void observe_view_released(ViewReleasedObserver observer) {
  view_released_observers().push_back(std::move(observer));
}

void notify_view_released(std::uint64_t node) {
  // A snapshot, so observers may register others (or drop state) while called.
  const std::vector<ViewReleasedObserver> snapshot = view_released_observers();
  for (const auto& observer : snapshot) (*observer)(node);
}

}  // namespace orv_spec
