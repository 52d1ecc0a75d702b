/*
 * Gives access to the thread's navigation store, which may be absent: loading then yields nothing
 * and saving does nothing.
 */
#include "orv/core/nav/nav_store.hpp"

#include <utility>

#include "nav/nav_state.hpp"

namespace orv_core::nav {

bool has_nav_store() { return nav_store() != nullptr; }

void set_nav_store(std::shared_ptr<NavStateStore> store) {
  // The store it replaces is dropped after the borrow ends.
  std::shared_ptr<NavStateStore> replaced =
      std::exchange(*nav_state().nav_store.borrow_mut(kNavStateInUse), std::move(store));
}

std::shared_ptr<NavStateStore> nav_store() { return *nav_state().nav_store.borrow(kNavStateInUse); }

// The local pointer keeps the store alive and leaves its cell free during the call, so the store
// may even be replaced while it loads.
std::optional<std::string> nav_store_load(std::string_view key) {
  const std::shared_ptr<NavStateStore> store = nav_store();
  return store ? store->load(key) : std::nullopt;
}

void nav_store_save(std::string_view key, std::string_view value) {
  if (const std::shared_ptr<NavStateStore> store = nav_store()) store->save(key, value);
}

}  // namespace orv_core::nav
