#include "orv/process/deep_link.hpp"

#include <atomic>
#include <mutex>
#include <utility>

namespace orv_process {
namespace {

struct Slot {
  std::mutex mutex;
  std::optional<std::string> link;
};

Slot& slot() {
  static Slot* slot = new Slot();  // outlives every thread that may still post
  return *slot;
}

std::atomic<DeepLinkHook> installed_hook{nullptr};

}  // namespace

void pending_deep_link_set(std::string_view link) {
  if (link.empty()) return;
  std::string copy(link);
  std::optional<std::string> replaced;  // released after the lock
  {
    std::lock_guard lock(slot().mutex);
    replaced = std::exchange(slot().link, std::move(copy));
  }
  // Outside the lock, so the hook may take or peek at once.
  if (DeepLinkHook hook = installed_hook.load(std::memory_order_acquire)) hook();
}

std::optional<std::string> pending_deep_link_take() {
  std::lock_guard lock(slot().mutex);
  return std::exchange(slot().link, std::nullopt);
}

std::optional<std::string> pending_deep_link_peek() {
  std::lock_guard lock(slot().mutex);
  return slot().link;
}

void pending_deep_link_install_hook(DeepLinkHook hook) {
  DeepLinkHook empty = nullptr;
  installed_hook.compare_exchange_strong(empty, hook, std::memory_order_acq_rel);
}

}  // namespace orv_process
