#include "orv/localization/state.hpp"

#include <algorithm>
#include <cstdlib>

#include "orv/base/panic.hpp"
#include "orv/base/utf8.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_localization {

namespace {

// Trivially destructible, so it can still be read while the thread's other
// values are being destroyed.
thread_local bool slot_destroyed = false;

struct OwnedSlot {
  LocalizationSlot slot;
  ~OwnedSlot() { slot_destroyed = true; }
};

}  // namespace

LocalizationSlot& localization_slot() {
  // A destructor of another per-thread value (an effect's clean-up, say)
  // may look a text up while the thread ends; the slot is gone by then.
  if (slot_destroyed) orv::panic("cannot access a Thread Local Storage value during or after destruction");
  thread_local OwnedSlot owned;
  return owned.slot;
}

std::optional<std::string> forced_locale() {
  const char* value = std::getenv("ORV_LOCALE");
  if (!value || !orv::utf8::is_valid(value)) return std::nullopt;
  return std::string(value);
}

void init_localization_state() {
  LocalizationSlot& slot = localization_slot();
  if (slot.state.borrow()->has_value()) return;
  std::string initial = "en";
  if (auto forced = forced_locale()) {
    initial = std::move(*forced);
    std::replace(initial.begin(), initial.end(), '_', '-');
  }
  LocalizationState state;
  state.core_bundles = build_bundles(core_catalogs());
  state.locale = orv_reactive::with_scope(orv_reactive::Scope::root(), [&] {
    return orv_reactive::Signal<std::string>::create(std::move(initial));
  });
  *slot.state.borrow_mut() = std::move(state);
}

void install_app_catalogs(std::string_view default_locale, std::span<const Catalog> catalogs) {
  init_localization_state();
  choose_locale(catalogs, default_locale);
}

void add_preferred_locales(std::span<const std::string> locales) {
  auto list = localization_slot().preferred_locales.borrow_mut();
  for (const std::string& locale : locales)
    if (std::find(list->begin(), list->end(), locale) == list->end()) list->push_back(locale);
}

}  // namespace orv_localization
