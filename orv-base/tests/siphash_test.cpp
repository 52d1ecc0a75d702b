#include "orv/base/siphash.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct Vector {
  std::size_t length;
  std::array<std::uint8_t, 8> digest;  // little-endian
};

// Key 00..0f, message 00..(length-1): the published SipHash-1-3 vectors.
constexpr Vector kVectors[] = {
    {0, {0xdc, 0xc4, 0x0f, 0x05, 0x58, 0x01, 0xac, 0xab}},
    {1, {0x93, 0xca, 0x57, 0x7d, 0xf3, 0x9b, 0xf4, 0xc9}},
    {7, {0x40, 0x11, 0xb1, 0x9b, 0x98, 0x7d, 0x92, 0xd3}},
    {8, {0x8e, 0x9a, 0x29, 0x8d, 0x11, 0x95, 0x90, 0x36}},
    {15, {0x56, 0x99, 0x51, 0x2a, 0x6d, 0xd8, 0x20, 0xd3}},
    {63, {0xa8, 0xb3, 0xbb, 0xb7, 0x62, 0x90, 0x19, 0x9d}},
};
constexpr std::uint64_t k0 = 0x0706050403020100ULL;
constexpr std::uint64_t k1 = 0x0f0e0d0c0b0a0908ULL;

std::uint64_t little_endian(const std::array<std::uint8_t, 8>& bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

TEST(SipHash13, MatchesPublishedVectorsWholeAndByteByByte) {
  for (const auto& [length, digest] : kVectors) {
    std::vector<std::uint8_t> message(length);
    for (std::size_t i = 0; i < length; ++i) message[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(orv::siphash13(message, k0, k1), little_endian(digest)) << length;

    orv::SipHasher13 bytewise(k0, k1);
    for (auto byte : message) bytewise.write_u8(byte);
    EXPECT_EQ(bytewise.finish(), little_endian(digest)) << length;
  }
}

TEST(SipHash13, SplittingTheInputDoesNotChangeTheHash) {
  const std::string text = "destination:kyoto/trip:2026-12-21";
  for (std::size_t split = 0; split <= text.size(); ++split) {
    orv::SipHasher13 hasher;
    hasher.write(std::string_view(text).substr(0, split));
    hasher.write(std::string_view(text).substr(split));
    EXPECT_EQ(hasher.finish(), orv::siphash13(text)) << split;
  }
}

TEST(SipHash13, U64IsWrittenLittleEndian) {
  orv::SipHasher13 a;
  a.write_u64(0x0706050403020100ULL);
  std::array<std::uint8_t, 8> bytes{0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(a.finish(), orv::siphash13(bytes));
}

}  // namespace
