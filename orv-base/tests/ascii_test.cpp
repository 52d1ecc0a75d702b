#include "orv/base/ascii.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using orv::ascii::equals_ignoring_case;
using orv::ascii::lowered;
using orv::ascii::starts_with_ignoring_case;

TEST(Ascii, FoldsOnlyTheLettersAToZ) {
  // The bytes next to the letters, and those of UTF-8 sequences, stay.
  EXPECT_EQ(lowered("@AZ[`az{"), "@az[`az{");
  EXPECT_EQ(lowered("\xC3\x89T\xC3\xA9"), "\xC3\x89t\xC3\xA9");  // "ÉTé"
  EXPECT_EQ(lowered(""), "");
}

TEST(Ascii, ComparesIgnoringTheCaseOfAsciiLettersOnly) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  constexpr Case cases[] = {
      {"Content-Length", "content-length", true},
      {"HTTPS", "https", true},
      {"", "", true},
      {"inf", "infinity", false},  // a prefix is not equal
      {"infinity", "inf", false},
      {"\xC3\x89", "\xC3\xA9", false},  // "É" and "é" are not ASCII letters
      {"[", "{", false},                // 0x5B and 0x7B differ by the case bit
      {"@", "`", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equals_ignoring_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(equals_ignoring_case(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(Ascii, MatchesAPrefixIgnoringCase) {
  EXPECT_TRUE(starts_with_ignoring_case("Transfer-Encoding: chunked", "transfer-encoding:"));
  EXPECT_TRUE(starts_with_ignoring_case("HTTP/1.1 200", "http/"));
  EXPECT_TRUE(starts_with_ignoring_case("ws://host", ""));
  EXPECT_FALSE(starts_with_ignoring_case("http", "http/"));  // shorter than the prefix
  EXPECT_FALSE(starts_with_ignoring_case("wss://host", "ws://"));
}

}  // namespace
