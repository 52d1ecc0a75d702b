#pragma once
// Catalogues (FTL text per locale, embedded as static strings) and the
// bundles built from them.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "orv/fluent/bundle.hpp"

namespace orv_localization {

struct Catalog {
  std::string_view locale;  // "en", "zh-CN"
  std::string_view ftl;
};

// A component's own group of catalogues, addressed as "name::id". A set is
// identified by the address of its record: two records with equal contents
// are two sets.
struct CatalogSet {
  std::string_view name;
  std::string_view default_locale;
  std::span<const Catalog> catalogs;
};

struct LocaleKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};

// Keyed by the catalogue's locale code exactly as written (no case folding);
// looked up by string_view, so a lookup allocates nothing.
using BundleMap = std::unordered_map<std::string, orv::fluent::Bundle, LocaleKeyHash, std::equal_to<>>;

// One bundle per catalogue, each with NUMBER, DATETIME and the number
// formatter; a later catalogue with the same code replaces an earlier one.
// Syntax errors are logged; the entries that could be read are kept.
BundleMap build_bundles(std::span<const Catalog> catalogs);

// The framework's own words in seven languages: en, fr, es, de, ja, zh, ar.
std::span<const Catalog> core_catalogs();

}  // namespace orv_localization
