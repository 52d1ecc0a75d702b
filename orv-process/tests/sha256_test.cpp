#include <openssl/sha.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "orv/process/sha256.hpp"

namespace orv_process {
namespace {

std::string openssl_hex(const std::vector<std::uint8_t>& bytes) {
  Sha256Digest digest;
  SHA256(bytes.data(), bytes.size(), digest.data());
  return to_hex(digest);
}

TEST(Sha256, MatchesThePublishedExamples) {
  struct Case {
    std::string input;
    std::string_view hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_hex(sha256(c.input)), c.hex) << c.input.size();
}

TEST(Sha256, LengthsAroundTheBlockBoundaryMatchTheReference) {
  // 55 bytes pad within their block; 56 and 63 need a second one; 64 compress
  // a whole input block and pad in a block of their own.
  for (std::size_t length : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128}) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = std::uint8_t(i * 31 + 7);
    EXPECT_EQ(to_hex(sha256(bytes)), openssl_hex(bytes)) << length;
  }
}

// Random lengths up to a few blocks in one piece, and a few megabytes fed
// in pieces of random size (empty ones, single bytes, pieces that end just
// short of, on or past a block edge, and pieces far larger than a block).
TEST(Sha256, RandomInputsInRandomPiecesMatchTheReference) {
  std::mt19937_64 random(7);
  auto random_bytes = [&](std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes) byte = std::uint8_t(random());
    return bytes;
  };
  for (int i = 0; i < 400; ++i) {
    const auto bytes = random_bytes(random() % 300);
    ASSERT_EQ(to_hex(sha256(bytes)), openssl_hex(bytes)) << bytes.size();
  }
  for (int round = 0; round < 3; ++round) {
    const auto bytes = random_bytes((3 << 20) + random() % 200);
    Sha256 state;
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t sizes[] = {0, 1, 55, 56, 63, 64, 65, 127, std::size_t(random() % 100'000)};
      const std::size_t take = std::min(sizes[random() % std::size(sizes)], bytes.size() - at);
      state.update(std::span(bytes).subspan(at, take));
      at += take;
    }
    EXPECT_EQ(to_hex(std::move(state).finish()), openssl_hex(bytes)) << bytes.size();
  }
}

RC_GTEST_PROP(Sha256, StreamingInAnyPiecesEqualsOneShot, (std::vector<std::uint8_t> bytes,
                                                          std::vector<std::size_t> cuts)) {
  Sha256 state;
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    const std::size_t take = std::min(cut % 130, bytes.size() - at);
    state.update(std::span(bytes).subspan(at, take));
    at += take;
  }
  state.update(std::span(bytes).subspan(at));
  const Sha256Digest streamed = std::move(state).finish();
  RC_ASSERT(streamed == sha256(bytes));
  RC_ASSERT(to_hex(streamed) == openssl_hex(bytes));
}

}  // namespace
}  // namespace orv_process
