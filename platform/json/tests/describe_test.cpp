/*
 * Parses each text of a table and compares what describe says of the value with the expected
 * wording, then does the same for a value built in code.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "orv/json/describe.hpp"
#include "orv/json/parse.hpp"

namespace orv_json {
namespace {

TEST(Describe, NamesEachKindOfValueForMessages) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"5", "integer `5`"},
      {"-5", "integer `-5`"},
      {"2.0", "floating point `2.0`"},
      {"1.5e300", "floating point `1.5e+300`"},
      {R"("a\"b\\c\u0001")", R"(string "a\"b\\c\u0001")"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (auto [text, description] : cases) EXPECT_EQ(describe(*parse(text)), description) << text;
  // JSON has no spelling for NaN, so parse can't supply this one.
  EXPECT_EQ(describe(Value(std::nan(""))), "floating point `nan`");
}

}  // namespace
}  // namespace orv_json
