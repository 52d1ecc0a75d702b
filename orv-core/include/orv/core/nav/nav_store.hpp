#pragma once
// The navigation-state store: where navigation pieces save the route they
// show under a restore key and find it again at the next start.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orv_core::nav {

class NavStateStore {
 public:
  virtual ~NavStateStore() = default;
  virtual std::optional<std::string> load(std::string_view key) = 0;
  virtual void save(std::string_view key, std::string_view value) = 0;
};

bool has_nav_store();
// Replaces the thread's store; none removes it.
void set_nav_store(std::shared_ptr<NavStateStore> store);
std::shared_ptr<NavStateStore> nav_store();
// None when no store is installed.
std::optional<std::string> nav_store_load(std::string_view key);
// Does nothing when no store is installed.
void nav_store_save(std::string_view key, std::string_view value);

}  // namespace orv_core::nav
