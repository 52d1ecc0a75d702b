#pragma once
// Test support: localisation and the reactive runtime are per thread, so
// each case runs on a thread of its own with the application's catalogues.

#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "orv/localization/negotiation.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/localization_ui/app_locale.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/travel/app.hpp"

namespace orv_travel {

// Routes in failure messages: their path texts.
inline void PrintTo(const AppRoute& route, std::ostream* out) { *out << app_route_path(route); }

}  // namespace orv_travel

namespace orv_travel::testing {

template <class F>
void on_fresh_thread(F body) {
  std::thread(std::move(body)).join();
}

// Installs the application's catalogues and makes `locale` current.
inline void use_app_locale(std::string_view locale) {
  orv_localization_ui::bind_app_locale("en", app_catalogs());
  orv_reactive::batch([&] { orv_localization::current_locale_signal().set(std::string(locale)); });
}

// A resolved text without the isolation marks placeables carry.
inline std::string plain(const std::string& text) { return orv_localization::strip_bidi_isolates(text); }

}  // namespace orv_travel::testing
