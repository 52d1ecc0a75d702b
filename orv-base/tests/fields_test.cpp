/*
 * Checks that leading_fields returns exactly the number of fields asked for, or nothing when the
 * record has fewer.
 */
#include "orv/base/fields.hpp"

#include <gtest/gtest.h>

namespace {

using Three = std::optional<std::array<std::string_view, 3>>;

TEST(LeadingFields, TakeTheFirstFieldsAndNeedAllOfThem) {
  struct Case {
    std::string_view record;
    Three expected;
  };
  const Case cases[] = {
      {"a,b,c", std::array<std::string_view, 3>{"a", "b", "c"}},
      {"a,,", std::array<std::string_view, 3>{"a", "", ""}},  // the last may be empty
      {"a,b,c,d,e", std::array<std::string_view, 3>{"a", "b", "c"}},  // the rest is ignored
      {"a,b", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(orv::leading_fields<3>(c.record, ','), c.expected) << c.record;
  // An empty record still holds one empty field, so asking for one succeeds where asking for three
  // fails.
  EXPECT_EQ(orv::leading_fields<1>("", '\t'), (std::array<std::string_view, 1>{""}));
}

}  // namespace
