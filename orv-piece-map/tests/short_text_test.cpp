#include "orv/piece_map/short_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using orv_piece_map::short_text_equal;
using orv_piece_map::short_text_hash;

// The word-wise reads take the head and tail of a text with overlapping
// loads: every length and every position of a difference must count.
TEST(ShortText, EveryLengthAndEveryDifferingByteCounts) {
  for (std::size_t n = 0; n <= 20; ++n) {
    const std::string text = std::string("abcdefghijklmnopqrstu").substr(0, n);
    const std::string copy = text;  // another buffer
    EXPECT_TRUE(short_text_equal(text, copy)) << n;
    EXPECT_EQ(short_text_hash(text), short_text_hash(copy)) << n;
    EXPECT_FALSE(short_text_equal(text, text + "a")) << n;
    for (std::size_t i = 0; i < n; ++i) {
      std::string other = text;
      other[i] = static_cast<char>(other[i] ^ 0x80);
      EXPECT_FALSE(short_text_equal(text, other)) << n << " at " << i;
      EXPECT_NE(short_text_hash(text), short_text_hash(other)) << n << " at " << i;
    }
  }
  EXPECT_FALSE(short_text_equal(std::string_view("a\0", 2), std::string_view("\0a", 2)));
}

}  // namespace
