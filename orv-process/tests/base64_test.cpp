#include <optional>
#include <random>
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

// The codec written out bit by bit, one character at a time, as RFC 4648
// and the strict reading rules say: the model the table-driven codec is
// held to.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string model_encode(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (std::uint8_t byte : bytes) {
    bits = bits << 8 | byte;
    for (count += 8; count >= 6; count -= 6) out += kAlphabet[(bits >> (count - 6)) & 63];
  }
  if (count > 0) out += kAlphabet[(bits << (6 - count)) & 63];
  while (out.size() % 4 != 0) out += '=';
  return out;
}

std::optional<std::vector<std::uint8_t>> model_decode(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t data = 0, pads = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '=') {
      ++pads;
      continue;
    }
    const std::size_t value = kAlphabet.find(c);
    if (pads > 0 || value == std::string_view::npos) return std::nullopt;
    ++data;
    bits = (bits << 6 | std::uint32_t(value)) & 0xFFF;
    if ((count += 6) >= 8) out.push_back(std::uint8_t(bits >> (count -= 8)));
  }
  if (data % 4 == 1) return std::nullopt;
  if (pads > 0 && (pads >= 3 || (data + pads) % 4 != 0)) return std::nullopt;
  return out;
}

// Encoded random bytes, sometimes without their pads, then broken by a few
// insertions, deletions and replacements from characters that matter to a
// reader: white space, pads, the URL-safe alphabet, bytes above 127, NUL.
TEST(Base64, EncodesAndDecodesRandomTextLikeThePlainCodec) {
  const std::string_view kNoise[] = {" ", "\t", "\r\n", "=", "==", "-", "_", "A", "z", "/", "+",
                                     "\xFF", "\xC3\xA9", std::string_view("\0", 1), "!", "Zg"};
  for (std::uint64_t seed = 1; seed <= 4000 && !HasFailure(); ++seed) {
    std::mt19937_64 random(seed);
    auto below = [&](std::size_t n) { return std::size_t(random() % n); };
    std::vector<std::uint8_t> bytes(below(40));
    for (auto& byte : bytes) byte = std::uint8_t(random());
    std::string text = base64_encode(bytes);
    ASSERT_EQ(text, model_encode(bytes)) << "seed " << seed;
    if (below(3) == 0) text.erase(text.find_last_not_of('=') + 1);
    for (std::size_t edits = below(4); edits > 0; --edits) {
      const std::size_t at = below(text.size() + 1);
      const std::string_view noise = kNoise[below(std::size(kNoise))];
      switch (below(3)) {
        case 0: text.insert(at, noise); break;
        case 1: text.erase(at, 1); break;
        default: text.replace(at, 1, noise);
      }
    }
    ASSERT_EQ(base64_decode(text), model_decode(text)) << "seed " << seed << ": \"" << text << '"';
  }
}

// Every byte value, put in or swapped in at every place of the encodings of
// every length up to a few groups, padded and not: each text is read as the
// plain codec reads it. This reaches every table entry in each position of a
// group, in the fast whole-group loop and in the careful tail alike.
TEST(Base64, EveryByteAtEveryPlaceIsReadLikeThePlainCodec) {
  for (std::size_t length = 0; length <= 10; ++length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = std::uint8_t(0xA5 ^ (i * 67));
    const std::string padded = base64_encode(bytes);
    ASSERT_EQ(base64_decode(padded), bytes) << padded;
    for (const std::string& text : {padded, padded.substr(0, padded.find('='))}) {
      for (std::size_t at = 0; at <= text.size(); ++at) {
        for (int value = 0; value < 256; ++value) {
          const char c = static_cast<char>(value);
          std::string inserted = text, replaced = text;
          inserted.insert(at, 1, c);
          if (at < text.size()) replaced[at] = c;
          ASSERT_EQ(base64_decode(inserted), model_decode(inserted)) << "byte " << value << " in " << inserted;
          ASSERT_EQ(base64_decode(replaced), model_decode(replaced)) << "byte " << value << " in " << replaced;
        }
      }
    }
  }
}

RC_GTEST_PROP(Base64, DecodeUndoesEncode, (std::vector<std::uint8_t> bytes)) {
  const std::string text = base64_encode(bytes);
  RC_ASSERT(text.size() == (bytes.size() + 2) / 3 * 4);
  RC_ASSERT(base64_decode(text) == std::optional(bytes));
}

}  // namespace
}  // namespace orv_process
