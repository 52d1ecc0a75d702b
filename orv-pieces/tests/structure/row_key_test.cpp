#include "orv/pieces/structure/row_key.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace orv_pieces::structure {
namespace {

// Texts and values with the hashes Debian's python3 gives for the same bytes
// (`hash(text.encode() + b"\xff")`, `hash(value.to_bytes(8, "little"))`,
// PYTHONHASHSEED=0): lengths on both sides of every 8-byte block boundary,
// multi-byte characters and the ends of the u64 range.
struct TextCase {
  std::string_view text;
  std::uint64_t hash;
};
constexpr TextCase kTexts[] = {
    {"", 0x30406ea523c53def},
    {"a", 0x719b50b9a4f0e9f3},
    {"abc", 0xef09e0f4895a251d},
    {"paris", 0x135a3db1fa4bd5b6},
    {"ق", 0x57982e84b77c456d},
    {"lهة", 0xe99ffe461668203d},
    {".eرV4én", 0x2d1e5d31c3b0b8c5},
    {"6لKW24sg", 0x32f6ae683dcc653f},
    {"l0jßKU3ا京", 0xbd8c0851bece9bbf},
    {"Uة서eéهB_1iba.Ui", 0xd43506b3aac48d76},
    {"울CdPTéucbBND.Mهf", 0x9322e3daf63b34db},
    {"KIA9sBIهةg45n東aIE", 0x47e84ae962388bc3},
    {"l4qRSdmti서uر_FéK8d서xßLrBov2울/ßb", 0x81171e35bb4740ac},
    {"TJi京gCvZ5OiylNfBE4京-SñJلfßzMةaI울.dHا4CQهTAةUoV i5قه東v서lKOe sfO6ل",
     0x34097f3aed46898c},
};

struct ValueCase {
  std::uint64_t value;
  std::uint64_t hash;
};
constexpr ValueCase kValues[] = {
    {42u, 0x7b3e724b36ebdf51},
    {0u, 0xbd60acb658c79e45},
    {1u, 0x1e9f734161d62dd9},
    {255u, 0xfdac8a698572a86d},
    {4294967296u, 0x609ada9fcd0d4297},
    {9223372036854775808u, 0xef0826fa9ec09086},
    {18446744073709551615u, 0x2f205be2fec8e38d},
};

TEST(RowKey, TextKeysHashTheirBytesThenFF) {
  for (const auto& [text, hash] : kTexts) EXPECT_EQ(key_hash_str(text), hash) << text;
}

TEST(RowKey, ValueKeysHashTheirLittleEndianBytes) {
  for (const auto& [value, hash] : kValues) EXPECT_EQ(key_hash_u64(value), hash) << value;
}

TEST(RowKey, EachKindOfKeyHashesItsOwnWay) {
  EXPECT_EQ(row_key_of(std::string("paris")), key_hash_str("paris"));
  EXPECT_EQ(row_key_of(std::uint64_t{42}), key_hash_u64(42));
  EXPECT_NE(key_hash_str(std::string_view("\x2a\0\0\0\0\0\0\0", 8)), key_hash_u64(42))
      << "the terminator keeps text keys apart from value keys of the same bytes";
}

}  // namespace
}  // namespace orv_pieces::structure
