// The application links the pieces, so its element-ID catalogue holds both
// packages' declarations.

#include "orv/travel/element_ids.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "orv/base/registry.hpp"
#include "orv/pieces/element_ids.hpp"

namespace {

using orv_core::element_id::DECLARATIONS;
using orv_core::element_id::DeclarationEntry;
using orv_core::element_id::IdDeclaration;

// Returns a pointer to the catalogue's own element, or nullptr when no declaration has that
// family, which lets a caller assert on the pointer before reading it. The catalogue is
// dereferenced without a check, so it must have been built without an error.
const IdDeclaration* catalogued(std::string_view family) {
  const auto& catalog = orv_core::element_id::element_id_declarations();
  const auto found = std::ranges::find(*catalog, family, &IdDeclaration::family);
  return found == catalog->end() ? nullptr : &*found;
}

TEST(ElementIds, EachPackageDeclaresItsFamiliesWithoutLocations) {
  const auto entries = orv::Registry<DECLARATIONS>::entries();
  // The registry holds the raw entries, with repeats: 44 from orv-travel plus 30 from orv-pieces
  // make 74. The catalogue below has 70 because four families are declared twice and merged.
  EXPECT_EQ(entries.size(), 74u);
  std::map<std::string, std::vector<std::string_view>> versions_by_package;
  for (const DeclarationEntry& entry : entries) {
    versions_by_package[std::string(entry.package)].push_back(entry.version);
    EXPECT_TRUE(entry.file.empty()) << entry.family;
  }
  // This has to come before the lookups with operator[], which would insert an empty list for a
  // package that had registered nothing.
  ASSERT_EQ(versions_by_package.size(), 2u);
  EXPECT_EQ(versions_by_package["orv-travel"], std::vector<std::string_view>(44, "0.2.0"));
  EXPECT_EQ(versions_by_package["orv-pieces"], std::vector<std::string_view>(30, "0.8.4"));
  EXPECT_EQ(std::ranges::count(entries, true, &DeclarationEntry::keyed), 10);

  const auto& catalog = orv_core::element_id::element_id_declarations();
  // An assertion, since the lines below dereference the catalogue; on failure the message carries
  // its error.
  ASSERT_TRUE(catalog.has_value()) << catalog.error();
  EXPECT_EQ(catalog->size(), 70u);
  for (const IdDeclaration& declaration : *catalog) EXPECT_TRUE(declaration.locations.empty()) << declaration.family;
}

TEST(ElementIds, TheFourRepeatedFamiliesMergeIntoOneEach) {
  const auto entries = orv::Registry<DECLARATIONS>::entries();
  const std::vector<std::string> repeated =
      orv::duplicate_names(entries, [](const DeclarationEntry& entry) { return entry.family; });
  // The comparison is on order as well as content, and the names are expected sorted.
  EXPECT_EQ(repeated, (std::vector<std::string>{"nav_menu", "nav_reorder_list", "orv::search", "sidebar"}));
  for (const std::string& family : repeated) {
    const IdDeclaration* declaration = catalogued(family);
    ASSERT_NE(declaration, nullptr) << family;
    // The merged declaration carries the package and version of orv-pieces, and of these four
    // families only sidebar is keyed.
    EXPECT_EQ(declaration->package, "orv-pieces");
    EXPECT_EQ(declaration->version, "0.8.4");
    EXPECT_EQ(declaration->keyed, family == "sidebar") << family;
  }
}

TEST(ElementIds, FamiliesKeepTheirPackageAndKind) {
  const struct {
    std::string_view family;
    std::string_view package;
    bool keyed;
  } cases[] = {
      {"city_row", "orv-travel", true},          {"travel_stack", "orv-travel", false},
      {"city_search", "orv-travel", false},      {"city_list", "orv-travel", false},
      {"stepper_decrement", "orv-pieces", true}, {"orv_menu_item", "orv-pieces", true},
      {"document_strip", "orv-pieces", true},    {"orv::sidebar_toggle", "orv-pieces", false},
  };
  for (const auto& c : cases) {
    const IdDeclaration* declaration = catalogued(c.family);
    // Stops at the first family that is missing, as the next lines read through the pointer.
    ASSERT_NE(declaration, nullptr) << c.family;
    EXPECT_EQ(declaration->package, c.package) << c.family;
    EXPECT_EQ(declaration->keyed, c.keyed) << c.family;
  }
  // The last two checks go through each package's own lookup function instead of the merged
  // catalogue.
  EXPECT_TRUE(orv_travel::declared_id("city_row").keyed);
  EXPECT_EQ(orv_pieces::piece_declaration("stepper_increment").version, orv_pieces::kPiecesVersion);
}

}  // namespace
