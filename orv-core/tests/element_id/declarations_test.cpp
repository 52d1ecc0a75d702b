/*
 * Checks how element ID declarations are collected into a catalogue. Single entries are turned
 * into declarations, equal declarations are merged into one with joined locations, and
 * declarations that disagree give an error text instead of a catalogue. The scope test covers how
 * an identifier is cut down to the family that a declaration names.
 */
#include "orv/core/element_id/declarations.hpp"

#include <gtest/gtest.h>

namespace orv_core::element_id {
namespace {

IdDeclaration declared(std::string family, bool keyed, std::string package = "orv-travel",
                       std::vector<std::string> locations = {}) {
  // The version is fixed, so two results for the same family can differ in kind, package and
  // locations.
  return {std::move(family), std::move(package), "0.2.0", std::move(locations), keyed};
}

TEST(Declarations, EqualDeclarationsMergeTheirLocations) {
  const auto catalog = merge_declarations({declared("row", true, "orv-travel", {"b.rs:2"}),
                                           declared("a", false),
                                           declared("row", true, "orv-travel", {"a.rs:9", "b.rs:2"})});
  ASSERT_TRUE(catalog.has_value());
  ASSERT_EQ(catalog->size(), 2u);
  EXPECT_EQ((*catalog)[0].family, "a");
  // The locations {b.rs:2} and {a.rs:9, b.rs:2} are joined, sorted and freed of the repeated
  // b.rs:2.
  EXPECT_EQ((*catalog)[1].locations, (std::vector<std::string>{"a.rs:9", "b.rs:2"}));
  EXPECT_TRUE(merge_declarations({})->empty());
}

TEST(Declarations, ConflictsNameBothDeclarations) {
  // A different package is a conflict even when both sides are keyed, as the second row shows. The
  // "at" part appears for the side that has a location.
  const std::pair<std::vector<IdDeclaration>, std::string> cases[] = {
      {{declared("row", false), declared("row", true)},
       "conflicting element ID declaration: row (static in orv-travel 0.2.0; keyed in orv-travel "
       "0.2.0)"},
      {{declared("row", true, "orv-travel", {"app.rs:12"}), declared("row", true, "orv-pieces")},
       "conflicting element ID declaration: row (keyed in orv-travel 0.2.0 at app.rs:12; keyed in "
       "orv-pieces 0.2.0)"},
  };
  for (const auto& [declarations, text] : cases)
    EXPECT_EQ(merge_declarations(declarations).error(), text);
}

TEST(Declarations, LocationIsFileColonLineOnlyWithAFile) {
  EXPECT_EQ(declaration_of({"a", "p", "1", "f", 12, false}).locations,
            std::vector<std::string>{"f:12"});
  // Without a file the line number 12 is dropped too, so no ":12" is left behind.
  EXPECT_TRUE(declaration_of({"a", "p", "1", "", 12, false}).locations.empty());
}

TEST(Declarations, ScopeIsTheFamilyPart) {
  // A double colon belongs to the family and the first single colon ends it, so "a::b::c:d" is cut
  // before ":d".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a::b::c:d", "a::b::c"}, {"a", "a"}, {"a:", "a"}, {":x", ""},
      {"city_row:paris", "city_row"}, {"orv::search", "orv::search"}, {"orv::search:q", "orv::search"},
  };
  for (auto [identifier, family] : cases) EXPECT_EQ(element_id_scope(identifier), family) << identifier;
}

TEST(Declarations, CatalogueOfThisSuiteIsEmptyAndStable) {
  const DeclarationCatalog& first = element_id_declarations();
  // Equal addresses show that repeated calls return the same catalogue object, so a reference to
  // it can be kept.
  EXPECT_EQ(&first, &element_id_declarations());
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->empty());
}

}  // namespace
}  // namespace orv_core::element_id
