#include "orv/piece_map/source/gzip.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>

#include "orv/piece_map/source/inflate.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/mutation.hpp"
#include "support/proto_writer.hpp"

namespace {

using orv_piece_map::source::inflate_raw;
using orv_piece_map::source::kInflateLimit;
using orv_piece_map::source::read_gzip_member;
using orv_piece_map::testing::Bytes;
using orv_piece_map::testing::gzip;

Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(Gzip, ReadsAMemberWithOptionalHeaderFields) {
  const Bytes plain = text_bytes("vector tile bytes, vector tile bytes, vector tile bytes");
  Bytes member = gzip(plain);
  EXPECT_EQ(read_gzip_member(member).value(), plain);

  // FEXTRA, FNAME, FCOMMENT and FHCRC between the fixed header and the data.
  Bytes fancy(member.begin(), member.begin() + 10);
  fancy[3] = 4 | 8 | 16 | 2;
  for (std::uint8_t b : std::initializer_list<std::uint8_t>{3, 0, 'a', 'b', 'c'}) fancy.push_back(b);
  for (char c : std::string_view("name\0comment\0", 13)) fancy.push_back(static_cast<std::uint8_t>(c));
  fancy.push_back(0), fancy.push_back(0);  // header CRC, not checked
  fancy.insert(fancy.end(), member.begin() + 10, member.end());
  EXPECT_EQ(read_gzip_member(fancy).value(), plain);

  Bytes trailing = member;
  trailing.insert(trailing.end(), {1, 2, 3});
  EXPECT_EQ(read_gzip_member(trailing).value(), plain) << "data after the member is ignored";
}

TEST(Gzip, RefusesMalformedMembersWithClearMessages) {
  const Bytes member = gzip(text_bytes("some data to compress, some data to compress"));
  struct Case {
    Bytes bytes;
    std::string message;
  };
  Bytes bad_method = member;
  bad_method[2] = 7;
  Bytes reserved_flag = member;
  reserved_flag[3] = 0x20;
  Bytes huge_extra = member;
  huge_extra[3] = 4;
  huge_extra[10] = 0xFF, huge_extra[11] = 0xFF;
  Bytes unterminated(member.begin(), member.begin() + 10);
  unterminated[3] = 8;
  unterminated.insert(unterminated.end(), 20, 'x');
  Bytes truncated(member.begin(), member.end() - 12);
  Bytes flipped = member;
  flipped[flipped.size() - 6] ^= 1;  // a CRC byte
  const Case cases[] = {
      {text_bytes("short"), "gzip: not a gzip member"},
      {bad_method, "gzip: compression method is not deflate"},
      {reserved_flag, "gzip: reserved header flags set"},
      {huge_extra, "gzip: truncated header"},
      {unterminated, "gzip: unterminated header string"},
      {truncated, "gzip: inflate failed: the deflate stream is truncated"},
      {flipped, "gzip: checksum mismatch"},
  };
  for (const auto& c : cases) {
    auto result = read_gzip_member(c.bytes);
    ASSERT_FALSE(result.has_value()) << c.message;
    EXPECT_EQ(result.error().to_string(), "invalid: " + c.message);
  }
}

// The trailer's checksum and length follow the stream, so no proper prefix
// of a member, whichever field it cuts, may read as one.
TEST(Gzip, EveryTruncationOfAMemberIsRefused) {
  const Bytes plain = text_bytes("tile bytes, tile bytes, tile bytes");
  const Bytes member = gzip(plain);
  Bytes named(member.begin(), member.begin() + 10);
  named[3] = 4 | 8 | 2;
  for (char c : std::string_view("\2\0xyname\0\0\0", 11)) named.push_back(static_cast<std::uint8_t>(c));
  named.insert(named.end(), member.begin() + 10, member.end());
  ASSERT_EQ(read_gzip_member(named).value(), plain);
  for (const Bytes& whole : {member, named}) {
    for (std::size_t length = 0; length < whole.size(); ++length) {
      auto result = read_gzip_member(std::span(whole).first(length));
      ASSERT_FALSE(result) << "prefix of " << length << " bytes of " << whole.size();
      EXPECT_TRUE(result.error().to_string().starts_with("invalid: gzip: ")) << result.error().to_string();
    }
  }
}

// Zeros as one gzip member, compressed a mebibyte at a time so that the
// test holds no more than the reader does.
Bytes gzipped_zeros(std::size_t size) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  const Bytes zeros(std::size_t{1} << 20, 0);
  Bytes out(1 << 16);
  std::size_t written = 0;
  for (std::size_t left = size;;) {
    const std::size_t n = std::min(left, zeros.size());
    left -= n;
    stream.next_in = const_cast<Bytef*>(zeros.data());
    stream.avail_in = static_cast<uInt>(n);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status;
    do {
      if (out.size() - written < 4096) out.resize(2 * out.size());
      stream.next_out = out.data() + written;
      stream.avail_out = static_cast<uInt>(out.size() - written);
      status = deflate(&stream, flush);
      written = out.size() - stream.avail_out;
    } while (stream.avail_in > 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    if (left == 0) break;
  }
  deflateEnd(&stream);
  out.resize(written);
  return out;
}

// A few kilobytes that expand past the limit stop at it, refused, however
// well they compress.
TEST(Gzip, OutputPastTheInflateLimitIsRefused) {
  const Bytes bomb = gzipped_zeros(kInflateLimit + 1);
  ASSERT_LT(bomb.size(), kInflateLimit / 200);
  const auto refused = read_gzip_member(bomb);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "invalid: gzip: inflate failed: output larger than 67108864 bytes");

  // The limit counts the output as it grows, not once the stream ends.
  const Bytes member = gzipped_zeros(1 << 20);
  ASSERT_EQ(read_gzip_member(member).value(), Bytes(1 << 20, 0));
  const auto deflate = std::span(member).subspan(10, member.size() - 18);
  EXPECT_EQ(inflate_raw(deflate, 1000).error(), "output larger than 1000 bytes");
  EXPECT_EQ(inflate_raw(deflate, 1 << 20).value().bytes.size(), std::size_t{1} << 20);
}

// Damage anywhere in a member (header flags and lengths, the deflate
// stream, the trailer) gives the data that was packed or a gzip error:
// never other bytes, as the trailer's checksum and length are checked.
TEST(GzipMutationModel, DamagedMembersGiveTheirDataOrAGzipError) {
  const Bytes plain = text_bytes("tile bytes, tile bytes, other tile bytes \x01\x02 and some more");
  Bytes member = gzip(plain);
  // Every optional header field, so their lengths and terminators are hit.
  Bytes named(member.begin(), member.begin() + 10);
  named[3] = 4 | 8 | 16 | 2;
  for (char c : std::string_view("\2\0xyname\0comment\0\0\0", 19)) named.push_back(static_cast<std::uint8_t>(c));
  named.insert(named.end(), member.begin() + 10, member.end());
  ASSERT_EQ(read_gzip_member(named).value(), plain);
  orv::testing::for_each_model_seed(1, 2000, [&](std::uint64_t seed) {
    orv_piece_map::testing::Mutator mutator(seed);
    const Bytes damaged = mutator.mutate(seed % 2 ? named : member);
    SCOPED_TRACE(::testing::PrintToString(damaged));
    const auto result = read_gzip_member(damaged);
    if (result) {
      EXPECT_EQ(*result, plain);
    } else {
      EXPECT_TRUE(result.error().to_string().starts_with("invalid: gzip: ")) << result.error().to_string();
    }
  });
}

}  // namespace
