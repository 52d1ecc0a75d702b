#pragma once
// Message lookup: a key, a locale and arguments in, one string out, never an
// error. The chain is the application's bundles (for the locale, then for
// its default locale), then the framework's (for the locale, then English);
// a message found nowhere shows as "⟨key⟩".

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "orv/fluent/value.hpp"
#include "orv/localization/catalog.hpp"
#include "orv/localization/state.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_localization {

// A named argument: text, a number, or a signal read (tracked) at lookup.
using ArgValue = std::variant<std::string, double, orv_reactive::Signal<std::string>,
                              orv_reactive::Signal<std::int64_t>, orv_reactive::Signal<double>>;
using Arguments = std::vector<std::pair<std::string, ArgValue>>;

// The current locale (read with tracking), no arguments.
std::string translate(std::string_view key);
// The caller passes (and, if it wants, tracks) the locale.
std::string translate_with_args(std::string_view locale, std::string_view key, const Arguments& args);
// A message of a component's own catalogue set, registered on first use.
std::string translate_in_set(const CatalogSet& set, std::string_view locale, std::string_view id,
                             const Arguments& args);

// `key` is "id", "id.attribute" or "set name::id".
std::string lookup_message(std::string_view key, std::string_view locale, const Arguments& args);
void register_catalog_set(const CatalogSet& set);
std::string format_in_set(const RegisteredSet& entry, std::string_view locale, std::string_view id,
                          const Arguments& args);

orv::fluent::FluentValue to_fluent_value(const ArgValue& value);

// A, E, I, O, U, Y in either case get an acute accent; nothing else changes.
std::string pseudo_accent(std::string_view text);
// Drops U+2068 and U+2069, so displayed text compares with plain text.
std::string strip_bidi_isolates(std::string_view text);

// Appended to every pseudo-localised text: shows where text is cut off.
inline constexpr std::string_view kPseudoSuffix = " \u30FB\u30ED\u30F3\u30B0";

}  // namespace orv_localization
