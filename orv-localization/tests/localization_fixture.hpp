#pragma once
// Localisation state, like the reactive runtime, lives per thread. Each case
// runs on a thread of its own, with ORV_LOCALE as the case needs it, so no
// case sees another's state.

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "orv/fluent/bundle.hpp"
#include "orv/fluent/parser.hpp"
#include "orv/localization/fluent_functions.hpp"

namespace orv_localization::testing {

template <class F>
void on_fresh_thread(std::optional<std::string> orv_locale, F&& f) {
  const char* saved = std::getenv("ORV_LOCALE");
  std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  if (orv_locale) setenv("ORV_LOCALE", orv_locale->c_str(), 1);
  else unsetenv("ORV_LOCALE");
  std::thread thread(std::forward<F>(f));
  thread.join();
  if (previous) setenv("ORV_LOCALE", previous->c_str(), 1);
  else unsetenv("ORV_LOCALE");
}

// A bundle configured as the localisation's own are, over one message "m".
inline std::string format_one(std::string_view locale, std::string_view ftl, const orv::fluent::FluentArgs& args = {}) {
  orv::fluent::Bundle bundle(locale);
  configure_bundle(bundle);
  bundle.set_use_isolating(false);
  bundle.add_resource(std::make_shared<orv::fluent::Resource>(orv::fluent::parse_resource(ftl)));
  std::vector<orv::fluent::FluentError> errors;
  return bundle.format_pattern(*bundle.find_pattern("m"), &args, errors);
}

}  // namespace orv_localization::testing
