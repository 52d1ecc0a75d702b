#include "orv/core/nav/default_nav_store.hpp"

#include <memory>

#include <fmt/format.h>

#include "orv/core/nav/nav_store.hpp"
#include "orv/preferences/store.hpp"

namespace orv_core::nav {
namespace {

class PreferencesNavStore final : public NavStateStore {
 public:
  std::optional<std::string> load(std::string_view name) override {
    return orv_part_preferences::prefs_get(nav_state_key(name));
  }
  // A state that cannot be written is not worth stopping the application
  // for: the router starts from its initial screen next time.
  void save(std::string_view name, std::string_view state) override {
    orv_part_preferences::prefs_set(nav_state_key(name), state);
  }
};

}  // namespace

std::string nav_state_key(std::string_view name) { return fmt::format("orv.nav.{}", name); }

void install_default_nav_store() { set_nav_store(std::make_shared<PreferencesNavStore>()); }

}  // namespace orv_core::nav
