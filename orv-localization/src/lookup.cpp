/*
 * Resolves a message key to display text through a chain of bundles, ending in the bracketed key
 * when no bundle has it. A key with "::" is looked up in one registered catalogue set; any other
 * key goes through the application's bundles and then the core ones. Both paths convert the
 * arguments, strip the pseudo-locale suffix before searching and accent the result afterwards.
 * They read the thread's localisation state under a shared borrow, so registering a set, which
 * borrows it mutably, has to finish first.
 */
#include "orv/localization/lookup.hpp"

#include "orv/base/utf8.hpp"
#include "orv/localization/negotiation.hpp"

namespace orv_localization {
namespace {

using orv::fluent::FluentArgs;
using orv::fluent::FluentValue;

std::string missing(std::string_view key) { return "\u27E8" + std::string(key) + "\u27E9"; }

FluentArgs to_fluent_args(const Arguments& args) {
  FluentArgs out;
  for (const auto& [name, value] : args) out.set(name, to_fluent_value(value));
  return out;
}

// en-XA looks up en and marks the result as pseudo-localised.
bool take_pseudo_marker(std::string_view& locale) {
  if (!is_pseudo_locale(locale)) return false;
  // Drops the "-XA" just matched, in the caller's own view, so the searches that follow see "en"
  // for "en-XA".
  locale.remove_suffix(3);
  return true;
}

// The suffix is appended after accenting, so its own letters are left alone.
std::string finish(std::string text, bool pseudo) {
  if (!pseudo) return text;
  std::string out = pseudo_accent(text);
  out += kPseudoSuffix;
  return out;
}

}  // namespace

// Signals are read here, at conversion, so the result holds the value of that moment.
FluentValue to_fluent_value(const ArgValue& value) {
  struct Convert {
    FluentValue operator()(const std::string& text) const { return text; }
    FluentValue operator()(double number) const { return number; }
    FluentValue operator()(const orv_reactive::Signal<std::string>& signal) const { return signal.get(); }
    FluentValue operator()(const orv_reactive::Signal<std::int64_t>& signal) const {
      // Integers beyond 2^53 in magnitude may be rounded, as a double cannot hold them all.
      return static_cast<double>(signal.get());
    }
    FluentValue operator()(const orv_reactive::Signal<double>& signal) const { return signal.get(); }
  };
  return std::visit(Convert{}, value);
}

std::string pseudo_accent(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) {
    // Only ASCII letters change, so bytes of multi-byte characters pass through.
    switch (c) {
      case 'A': out += "\u00C1"; break;
      case 'E': out += "\u00C9"; break;
      case 'I': out += "\u00CD"; break;
      case 'O': out += "\u00D3"; break;
      case 'U': out += "\u00DA"; break;
      case 'Y': out += "\u00DD"; break;
      case 'a': out += "\u00E1"; break;
      case 'e': out += "\u00E9"; break;
      case 'i': out += "\u00ED"; break;
      case 'o': out += "\u00F3"; break;
      case 'u': out += "\u00FA"; break;
      case 'y': out += "\u00FD"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Removes only U+2068 and U+2069, copying the source bytes of every other character; other
// direction marks stay.
std::string strip_bidi_isolates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t next = i;
    char32_t cp = orv::utf8::decode(text, next);
    if (cp != U'\u2068' && cp != U'\u2069') out.append(text.substr(i, next - i));
    i = next;
  }
  return out;
}

std::string translate(std::string_view key) {
  std::string locale = current_locale_signal().get();
  return lookup_message(key, locale, {});
}

std::string translate_with_args(std::string_view locale, std::string_view key, const Arguments& args) {
  return lookup_message(key, locale, args);
}

std::string lookup_message(std::string_view key, std::string_view locale, const Arguments& args) {
  init_localization_state();
  auto borrowed = localization_slot().state.borrow();
  const LocalizationState& state = **borrowed;
  // Splitting at the last "::" lets a set's name contain the separator: "a::b::c" is id "c" in set
  // "a::b". An unknown set gives the missing form at once, without trying the application's
  // bundles.
  if (auto split = key.rfind("::"); split != std::string_view::npos) {
    std::string_view name = key.substr(0, split);
    const RegisteredSet* match = nullptr;
    int matches = 0;
    for (const auto& [record, entry] : state.registered_sets) {
      if (record->name == name) {
        match = &entry;
        ++matches;
      }
    }
    // Two sets of one name make the key ambiguous: show it as missing.
    if (matches != 1) return missing(key);
    return format_in_set(*match, locale, key.substr(split + 2), args);
  }
  FluentArgs fluent_args = to_fluent_args(args);
  bool pseudo = take_pseudo_marker(locale);
  auto text = format_from_bundles(state.app_bundles, locale, key, fluent_args);
  // The application's default locale comes before the core bundles, so an application's message
  // wins over a core one even when only the core has it in the requested language.
  if (!text) text = format_from_bundles(state.app_bundles, state.default_locale, key, fluent_args);
  if (!text) text = format_from_bundles(state.core_bundles, locale, key, fluent_args);
  if (!text) text = format_from_bundles(state.core_bundles, "en", key, fluent_args);
  if (!text) return missing(key);
  return finish(std::move(*text), pseudo);
}

std::string format_in_set(const RegisteredSet& entry, std::string_view locale, std::string_view id,
                          const Arguments& args) {
  FluentArgs fluent_args = to_fluent_args(args);
  bool pseudo = take_pseudo_marker(locale);
  auto text = format_from_bundles(entry.bundles, locale, id, fluent_args);
  if (!text) text = format_from_bundles(entry.bundles, entry.set->default_locale, id, fluent_args);
  if (!text) return missing(std::string(entry.set->name) + "::" + std::string(id));
  return finish(std::move(*text), pseudo);
}

void register_catalog_set(const CatalogSet& set) {
  init_localization_state();
  auto state = localization_slot().state.borrow_mut();
  // Sets are told apart by address, so repeating a registration changes nothing. The address is
  // also kept and read by later lookups, so the set must outlive the state.
  if ((*state)->registered_sets.contains(&set)) return;
  (*state)->registered_sets.emplace(&set, RegisteredSet{&set, build_bundles(set.catalogs)});
}

std::string translate_in_set(const CatalogSet& set, std::string_view locale, std::string_view id,
                             const Arguments& args) {
  init_localization_state();
  // The mutable borrow ends when this returns, before the shared one below begins; the entry is
  // then certain to exist for at().
  register_catalog_set(set);
  auto state = localization_slot().state.borrow();
  return format_in_set((*state)->registered_sets.at(&set), locale, id, args);
}

}  // namespace orv_localization
