#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "orv/process/base64.hpp"

namespace orv_process {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAndDecodesTheRfcExamples) {
  struct Case {
    std::string_view plain, encoded;
  };
  constexpr Case kCases[] = {{"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},
                             {"foo", "Zm9v"},   {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                             {"foobar", "Zm9vYmFy"}};
  for (auto [plain, encoded] : kCases) {
    EXPECT_EQ(base64_encode(plain), encoded) << plain;
    EXPECT_EQ(base64_decode(encoded), bytes_of(plain)) << encoded;
  }
}

TEST(Base64, DecodingAcceptsMissingPaddingAndWhiteSpaceAnywhere) {
  struct Case {
    std::string_view text, plain;
  };
  constexpr Case kCases[] = {
      {"Zm8=", "fo"},         {"Zm8", "fo"},           {"Zm8 =", "fo"},
      {"Zm9v\r\nYmFy", "foobar"}, {" \tZg==\n ", "f"}, {"Zg= =", "f"},
      {"", ""},               {" \r\n\t", ""},
      {"Zh==", "f"},          // the unused low bits of "h" are ignored
  };
  for (auto [text, plain] : kCases) EXPECT_EQ(base64_decode(text), bytes_of(plain)) << text;
}

TEST(Base64, DecodingRefusesMalformedText) {
  constexpr std::string_view kRefused[] = {
      "Z",         // a lone data character
      "Zg=",       // two data characters with one pad
      "Zm9v=",     // a pad after a complete group
      "Z===",      // one data character and three pads
      "Zg==Zg==",  // data after a pad
      "Zm9v-_",    // the URL-safe alphabet
      "Zm9\xC3\xA9", "Zm9v!",
  };
  for (std::string_view text : kRefused) EXPECT_EQ(base64_decode(text), std::nullopt) << text;
}

RC_GTEST_PROP(Base64, DecodeUndoesEncode, (std::vector<std::uint8_t> bytes)) {
  const std::string text = base64_encode(bytes);
  RC_ASSERT(text.size() == (bytes.size() + 2) / 3 * 4);
  RC_ASSERT(base64_decode(text) == std::optional(bytes));
}

}  // namespace
}  // namespace orv_process
