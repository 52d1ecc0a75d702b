/*
 * Checks one table in both directions, so each text must survive the round trip, then unescapes
 * text that prefs_escape never produces.
 */
#include <gtest/gtest.h>

#include "orv/preferences/store.hpp"

namespace orv_part_preferences {
namespace {

TEST(PrefsEscape, EscapesOnlyBackslashEqualsAndLineBreaks) {
  struct Case {
    std::string_view plain, escaped;
  };
  // The plain text \e must have its backslash doubled, or it would read back as "=".
  constexpr Case kCases[] = {
      {"plain", "plain"},       {"a=b", "a\\eb"},        {"back\\slash", "back\\\\slash"},
      {"two\nlines", "two\\nlines"}, {"cr\r", "cr\\r"},  {"tab\tstays", "tab\tstays"},
      {"\\e", "\\\\e"},          {"", ""},
  };
  for (auto [plain, escaped] : kCases) {
    EXPECT_EQ(prefs_escape(plain), escaped) << plain;
    EXPECT_EQ(prefs_unescape(escaped), plain) << escaped;
  }
}

TEST(PrefsUnescape, UnknownEscapesGiveTheCharacterAndATrailingBackslashIsDropped) {
  struct Case {
    std::string_view escaped, plain;
  };
  // format_store counts on unknown escapes when it puts a backslash before a leading byte-order
  // mark.
  constexpr Case kCases[] = {{"\\t", "t"}, {"a\\qb", "aqb"}, {"end\\", "end"}, {"\\", ""},
                             {"\\=", "="}};
  for (auto [escaped, plain] : kCases) EXPECT_EQ(prefs_unescape(escaped), plain) << escaped;
}

}  // namespace
}  // namespace orv_part_preferences
