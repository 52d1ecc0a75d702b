// Random deflate streams, from well-formed to damaged, decoded by the
// reader's inflate and by a plain model of the decoder written as the rules
// read: bits one at a time into a 32-bit buffer, canonical decoding one bit
// at a time, tables built afresh for every block. Output and failure
// message must match for every stream and limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "orv/script/png_reader.hpp"
#include "orv/testing/model_seeds.hpp"
#include "png/png_writer.hpp"

namespace orv_script::png {
namespace {

using testing::BitWriter;
using testing::Bytes;

namespace plain_inflate {

// Reads bits from the lowest of each byte upward. After a successful take fewer than 8 bits stay
// buffered, because bytes are loaded only while too few are at hand. The stored-block code relies
// on this. The input is held by reference and must outlive the reader.
struct Bits {
  const Bytes& in;
  std::size_t pos = 0;
  std::uint32_t buffer = 0;
  unsigned count = 0;

  bool take(unsigned n, std::uint32_t& value) {
    while (count < n) {
      // Bytes loaded before the input ran out stay in the buffer, so a failed take cannot be
      // undone; the callers give up on the whole stream.
      if (pos >= in.size()) return false;
      buffer |= std::uint32_t{in[pos++]} << count;
      count += 8;
    }
    // Zero bits give 0 without touching the input, which lets symbols that have no extra bits go
    // through the same call.
    value = n == 0 ? 0 : buffer & ((std::uint32_t{1} << n) - 1);
    buffer = n == 32 ? 0 : buffer >> n;
    count -= n;
    return true;
  }
};

// The code in canonical form: how many symbols have each length, and the symbols sorted by length
// and then by value. No codes are stored, as decode works them out from the counts.
struct Table {
  std::array<std::uint16_t, 16> counts{};
  std::vector<std::uint16_t> symbols;
};

// Lengths must be at most 15, the last index of the arrays. For lengths {2, 1, 0, 2} the offsets
// are 0 for length 1 and 1 for length 2, so symbols becomes {1, 0, 3, 0}; the last place is
// unused. Nothing checks that the lengths form a complete code, so incomplete and over-subscribed
// ones are built too.
Table build(const std::vector<std::uint8_t>& lengths) {
  Table t;
  t.symbols.assign(lengths.size(), 0);
  for (auto l : lengths) ++t.counts[l];
  std::array<std::uint16_t, 16> offsets{};
  for (int n = 1; n < 15; ++n) offsets[n + 1] = static_cast<std::uint16_t>(offsets[n] + t.counts[n]);
  for (std::size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] != 0) t.symbols[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
  t.counts[0] = 0;
  return t;
}

// A symbol, or the failure's message.
using Symbol = std::variant<int, std::string>;

// Takes one bit at a time, highest bit of the code first, with first as the lowest code of the
// current length and index as its place in symbols. With lengths {2, 1, 0, 2} and bits 1, 1: at
// length 1, code 1 is past the single code 0, so index becomes 1, first 2 and code 2; at length 2,
// code is 3 and the place is 1 + 3 - 2 = 2, which is symbol 3.
Symbol decode(Bits& in, const Table& t) {
  int code = 0, first = 0, index = 0;
  for (int length = 1; length <= 15; ++length) {
    std::uint32_t bit = 0;
    if (!in.take(1, bit)) return std::string("deflate data ran out");
    code |= static_cast<int>(bit);
    const int n = t.counts[length];
    if (code - n < first) {
      const long at = long{index} + code - first;
      if (at < 0 || static_cast<std::size_t>(at) >= t.symbols.size()) return std::string("bad Huffman symbol");
      return int{t.symbols[static_cast<std::size_t>(at)]};
    }
    index += n;
    first = (first + n) * 2;
    code *= 2;
  }
  // An incomplete code gets here: 15 bits were read and no length claimed them. If the input ends
  // sooner, the message is that the data ran out.
  return std::string("bad Huffman code");
}

// Indexed by symbol - 257, together with the extra-bit counts below. Symbol 265 is index 8, base
// 11 with one extra bit, so it copies 11 or 12 bytes.
constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol itself. Symbol 4 has base 5 and one extra bit, giving distance 5
// or 6.
constexpr int kDistanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Decodes symbols until the end of the block or the limit, and returns no message for either. The
// limit is tested between symbols only, so a copy that crosses it is finished and the output may
// end up to 257 bytes beyond it.
std::optional<std::string> codes(Bits& in, Bytes& out, const Table& lit, const Table& dist, std::uint64_t limit) {
  while (out.size() < limit) {
    Symbol s = decode(in, lit);
    if (auto* e = std::get_if<std::string>(&s)) return *e;
    int symbol = std::get<int>(s);
    if (symbol < 256) {
      out.push_back(static_cast<std::uint8_t>(symbol));
      continue;
    }
    if (symbol == 256) return std::nullopt;
    // Symbols 286 and 287 can have codes, as the fixed table holds 288 lengths, but the tables
    // above have no entry for them. This test must come before the lookup.
    if (symbol > 285) return "bad length code";
    std::uint32_t extra = 0;
    if (!in.take(kLengthExtra[symbol - 257], extra)) return "deflate data ran out";
    const std::size_t length = kLengthBase[symbol - 257] + extra;
    s = decode(in, dist);
    if (auto* e = std::get_if<std::string>(&s)) return *e;
    symbol = std::get<int>(s);
    // A dynamic block can give lengths to as many as 32 distance symbols, so 30 and 31 can be
    // decoded and must be refused before the lookup.
    if (symbol > 29) return "bad distance code";
    if (!in.take(kDistanceExtra[symbol], extra)) return "deflate data ran out";
    const std::size_t distance = kDistanceBase[symbol] + extra;
    if (distance > out.size()) return "distance before the start";
    // The source is worked out anew after each byte, so a copy may read what it has just written:
    // after "ab", distance 2 and length 5 give "abababa".
    for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
  }
  return std::nullopt;
}

// Runs block by block and returns the output as text, or "error: " with the message and none of
// the output decoded so far. The limit is tested before each block header, so a limit of 0 reads
// nothing and damage after the limit goes unseen.
std::string inflate(const Bytes& data, std::uint64_t limit) {
  Bits in{data};
  Bytes out;
  for (;;) {
    if (out.size() >= limit) break;
    std::uint32_t final_block = 0, type = 0;
    if (!in.take(1, final_block) || !in.take(2, type)) return "error: deflate data ran out";
    std::optional<std::string> fault;
    if (type == 0) {
      // Stored data starts on a byte boundary. At most 7 bits are buffered, all from the byte
      // before pos, so dropping them leaves pos at the length field.
      in.buffer = 0;
      in.count = 0;
      if (data.size() - in.pos < 4) return "error: short stored block";
      // The length is two bytes, low byte first. The two bytes after it are stepped over without
      // being compared, and the reader must be as lenient.
      const std::size_t length = data[in.pos] | std::size_t{data[in.pos + 1]} << 8;
      if (data.size() - in.pos - 4 < length) return "error: short stored block";
      // The block is copied whole even if it crosses the limit.
      out.insert(out.end(), data.begin() + static_cast<long>(in.pos + 4),
                 data.begin() + static_cast<long>(in.pos + 4 + length));
      in.pos += 4 + length;
    } else if (type == 1) {
      // Thirty distance symbols of 5 bits leave two of the 32 codes unused, so those end as a bad
      // Huffman code rather than a bad distance code.
      std::vector<std::uint8_t> lit(288, 8), dist(30, 5);
      std::fill(lit.begin() + 144, lit.begin() + 256, 9);
      std::fill(lit.begin() + 256, lit.begin() + 280, 7);
      fault = codes(in, out, build(lit), build(dist), limit);
    } else if (type == 2) {
      std::uint32_t hlit = 0, hdist = 0, hclen = 0;
      if (!in.take(5, hlit) || !in.take(5, hdist) || !in.take(4, hclen)) return "error: deflate data ran out";
      static constexpr int kOrder[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
      std::vector<std::uint8_t> cl(19, 0);
      // Between 4 and 19 lengths are sent, in the order of the table above; those not sent stay 0
      // and have no code.
      for (std::uint32_t i = 0; i < hclen + 4; ++i) {
        std::uint32_t v = 0;
        if (!in.take(3, v)) return "error: deflate data ran out";
        cl[kOrder[i]] = static_cast<std::uint8_t>(v);
      }
      const Table cl_table = build(cl);
      // Literal and distance lengths are one run of numbers, so a repeat may start in the first
      // set and end in the second. They are split only once all are read.
      std::vector<std::uint8_t> lengths(hlit + 257 + hdist + 1, 0);
      for (std::size_t i = 0; i < lengths.size() && !fault;) {
        Symbol s = decode(in, cl_table);
        if (auto* e = std::get_if<std::string>(&s)) return "error: " + *e;
        const int symbol = std::get<int>(s);
        if (symbol < 16) {
          lengths[i++] = static_cast<std::uint8_t>(symbol);
          continue;
        }
        std::uint32_t repeat = 0;
        std::uint8_t value = 0;
        if (symbol == 16 && i == 0) return "error: repeat with no previous length";
        if (symbol == 16) value = lengths[i - 1];
        // Symbol 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18
        // writes 11 to 138 zeros.
        const unsigned bits = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
        if (!in.take(bits, repeat)) return "error: deflate data ran out";
        repeat += symbol == 18 ? 11 : 3;
        // Tested before the writes below, which have no bound of their own.
        if (i + repeat > lengths.size()) return "error: too many code lengths";
        for (std::uint32_t k = 0; k < repeat; ++k) lengths[i++] = value;
      }
      fault = codes(in, out, build({lengths.begin(), lengths.begin() + hlit + 257}),
                    build({lengths.begin() + hlit + 257, lengths.end()}), limit);
    } else {
      return "error: bad deflate block type";
    }
    if (fault) return "error: " + *fault;
    // Output that stops at the limit inside a block that is not final leaves through the test at
    // the top of the loop instead.
    if (final_block) break;
  }
  return std::string(out.begin(), out.end());
}

}  // namespace plain_inflate

// Canonical codes for the lengths, as an encoder assigns them (meaningless
// where the lengths over-subscribe, which the decoders must then agree on).
std::vector<std::uint32_t> canonical_codes(const std::vector<std::uint8_t>& lengths) {
  // For lengths {2, 1, 0, 2} the first codes are 0 for length 1 and 2 for length 2, so symbol 1
  // gets 0, symbol 0 gets binary 10 and symbol 3 gets 11, as decode reads them. A symbol of length
  // 0 keeps code 0, which means nothing; callers must look at the length first.
  std::array<std::uint32_t, 17> count{}, next{};
  for (auto l : lengths) ++count[l];
  count[0] = 0;
  std::uint32_t code = 0;
  for (int bits = 1; bits <= 16; ++bits) next[bits] = code = (code + count[bits - 1]) << 1;
  std::vector<std::uint32_t> codes(lengths.size());
  for (std::size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  return codes;
}

// Writes one random stream, block after block. All choices come from the generator held by
// reference, so the order of the draws fixes the stream: adding or moving a draw changes every
// later stream of the same seed.
struct RandomStreamWriter {
  std::mt19937& random;
  BitWriter w;

  unsigned below(unsigned n) { return static_cast<unsigned>(random() % n); }

  // Code lengths: every symbol of one length, lengths 1, 2, 3... given to
  // random symbols (a few with long codes), or random lengths that may
  // over- or under-subscribe the code.
  std::vector<std::uint8_t> lengths_for(std::size_t n) {
    std::vector<std::uint8_t> lengths(n, 0);
    switch (below(3)) {
      case 0: {
        // The shortest length with room for all n symbols: 5 bits for 30 symbols, 9 for 286. Most
        // such codes are incomplete.
        unsigned bits = 1;
        while ((1u << bits) < n) ++bits;
        for (auto& l : lengths) l = static_cast<std::uint8_t>(bits);
        break;
      }
      case 1: {
        std::size_t used = 1 + below(static_cast<unsigned>(n));
        std::uint8_t bits = 0;
        // A symbol drawn twice keeps its later, longer length, which leaves a gap in the code.
        // Beyond 15 draws the length stays at 15.
        for (std::size_t s = 0; s < used; ++s) {
          bits = static_cast<std::uint8_t>(std::min(15, bits + 1));
          lengths[below(static_cast<unsigned>(n))] = bits;
        }
        break;
      }
      default:
        for (auto& l : lengths) l = static_cast<std::uint8_t>(below(4) == 0 ? 0 : below(16));
    }
    return lengths;
  }

  // Writes up to 39 literals or copies under the given lengths. A symbol with no code is skipped
  // while its extra bits are still written, so the decoders then read other symbols than were
  // meant and must go wrong in the same way.
  void symbols(const std::vector<std::uint8_t>& lit, const std::vector<std::uint8_t>& dist) {
    const auto lit_codes = canonical_codes(lit), dist_codes = canonical_codes(dist);
    const auto put = [&](const std::vector<std::uint8_t>& l, const std::vector<std::uint32_t>& c, unsigned s) {
      if (s < l.size() && l[s]) w.code(c[s], l[s]);
    };
    // Literals first, so that most copies find the bytes they repeat.
    const unsigned n = below(40), literals = below(8);
    for (unsigned i = 0; i < n; ++i) {
      if (i < literals || below(3) != 0) {
        put(lit, lit_codes, below(256));
        continue;
      }
      // One copy in eight draws from a range that includes 286 and 287, which have no extra-bit
      // entry; hence the bound in the line that writes the extra bits.
      const unsigned length_symbol = 257 + below(below(8) == 0 ? 31 : 29);
      put(lit, lit_codes, length_symbol);
      w.bits(random(), length_symbol - 257 < 29 ? plain_inflate::kLengthExtra[length_symbol - 257] : 0);
      // Mostly symbols 0 to 3, distances 1 to 4, which a few literals already cover. The wider
      // draw reaches distances before the start and the refused symbols 30 and 31.
      const unsigned distance_symbol = below(8) == 0 ? below(32) : below(4);
      put(dist, dist_codes, distance_symbol);
      w.bits(random(), distance_symbol < 30 ? plain_inflate::kDistanceExtra[distance_symbol] : 0);
    }
    // One block in eight lacks its end symbol, so decoding runs on into whatever follows.
    if (below(8) != 0) put(lit, lit_codes, 256);
  }

  void block(bool final_block) {
    // Type 3 is drawn one time in sixteen and gets only its header, since decoders stop there.
    const unsigned type = below(16) == 0 ? 3 : below(3);
    w.bits(final_block, 1).bits(type, 2);
    if (type == 0) {
      w.used = 0;  // the block starts on the next byte
      const unsigned length = below(30);
      // A quarter of the stored blocks carry a random complement, which neither decoder may object
      // to.
      const std::uint32_t nlen = below(4) == 0 ? random() : ~length;
      w.out.insert(w.out.end(), {std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(nlen),
                                 std::uint8_t(nlen >> 8)});
      for (unsigned i = 0; i < length; ++i) w.out.push_back(static_cast<std::uint8_t>(random()));
    } else if (type == 1) {
      std::vector<std::uint8_t> lit(288, 8), dist(30, 5);
      std::fill(lit.begin() + 144, lit.begin() + 256, 9);
      std::fill(lit.begin() + 256, lit.begin() + 280, 7);
      symbols(lit, dist);
    } else if (type == 2) {
      // Usually 286 literal and 30 distance symbols, the sets with a meaning; otherwise any count
      // the five-bit fields can hold, up to 288 and 32.
      const unsigned hlit = below(4) == 0 ? below(32) : 29, hdist = below(4) == 0 ? below(32) : 29;
      const unsigned hclen = below(4) == 0 ? below(16) : 15;
      // The code-length code: five bits for every symbol (an incomplete code
      // the decoders take), or random lengths.
      std::vector<std::uint8_t> cl(19, 5);
      if (below(4) == 0)
        for (auto& l : cl) l = static_cast<std::uint8_t>(below(8));
      static constexpr int kOrder[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
      w.bits(hlit, 5).bits(hdist, 5).bits(hclen, 4);
      for (unsigned i = 0; i < hclen + 4; ++i) w.bits(cl[kOrder[i]], 3);
      // Lengths that are not sent count as 0 for the decoder, so they are cleared before the codes
      // are assigned; otherwise both sides would number the codes differently.
      for (unsigned i = hclen + 4; i < 19; ++i) cl[kOrder[i]] = 0;
      const auto cl_codes = canonical_codes(cl);
      std::vector<std::uint8_t> lit = lengths_for(hlit + 257), dist = lengths_for(hdist + 1);
      std::vector<std::uint8_t> all(lit);
      all.insert(all.end(), dist.begin(), dist.end());
      for (std::size_t i = 0; i < all.size();) {
        // Runs of zeros and repeats where they fit, plain lengths otherwise.
        const std::uint8_t l = all[i];
        std::size_t run = 1;
        while (i + run < all.size() && all[i + run] == l && run < 138) ++run;
        unsigned symbol = l;
        std::uint32_t extra = 0;
        unsigned extra_bits = 0;
        // Twenty zeros become symbol 18 with extra 9. Nine equal non-zero lengths at the start
        // become one plain length, then symbol 16 with extra 3 for six more, then two plain ones.
        if (l == 0 && run >= 11) symbol = 18, extra = static_cast<std::uint32_t>(run - 11), extra_bits = 7;
        else if (l == 0 && run >= 3) symbol = 17, extra = static_cast<std::uint32_t>(run - 3), extra_bits = 3;
        else if (i > 0 && all[i - 1] == l && run >= 3)
          symbol = 16, run = std::min<std::size_t>(run, 6), extra = static_cast<std::uint32_t>(run - 3), extra_bits = 2;
        else run = 1;
        // With random code-length lengths the symbol may have no code. It is then left out, and
        // the table the decoder reads differs from the one meant.
        if (cl[symbol]) w.code(cl_codes[symbol], cl[symbol]);
        w.bits(extra, extra_bits);
        i += run;
      }
      symbols(lit, dist);
    }
  }
};

// One stream in ten is plain noise of up to 63 bytes. The rest have one to four blocks, of which
// only the last can be marked final, and one time in six it is not, so decoders look for another
// block.
Bytes random_stream(std::mt19937& random) {
  RandomStreamWriter s{random, {}};
  if (s.below(10) == 0) {
    Bytes noise(s.below(64));
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    return noise;
  }
  const unsigned blocks = 1 + s.below(4);
  for (unsigned b = 0; b < blocks; ++b) s.block(b + 1 == blocks ? s.below(6) != 0 : false);
  Bytes out = std::move(s.w.out);
  // Damage: flipped bits, a cut, trailing bytes.
  if (!out.empty() && s.below(3) == 0)
    for (unsigned n = 1 + s.below(3); n-- > 0;) out[s.below(static_cast<unsigned>(out.size()))] ^= 1u << s.below(8);
  // Cuts at least one byte and may leave the stream empty.
  if (!out.empty() && s.below(5) == 0) out.resize(s.below(static_cast<unsigned>(out.size())));
  if (s.below(5) == 0) out.push_back(static_cast<std::uint8_t>(random()));
  return out;
}

// Takes the model's form, output or "error: " and the message, so one comparison covers both
// success and failure.
std::string reader_outcome(const Bytes& data, std::uint64_t limit) {
  const auto out = inflate(data, limit);
  return out ? std::string(out->begin(), out->end()) : "error: " + out.error();
}

TEST(InflateModel, RandomStreamsDecodeAsThePlainModelDoes) {
  std::mt19937 random(orv::testing::first_model_seed(20270101));
  const std::uint64_t turns = orv::testing::model_seed_count(40000);
  std::uint64_t decoded = 0;
  for (std::uint64_t turn = 0; turn < turns; ++turn) {
    const Bytes data = random_stream(random);
    // A quarter of the turns use a limit of 0 to 63 bytes, which often falls inside a block; the
    // others use 1 MiB.
    const std::uint64_t limit = random() % 4 == 0 ? random() % 64 : std::uint64_t{1} << 20;
    const std::string expected = plain_inflate::inflate(data, limit);
    ASSERT_EQ(reader_outcome(data, limit), expected) << "turn " << turn << ", " << data.size() << " bytes, limit " << limit;
    if (!expected.starts_with("error: ")) ++decoded;
  }
  // The streams reach past the first failures the decoders share.
  if (orv::testing::seeds_tell_shares(turns)) {
    // Agreement alone would also hold if nearly every stream failed at once. Of 40000 turns, more
    // than 4000 must decode.
    EXPECT_GT(decoded, turns / 10);
  }
}

}  // namespace
}  // namespace orv_script::png
