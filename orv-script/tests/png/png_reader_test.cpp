/*
 * Tests the PNG reader from the outside in: whole files from a manifest, then hand-built chunks,
 * pixels and filters, then bare deflate streams. Small helpers turn each result into a string, so
 * a table row can expect a pixel, some output or an exact failure message. Parsing and decoding
 * are separate steps, and the tables pin which of them reports a fault.
 */
#include "orv/script/png_reader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "png/png_writer.hpp"

namespace orv_script::png {
namespace {

using testing::BitWriter;
using testing::Bytes;
using testing::chunk;
using testing::ihdr;
using testing::png_file;
using testing::signature;

std::string outcome_of(const std::expected<PngImage, std::string>& parsed) { return parsed ? "ok" : parsed.error(); }

// A file that cannot be opened gives no bytes, not an error of its own.
Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Files written by zlib through Python: every colour type and depth, each
// filter type, zlib levels 0-9, image data over several IDAT chunks.
TEST(PngReader, MatchesZlibWrittenFilesInFirstMiddleAndLastRows) {
  const std::string directory = ORV_PNG_FIXTURES;
  std::ifstream manifest(directory + "/manifest.txt");
  ASSERT_TRUE(manifest) << "no manifest in " << directory;
  std::size_t pixels = 0, refusals = 0;
  // A line is either "error", a file name and the rest of the line as the message, or another
  // word, a file name, x and y in decimal and the pixel in hex. Each line has its own stream, so
  // the switch to hex does not carry over to the next.
  for (std::string line; std::getline(manifest, line);) {
    std::istringstream fields(line);
    std::string what, name;
    fields >> what >> name;
    const auto parsed = parse_png(read_bytes(directory + "/" + name));
    if (what == "error") {
      std::string message;
      std::getline(fields >> std::ws, message);
      EXPECT_EQ(outcome_of(parsed), message) << name;
      ++refusals;
      continue;
    }
    ASSERT_TRUE(parsed) << name << ": " << parsed.error();
    std::uint64_t x = 0, y = 0;
    std::uint32_t expected = 0;
    fields >> x >> y >> std::hex >> expected;
    const auto pixel = decode_png(*parsed, x, y);
    ASSERT_TRUE(pixel) << name << ": " << pixel.error();
    EXPECT_EQ(*pixel, expected) << name << " at " << x << "," << y;
    ++pixels;
  }
  // The product is 4320. Without this floor, a manifest cut short would pass with fewer checks.
  EXPECT_GE(pixels, 4u * 2 * 6 * 10 * 9) << "every generated file checked";
  EXPECT_EQ(refusals, 3u);
}

TEST(PngReader, ChunkWalkFailuresAndTolerances) {
  // One row of one RGB pixel: filter byte 0, then the samples 1, 2 and 3.
  const Bytes rgb_row = {0, 1, 2, 3};
  const Bytes whole = signature();
  const Bytes seven(whole.begin(), whole.end() - 1);
  const Bytes idat = chunk("IDAT", testing::stored_zlib(rgb_row));
  Bytes lacking_crc = joined({signature(), ihdr(1, 1, 8, 2), idat});
  // Drops the four CRC bytes of the last chunk, so the file ends right after its data.
  lacking_crc.resize(lacking_crc.size() - 4);
  Bytes bad_crc = png_file(1, 1, 8, 2, rgb_row);
  // Skips the 8-byte signature, 8 bytes of chunk length and type and 13 bytes of IHDR data, and so
  // flips the first byte of the IHDR's CRC.
  bad_crc[8 + 8 + 13] ^= 0xFF;
  // Several rows pin an order of checks. A file both interlaced and of palette type reports the
  // interlace. A palette IHDR followed by an RGB one is accepted, so the type is judged after the
  // walk over the chunks, and a chunk after IEND changes nothing.
  const struct {
    const char* name;
    Bytes file;
    std::string outcome;
  } cases[] = {
      {"seven bytes", seven, "not a PNG"},
      {"wrong signature", joined({{0x89, 'P', 'N', 'H', '\r', '\n', 0x1A, '\n'}, ihdr(1, 1, 8, 2)}), "not a PNG"},
      {"signature only", signature(), "no IHDR"},
      {"IEND before IHDR", joined({signature(), chunk("IEND", {}), ihdr(1, 1, 8, 2)}), "no IHDR"},
      {"chunk past the end", joined({signature(), {0, 0, 0, 20, 'I', 'D', 'A', 'T', 1, 2}}), "truncated PNG chunk"},
      {"short IHDR", joined({signature(), chunk("IHDR", Bytes(12, 0))}), "short IHDR"},
      {"interlace before type and depth", joined({signature(), ihdr(1, 1, 4, 3, 1)}), "interlaced PNG"},
      {"palette", joined({signature(), ihdr(1, 1, 8, 3)}), "PNG color type 3"},
      {"type 7", joined({signature(), ihdr(1, 1, 8, 7)}), "PNG color type 7"},
      {"4-bit grey", joined({signature(), ihdr(1, 1, 4, 0)}), "PNG bit depth 4"},
      {"later IHDR replaces", joined({signature(), ihdr(1, 1, 8, 3), ihdr(1, 1, 8, 2)}), "ok"},
      {"after IEND ignored", joined({png_file(1, 1, 8, 2, rgb_row), ihdr(1, 1, 8, 3)}), "ok"},
      {"no IEND, last CRC missing", lacking_crc, "ok"},
      {"corrupt CRC", bad_crc, "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of(parse_png(c.file)), c.outcome) << c.name;

  const auto image = parse_png(lacking_crc);
  ASSERT_TRUE(image);
  EXPECT_EQ(decode_png(*image, 0, 0).value(), std::optional<std::uint32_t>(0xFF030201))
      << "a wrong Adler-32 is not read";
}

// Keeps the two steps apart: a parse failure gets the prefix "parse: ", a decode failure stands
// bare, a pixel outside the image is "none", and any other is eight hex digits with alpha first,
// then blue, green and red.
std::string decoded(const Bytes& file, std::uint64_t x, std::uint64_t y) {
  const auto image = parse_png(file);
  if (!image) return "parse: " + image.error();
  const auto pixel = decode_png(*image, x, y);
  if (!pixel) return pixel.error();
  return *pixel ? fmt::format("{:08x}", **pixel) : "none";
}

// The average row needs the sum of left and above held in more than 8 bits: 255 + 255 is 510, half
// of it 255, whereas a sum wrapped to 254 would give 127.
TEST(PngReader, PixelsFiltersAndDecodeFailures) {
  // Grey rows of two pixels: the filter byte, then the two samples.
  const Bytes average_of_255s = {0, 0, 255, 3, 255, 0};
  // The estimate a + b - c is 90, which is 10 away from both b and c. The tie must go to b, so the
  // sample is 80, hex 50.
  const Bytes paeth_above = {0, 100, 80, 4, 10, 0};  // a 110, b 80, c 100: pb = pc < pa
  // Here the estimate is 110, 10 away from both a and c. The tie goes to a, so the sample is 120,
  // hex 78.
  const Bytes paeth_left = {0, 100, 90, 4, 20, 0};   // a 120, b 90, c 100: pa = pc < pb
  // Row 0 is sound and row 1 names a filter that does not exist. Pixel (1, 0) must still decode,
  // so rows after the wanted one are left alone.
  const Bytes filter_5_below = {0, 7, 9, 5, 0, 0};
  // Points outside the image give "none" even with no image data, so the bounds are tested before
  // the data. The two oversized files hold only a zlib header, so the size must be refused before
  // inflating, or another message would appear.
  const struct {
    const char* name;
    Bytes file;
    std::uint64_t x, y;
    std::string outcome;
  } cases[] = {
      {"16-bit RGBA keeps the high bytes", png_file(1, 1, 16, 6, {0, 18, 255, 52, 255, 86, 255, 120, 255}), 0, 0,
       "78563412"},
      {"grey with alpha", png_file(1, 1, 8, 4, {0, 128, 64}), 0, 0, "40808080"},
      {"grey", png_file(1, 1, 8, 0, {0, 9}), 0, 0, "ff090909"},
      {"RGB", png_file(1, 1, 8, 2, {0, 1, 2, 3}), 0, 0, "ff030201"},
      {"average of 255 and 255 is 255", png_file(2, 2, 8, 0, average_of_255s), 1, 1, "ffffffff"},
      {"paeth picks above", png_file(2, 2, 8, 0, paeth_above), 1, 1, "ff505050"},
      {"paeth prefers left", png_file(2, 2, 8, 0, paeth_left), 1, 1, "ff787878"},
      {"sub and up on row 0", png_file(2, 1, 8, 0, {1, 5, 6}), 1, 0, "ff0b0b0b"},
      {"a bad filter below the pixel is never read", png_file(2, 2, 8, 0, filter_5_below), 1, 0, "ff090909"},
      {"a bad filter on the pixel's row", png_file(2, 2, 8, 0, filter_5_below), 0, 1, "PNG filter 5"},
      {"right of the image", png_file(2, 1, 8, 0, {}), 2, 0, "none"},
      {"below the image", png_file(2, 1, 8, 0, {}), 0, 1, "none"},
      {"rows missing", png_file(2, 2, 8, 0, {0, 1, 2}), 0, 1, "short image data"},
      {"image data of one byte", joined({signature(), ihdr(1, 1, 8, 0), chunk("IDAT", {0x78})}), 0, 0, "empty IDAT"},
      {"cut-off deflate stream", joined({signature(), ihdr(1, 1, 8, 0), chunk("IDAT", {0x78, 0x01, 0x01, 2})}), 0, 0,
       "short stored block"},
      {"a row too wide to hold", joined({signature(), ihdr(0xFFFFFFFF, 1, 16, 6), chunk("IDAT", {0x78, 1})}), 5, 0,
       "PNG too large"},
      {"rows too many to hold", joined({signature(), ihdr(1000, 0xFFFFFFFF, 8, 6), chunk("IDAT", {0x78, 1})}), 0,
       0x80000000, "PNG too large"},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(c.file, c.x, c.y), c.outcome) << c.name;
}

// The default limit of 1 MiB is far above what the table's streams produce, so it plays no part
// there.
std::string inflated(const Bytes& data, std::uint64_t limit = 1 << 20) {
  const auto out = inflate(data, limit);
  return out ? std::string(out->begin(), out->end()) : "error: " + out.error();
}

// Opens a block marked final that uses the fixed codes; the caller appends its symbols.
BitWriter fixed_block() {
  BitWriter w;
  w.bits(1, 1).bits(1, 2);
  return w;
}

// A dynamic block header for 257 literal/length and 1 distance lengths
// whose code-length code gives symbols 0 and `second` one bit each (only
// symbol 0 when `second` is 0).
BitWriter dynamic_header(unsigned second) {
  // With two symbols of one bit each, symbol 0 gets code 0 and the other gets code 1, so code(1,
  // 1) after this header means `second`. When `second` is 0, code 1 belongs to nothing.
  BitWriter w;
  w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(second == 16 ? 0 : 15, 4);
  // Code-length code lengths in the order 16, 17, 18, 0, 8, 7, ...
  const unsigned order[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  // Symbols 16 and 0 both lie in the first four places of the order, so the shortest header is
  // enough for them.
  const unsigned count = second == 16 ? 4 : 19;
  for (unsigned i = 0; i < count; ++i) w.bits(order[i] == 0 || order[i] == second ? 1 : 0, 3);
  return w;
}

TEST(Inflate, FailuresAndBackReferences) {
  // The two runs of zeros add 2 * (127 + 11) = 276 lengths where the header announces 258. The
  // rows that expect a bad Huffman code carry 16 further zero bits, because a decoder needs 15
  // bits to give up on a code and would otherwise run out of data. Distance 1 with length 10 after
  // one x gives eleven.
  const struct {
    const char* name;
    Bytes data;
    std::string outcome;
  } cases[] = {
      {"empty input", {}, "error: deflate data ran out"},
      {"block type 3", BitWriter().bits(1, 1).bits(3, 2).out, "error: bad deflate block type"},
      {"stored LEN 0 with a wrong NLEN", {0x01, 0, 0, 0x12, 0x34}, ""},
      {"stored header cut short", {0x01, 5, 0, 0xFA}, "error: short stored block"},
      {"stored data cut short", {0x01, 5, 0, 0xFA, 0xFF, 'a', 'b'}, "error: short stored block"},
      {"distance 1, length 10", fixed_block().fixed('x').fixed(264).code(0, 5).fixed(256).out, "xxxxxxxxxxx"},
      {"distance 2, length 5", fixed_block().fixed('a').fixed('b').fixed(259).code(1, 5).fixed(256).out, "abababa"},
      {"distance before the start", fixed_block().fixed('a').fixed(257).code(1, 5).out,
       "error: distance before the start"},
      {"length code 286", fixed_block().fixed(286).out, "error: bad length code"},
      {"fixed distance code 30", fixed_block().fixed('a').fixed(257).code(30, 5).bits(0, 16).out,
       "error: bad Huffman code"},
      {"no end of block", fixed_block().fixed('a').out, "error: deflate data ran out"},
      {"repeat first", dynamic_header(16).code(1, 1).out, "error: repeat with no previous length"},
      {"too many lengths", dynamic_header(18).code(1, 1).bits(127, 7).code(1, 1).bits(127, 7).out,
       "error: too many code lengths"},
      {"no code within 15 bits", dynamic_header(0).code(1, 1).bits(0, 16).out, "error: bad Huffman code"},
  };
  for (const auto& c : cases) EXPECT_EQ(inflated(c.data), c.outcome) << c.name;
}

TEST(Inflate, StopsAtTheLimitAfterTheSymbolOrStoredBlockThatCrossesIt) {
  // A damaged block after the limit is never read.
  BitWriter literals = fixed_block();
  // The block's first bit, the lowest of its first byte, marks it final. Clearing it makes a
  // decoder that has not reached its limit go on to the damaged header.
  literals.out.front() &= 0xFE;  // not the final block
  for (char c : std::string("abcdefgh")) literals.fixed(static_cast<unsigned>(c));
  literals.fixed(262).code(0, 5);  // a copy of 8 crossing the limit
  literals.fixed(256).bits(1, 1).bits(3, 2);
  // Limit 5 stops between literals. Limit 10 falls inside the copy, which is finished: 8 literals
  // and 8 copied bytes make 16. Limit 100 is not reached, so the damaged block is read and fails.
  EXPECT_EQ(inflated(literals.out, 5), "abcde");
  EXPECT_EQ(inflated(literals.out, 10), "abcdefghhhhhhhhh");
  EXPECT_EQ(inflated(literals.out, 100), "error: bad deflate block type");

  // A stored block of three bytes that is not final, then a byte whose low bits announce a final
  // block of type 3. Limit 1 still yields all three bytes, and the last byte goes unread.
  Bytes stored = {0x00, 3, 0, 0xFC, 0xFF, 'x', 'y', 'z', 0x07};
  EXPECT_EQ(inflated(stored, 1), "xyz");
}

TEST(Inflate, OutputBeyondTheFirstReservationGrowsNoFurtherThanTheLimitNeeds) {
  // Copies of 258 bytes past the first reservation (64 MiB): doubling at the
  // copy that crosses the limit would reserve 256 MiB for 128 MiB.
  constexpr std::uint64_t kLimit = (std::uint64_t{128} << 20) + 1;
  BitWriter codes = fixed_block();
  codes.fixed('x');
  // Each turn writes one copy of 258 bytes at distance 1. Starting n at 1 counts the literal, so
  // the output reaches the limit and passes it by less than one copy.
  for (std::uint64_t n = 1; n < kLimit; n += 258) codes.fixed(285).code(0, 5);
  codes.fixed(256);
  const auto out = inflate(codes.out, kLimit);
  ASSERT_TRUE(out) << out.error();
  EXPECT_GE(out->size(), kLimit);
  // The slack is the most that a 16-bit stored length can add past the limit, so capacity may
  // cover the largest overshoot but not a doubling.
  EXPECT_LE(out->capacity(), kLimit + 65535);
}

}  // namespace
}  // namespace orv_script::png
