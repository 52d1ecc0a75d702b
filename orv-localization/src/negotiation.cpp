#include "orv/localization/negotiation.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "orv/localization/state.hpp"

namespace orv_localization {
namespace {

std::string_view language_part(std::string_view tag) { return tag.substr(0, tag.find('-')); }

// Script and region forms of Chinese that the catalogues name by region.
std::optional<std::string_view> chinese_alias(std::string_view base) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kAliases = {{
      {"zh-SG", "zh-CN"},
      {"zh-Hans", "zh-CN"},
      {"zh-Hans-CN", "zh-CN"},
      {"zh-Hant", "zh-TW"},
      {"zh-Hant-TW", "zh-TW"},
  }};
  for (auto [from, to] : kAliases)
    if (base == from) return to;
  return std::nullopt;
}

const orv::fluent::Bundle* find_bundle(const BundleMap& bundles, std::string_view key) {
  auto it = bundles.find(key);
  return it == bundles.end() ? nullptr : &it->second;
}

// The key of the bundle covering `tag` by the whole tag, its base or its
// language.
std::optional<std::string> covering_key(const BundleMap& bundles, std::string_view tag) {
  for (const std::string_view form : {tag, strip_unicode_extension(tag), language_part(tag)})
    if (auto it = bundles.find(form); it != bundles.end()) return it->first;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> covering_app_locale(std::string_view tag) {
  init_localization_state();
  return covering_key((*localization_slot().state.borrow())->app_bundles, tag);
}

bool is_pseudo_locale(std::string_view tag) { return tag.ends_with("-XA"); }

std::string_view strip_unicode_extension(std::string_view tag) { return tag.substr(0, tag.find("-u-")); }

std::optional<std::string> negotiate_locale(std::span<const std::string> candidates, const BundleMap& app,
                                            const BundleMap& core) {
  // Once an application has catalogues, only its locales count.
  const BundleMap& bundles = app.empty() ? core : app;
  for (const std::string& candidate : candidates) {
    std::string tag = candidate;
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (covering_key(bundles, tag)) return tag;
    if (is_pseudo_locale(tag)) return tag;
  }
  return std::nullopt;
}

void choose_locale(std::span<const Catalog> catalogs, std::string_view default_locale) {
  // The state it writes into is made here when no lookup has made it yet.
  init_localization_state();
  LocalizationSlot& slot = localization_slot();
  auto state = slot.state.borrow_mut();
  (*state)->app_bundles = build_bundles(catalogs);
  (*state)->default_locale = std::string(default_locale);
  std::vector<std::string> candidates;
  // A forced locale is the only candidate, even when it matches nothing.
  if (auto forced = forced_locale()) candidates.push_back(std::move(*forced));
  else candidates = *slot.preferred_locales.borrow();
  auto chosen = negotiate_locale(candidates, (*state)->app_bundles, (*state)->core_bundles);
  (*state)->locale.set(chosen ? std::move(*chosen) : std::string(default_locale));
}

std::optional<std::string> format_from_bundles(const BundleMap& bundles, std::string_view locale,
                                               std::string_view key, const orv::fluent::FluentArgs& args) {
  if (bundles.empty()) return std::nullopt;
  std::string_view base = strip_unicode_extension(locale);
  const orv::fluent::Bundle* bundle = find_bundle(bundles, locale);
  if (!bundle) bundle = find_bundle(bundles, base);
  if (!bundle) bundle = find_bundle(bundles, language_part(locale));
  if (!bundle)
    if (auto alias = chinese_alias(base)) bundle = find_bundle(bundles, *alias);
  if (!bundle) return std::nullopt;
  const orv::fluent::Pattern* pattern = bundle->find_pattern(key);
  if (!pattern) return std::nullopt;
  // What cannot be resolved shows as the formatter's placeholder text.
  std::vector<orv::fluent::FluentError> errors;
  return bundle->format_pattern(*pattern, &args, errors);
}

orv_reactive::Signal<std::string> current_locale_signal() {
  init_localization_state();
  return (*localization_slot().state.borrow())->locale;
}

}  // namespace orv_localization
