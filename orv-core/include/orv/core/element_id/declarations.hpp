#pragma once
// Element-identifier declarations. The identifiers the application and the
// pieces give to nodes are grouped in declared families, collected at link
// time into DECLARATIONS (one entry per declaration site) and merged once per
// process into the catalogue that automation reports. An identifier is a
// family, or a family, ":" and a key; a family may itself contain "::".

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/base/registry.hpp"

namespace orv_core::element_id {

struct DeclarationEntry {
  std::string_view family;
  std::string_view package;
  std::string_view version;
  std::string_view file;  // may be empty: no location recorded
  std::uint32_t line = 0;
  bool keyed = false;  // identifiers carry a key ("keyed"), else one static element
};

struct DECLARATIONS {
  using Entry = DeclarationEntry;
};

struct IdDeclaration {
  std::string family;
  std::string package;
  std::string version;
  std::vector<std::string> locations;  // "file:line", sorted by bytes, no repeats
  bool keyed = false;
  bool operator==(const IdDeclaration&) const = default;
};

// The catalogue sorted by family, or the text of the first conflict.
using DeclarationCatalog = std::expected<std::vector<IdDeclaration>, std::string>;

// The owned record of one entry: its location is "file:line" when it names a file.
IdDeclaration declaration_of(const DeclarationEntry& entry);
// Merges equal declarations of one family; a family declared with another
// kind, package or version is a conflict.
DeclarationCatalog merge_declarations(std::vector<IdDeclaration> declarations);
// Built from DECLARATIONS on the first call in the process (at most once,
// whatever the threads); later calls return the same result.
const DeclarationCatalog& element_id_declarations();

// A package keeps its declarations in one table with static storage: it
// registers every entry from a namespace-scope initialiser
// (`add_declarations`) and finds a family's entry there for the identifiers
// it gives (`declaration_in`, which faults for a family the table lacks: a
// slip in the package's own code).
void add_declarations(std::span<const DeclarationEntry> table);
const DeclarationEntry& declaration_in(std::span<const DeclarationEntry> table, std::string_view family);

// The family part of an identifier: up to the first ":" that is not part of
// a "::" pair, else the whole identifier.
std::string_view element_id_scope(std::string_view identifier);

}  // namespace orv_core::element_id
