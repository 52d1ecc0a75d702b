#pragma once
// The thread's localisation state: the catalogues' bundles and the current
// locale as a signal, so whatever shows text re-runs when it changes.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/localization/catalog.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_localization {

struct RegisteredSet {
  const CatalogSet* set;
  BundleMap bundles;
};

struct LocalizationState {
  // "en" until an application installs its catalogues.
  std::string default_locale = "en";
  std::unordered_map<const CatalogSet*, RegisteredSet> registered_sets;
  BundleMap app_bundles;
  BundleMap core_bundles;
  // Lives in the reactive runtime's root scope, as long as the thread's runtime.
  orv_reactive::Signal<std::string> locale;
};

// Per thread; each part has its own borrow flag, so re-entrant misuse (such
// as installing catalogues from inside a formatting callback) faults.
struct LocalizationSlot {
  orv::BorrowCell<std::optional<LocalizationState>> state;
  orv::BorrowCell<std::vector<std::string>> preferred_locales;
};

LocalizationSlot& localization_slot();

// Makes the state on first use: the core bundles and the locale signal,
// which starts as ORV_LOCALE with "_" read as "-" (unnegotiated), else "en".
void init_localization_state();

// Builds the application's bundles, takes its default locale and chooses the
// locale (ORV_LOCALE, else the preferred locales, negotiated).
void install_app_catalogs(std::string_view default_locale, std::span<const Catalog> catalogs);

// Appends each locale not yet listed (byte-for-byte comparison).
void add_preferred_locales(std::span<const std::string> locales);

// ORV_LOCALE when it is set and valid UTF-8.
std::optional<std::string> forced_locale();

}  // namespace orv_localization
