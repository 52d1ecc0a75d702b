#pragma once
// Which locale the interface speaks, and which bundle answers for a locale.
// Locales are plain tags compared byte for byte (case-sensitive).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/fluent/value.hpp"
#include "orv/localization/catalog.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_localization {

// Runs once per install: builds the application bundles, stores the
// default locale and writes the negotiated locale into the locale signal.
void choose_locale(std::span<const Catalog> catalogs, std::string_view default_locale);

// The first candidate (with "_" read as "-") that the application's bundles
// (or, when it has none, the core bundles) cover by the whole tag, its base
// or its language; or any candidate ending in "-XA" (the pseudo-locale).
std::optional<std::string> negotiate_locale(std::span<const std::string> candidates, const BundleMap& app,
                                            const BundleMap& core);

// Whether `tag` names the pseudo-locale ("en-XA"): any tag ending in "-XA",
// whose lookups mark the texts of the tag before it.
bool is_pseudo_locale(std::string_view tag);

// The locale of the application's bundle that covers `tag` as negotiation
// matches it (the whole tag, its base or its language); none when none does.
std::optional<std::string> covering_app_locale(std::string_view tag);

// The tag without its Unicode extension: "en-US-u-ca-buddhist" → "en-US".
std::string_view strip_unicode_extension(std::string_view tag);

// Formats `key` ("id" or "id.attr") in the first bundle of `bundles` found
// for `locale`: the tag, its base, its language, then the Chinese script or
// region alias. None when no such bundle exists or it lacks the message.
std::optional<std::string> format_from_bundles(const BundleMap& bundles, std::string_view locale,
                                               std::string_view key, const orv::fluent::FluentArgs& args);

// The locale signal (made with the state on first use).
orv_reactive::Signal<std::string> current_locale_signal();

}  // namespace orv_localization
