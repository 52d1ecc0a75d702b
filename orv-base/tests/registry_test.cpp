#include <gtest/gtest.h>

#include <algorithm>

#include "probe_registry.hpp"

namespace {

TEST(Registry, CollectsEntriesFromALibraryNothingReferences) {
  auto entries = orv::Registry<PROBE_ENTRIES>::entries();
  auto found = std::ranges::find(entries, std::string("unreferenced"), &PROBE_ENTRIES::Entry::name);
  ASSERT_NE(found, entries.end());
  EXPECT_EQ(found->value, 42);
}

TEST(Registry, ReportsEachDuplicateNameOnce) {
  auto duplicates = orv::duplicate_names(orv::Registry<PROBE_ENTRIES>::entries(),
                                         [](const PROBE_ENTRIES::Entry& e) { return e.name; });
  EXPECT_EQ(duplicates, std::vector<std::string>{"twice"});
}

}  // namespace
