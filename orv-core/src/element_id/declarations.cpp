/*
 * Builds the catalog of element ID families from the declarations in the registry and finds the
 * family part of an identifier. add_declarations fills the registry, and the first call of
 * element_id_declarations merges it into a list sorted by family, or into an error, and keeps that
 * result. Tables must therefore be added before that call, or the catalog will lack them.
 */
#include "orv/core/element_id/declarations.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace orv_core::element_id {
namespace {

// Names only the first location, as in "keyed in forms 1.2 at a.cpp:12".
std::string describe(const IdDeclaration& declaration) {
  std::string text = declaration.keyed ? "keyed" : "static";
  text += " in " + declaration.package + " " + declaration.version;
  if (!declaration.locations.empty()) text += " at " + declaration.locations.front();
  return text;
}

}  // namespace

IdDeclaration declaration_of(const DeclarationEntry& entry) {
  IdDeclaration declaration{std::string(entry.family), std::string(entry.package),
                            std::string(entry.version), {}, entry.keyed};
  if (!entry.file.empty())
    declaration.locations.push_back(std::string(entry.file) + ":" + std::to_string(entry.line));
  return declaration;
}

// Repeated declarations of a family are merged when keyed, package and version all agree, and
// their locations are pooled. One mismatch fails the whole merge, so no partial catalog is
// returned.
DeclarationCatalog merge_declarations(std::vector<IdDeclaration> declarations) {
  std::map<std::string, IdDeclaration> families;
  for (IdDeclaration& declaration : declarations) {
    auto [present, fresh] = families.try_emplace(declaration.family, declaration);
    if (fresh) continue;
    IdDeclaration& merged = present->second;
    if (merged.keyed != declaration.keyed || merged.package != declaration.package ||
        merged.version != declaration.version)
      return std::unexpected("conflicting element ID declaration: " + declaration.family + " (" +
                             describe(merged) + "; " + describe(declaration) + ")");
    auto& locations = merged.locations;
    locations.insert(locations.end(), declaration.locations.begin(), declaration.locations.end());
    // unique removes only neighbouring repeats, so the sort has to come first. Locations compare
    // as text, which puts "a.cpp:10" before "a.cpp:9".
    std::ranges::stable_sort(locations);
    auto repeated = std::ranges::unique(locations);
    locations.erase(repeated.begin(), repeated.end());
  }
  std::vector<IdDeclaration> catalog;
  catalog.reserve(families.size());
  for (auto& [family, declaration] : families) catalog.push_back(std::move(declaration));
  return catalog;
}

const DeclarationCatalog& element_id_declarations() {
  // A function-local static: built once even when threads ask together.
  static const DeclarationCatalog catalog = [] {
    const auto entries = orv::Registry<DECLARATIONS>::entries();
    std::vector<IdDeclaration> declarations;
    declarations.reserve(entries.size());
    for (const DeclarationEntry& entry : entries) declarations.push_back(declaration_of(entry));
    return merge_declarations(std::move(declarations));
  }();
  return catalog;
}

void add_declarations(std::span<const DeclarationEntry> table) {
  for (const DeclarationEntry& declaration : table) orv::Registry<DECLARATIONS>::add(declaration);
}

// The family must be in the table, as a miss ends the program. The result refers into the table
// and lives no longer than it does.
const DeclarationEntry& declaration_in(std::span<const DeclarationEntry> table, std::string_view family) {
  for (const DeclarationEntry& declaration : table)
    if (declaration.family == family) return declaration;
  std::abort();
}

// The family ends at the first single colon: "forms::row:7" gives "forms::row". An identifier
// without one is returned whole. The result is a view into the argument.
std::string_view element_id_scope(std::string_view identifier) {
  for (std::size_t i = 0; i < identifier.size(); ++i) {
    if (identifier[i] != ':') continue;
    if (i + 1 < identifier.size() && identifier[i + 1] == ':') {
      ++i;  // a "::" pair belongs to the family
      continue;
    }
    return identifier.substr(0, i);
  }
  return identifier;
}

}  // namespace orv_core::element_id
