// Deflate decoding for the PNG reader. Codes are looked up in a table of
// the first kFastBits bits; longer codes, and codes read so close to the end
// of the input that fewer bits remain, go bit by bit through the canonical
// decoder. That decoder also decides every failure, so the table changes
// the speed and never the answer.

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "orv/script/png_reader.hpp"

namespace orv_script::png {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The output's first reservation, whatever the limit, and no more than the
// input can expand to (a byte of codes yields at most 1032 bytes; a stored
// block at most its own length).
constexpr std::uint64_t kMaxReserve = std::uint64_t{64} << 20;
constexpr std::uint64_t kMaxExpansion = 1032;
constexpr unsigned kFastBits = 10;

enum class Fault : std::uint8_t {
  None,
  RanOut,
  BadBlockType,
  ShortStored,
  RepeatWithoutLength,
  TooManyLengths,
  BadCode,
  BadSymbol,
  BadLength,
  BadDistance,
  DistanceBeforeStart,
};

std::string_view message(Fault fault) {
  switch (fault) {
    case Fault::RanOut: return "deflate data ran out";
    case Fault::BadBlockType: return "bad deflate block type";
    case Fault::ShortStored: return "short stored block";
    case Fault::RepeatWithoutLength: return "repeat with no previous length";
    case Fault::TooManyLengths: return "too many code lengths";
    case Fault::BadCode: return "bad Huffman code";
    case Fault::BadSymbol: return "bad Huffman symbol";
    case Fault::BadLength: return "bad length code";
    case Fault::BadDistance: return "bad distance code";
    case Fault::DistanceBeforeStart: return "distance before the start";
    case Fault::None: break;
  }
  return "";
}

// Bits least significant first, loaded a whole byte at a time above the
// valid ones.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> input) : input_(input) {}

  bool has(unsigned n) {
    if (count_ < n) refill();
    return count_ >= n;
  }
  std::uint64_t peek() const { return bits_; }
  void drop(unsigned n) {
    bits_ >>= n;
    count_ -= n;
  }
  // Up to 32 bits; false when the input ran out.
  bool take(unsigned n, std::uint32_t& value) {
    if (!has(n)) return false;
    value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1));
    drop(n);
    return true;
  }
  // A stored block starts on a byte boundary: the rest of the current byte
  // is dropped and the whole bytes already loaded are handed back.
  void align_to_byte() {
    position_ -= count_ / 8;
    bits_ = 0;
    count_ = 0;
  }
  std::span<const std::uint8_t> rest() const { return input_.subspan(position_); }
  void skip_bytes(std::size_t n) { position_ += n; }

 private:
  void refill() {
    while (count_ <= 56 && position_ < input_.size()) {
      bits_ |= std::uint64_t{input_[position_++]} << count_;
      count_ += 8;
    }
  }

  std::span<const std::uint8_t> input_;
  std::size_t position_ = 0;
  std::uint64_t bits_ = 0;
  unsigned count_ = 0;
};

// A fast entry holds symbol << 4 | code length; length 0 sends the code to
// the canonical decoder.
constexpr std::uint16_t kUnset = 0;
constexpr std::uint16_t kCanonical = 0xFFF0;

struct HuffmanTable {
  std::array<std::uint16_t, 16> counts{};  // codes per length; counts[0] kept 0
  std::vector<std::uint16_t> symbols;      // by code length, then by symbol
  std::array<std::uint16_t, 1u << kFastBits> fast{};

  static HuffmanTable build(std::span<const std::uint8_t> lengths);
};

unsigned reversed(unsigned code, unsigned length) {
  unsigned out = 0;
  for (unsigned i = 0; i < length; ++i, code >>= 1) out = (out << 1) | (code & 1);
  return out;
}

HuffmanTable HuffmanTable::build(std::span<const std::uint8_t> lengths) {
  HuffmanTable table;
  table.symbols.assign(lengths.size(), 0);
  for (const std::uint8_t length : lengths) ++table.counts[length];
  std::array<std::uint16_t, 16> offsets{};
  for (unsigned n = 1; n < 15; ++n) offsets[n + 1] = static_cast<std::uint16_t>(offsets[n] + table.counts[n]);
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol)
    if (lengths[symbol] != 0) table.symbols[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
  table.counts[0] = 0;

  // The same walk as the canonical decoder, so that each short bit pattern
  // maps to exactly the symbol that decoder would find: the shortest length
  // at which the pattern matches wins.
  int first = 0;
  int index = 0;
  for (unsigned length = 1; length <= kFastBits; ++length) {
    const int count = table.counts[length];
    const int end = std::min(first + count, 1 << length);
    for (int code = first; code < end; ++code) {
      const auto at = static_cast<std::size_t>(index + code - first);
      const std::uint16_t entry =
          at < table.symbols.size() ? static_cast<std::uint16_t>(table.symbols[at] << 4 | length) : kCanonical;
      for (unsigned pattern = reversed(static_cast<unsigned>(code), length); pattern < table.fast.size();
           pattern += 1u << length)
        if (table.fast[pattern] == kUnset) table.fast[pattern] = entry;
    }
    index += count;
    first = (first + count) * 2;
  }
  return table;
}

// A symbol, or a fault as a negative number.
int fault_code(Fault fault) { return -static_cast<int>(fault); }
Fault as_fault(int code) { return static_cast<Fault>(-code); }

// Canonical decoding, one bit at a time (codes read most significant bit
// first). Signed arithmetic: `code - count` may go below `first`.
int huffman_decode_slow(BitReader& in, const HuffmanTable& table) {
  int code = 0;
  int first = 0;
  int index = 0;
  for (unsigned length = 1; length <= 15; ++length) {
    std::uint32_t bit = 0;
    if (!in.take(1, bit)) return fault_code(Fault::RanOut);
    code |= static_cast<int>(bit);
    const int count = table.counts[length];
    if (code - count < first) {
      const auto at = static_cast<std::size_t>(index + code - first);
      if (at >= table.symbols.size()) return fault_code(Fault::BadSymbol);
      return table.symbols[at];
    }
    index += count;
    first = (first + count) * 2;
    code *= 2;
  }
  return fault_code(Fault::BadCode);
}

inline int huffman_decode(BitReader& in, const HuffmanTable& table) {
  if (in.has(kFastBits)) {
    const std::uint16_t entry = table.fast[in.peek() & ((1u << kFastBits) - 1)];
    if (const unsigned length = entry & 15; length != 0) {
      in.drop(length);
      return entry >> 4;
    }
  }
  return huffman_decode_slow(in, table);
}

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                         33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Room for `n` more bytes, doubling as the vector would but never beyond
// the limit and the longest block that may cross it: doubling past the
// limit would reserve twice what any image can need.
void make_room(Bytes& out, std::size_t n, std::uint64_t limit) {
  if (out.capacity() - out.size() >= n) return;
  constexpr std::uint64_t kCrossing = 65535;  // a stored block, longer than any match
  const std::uint64_t doubled = std::min<std::uint64_t>(2 * std::uint64_t{out.capacity()}, limit) + kCrossing;
  out.reserve(static_cast<std::size_t>(std::max<std::uint64_t>(out.size() + n, doubled)));
}

Fault inflate_codes(BitReader& in, Bytes& out, const HuffmanTable& literals, const HuffmanTable& distances,
                    std::uint64_t limit) {
  while (out.size() < limit) {
    int symbol = huffman_decode(in, literals);
    if (symbol < 0) return as_fault(symbol);
    if (symbol < 256) {
      make_room(out, 1, limit);
      out.push_back(static_cast<std::uint8_t>(symbol));
      continue;
    }
    if (symbol == 256) return Fault::None;
    symbol -= 257;
    if (symbol >= 29) return Fault::BadLength;
    std::uint32_t extra = 0;
    if (!in.take(kLengthExtra[symbol], extra)) return Fault::RanOut;
    const std::size_t length = kLengthBase[symbol] + extra;

    symbol = huffman_decode(in, distances);
    if (symbol < 0) return as_fault(symbol);
    if (symbol >= 30) return Fault::BadDistance;
    if (!in.take(kDistanceExtra[symbol], extra)) return Fault::RanOut;
    const std::size_t distance = kDistanceBase[symbol] + extra;
    if (distance > out.size()) return Fault::DistanceBeforeStart;

    const std::size_t at = out.size();
    make_room(out, length, limit);
    out.resize(at + length);
    std::uint8_t* bytes = out.data();
    if (distance >= length) {
      std::memcpy(bytes + at, bytes + at - distance, length);
    } else {
      // A short distance repeats a pattern: each copy ends where it writes,
      // and what it wrote doubles the next one.
      std::uint8_t* to = bytes + at;
      const std::uint8_t* from = to - distance;
      for (std::size_t left = length, span = distance; left > 0; span *= 2) {
        const std::size_t n = std::min(span, left);
        std::memcpy(to, from, n);
        to += n;
        left -= n;
      }
    }
  }
  return Fault::None;
}

Fault stored_block(BitReader& in, Bytes& out, std::uint64_t limit) {
  in.align_to_byte();
  const std::span<const std::uint8_t> rest = in.rest();
  if (rest.size() < 4) return Fault::ShortStored;
  // NLEN is not compared: nothing here depends on it.
  const std::size_t length = rest[0] | std::size_t{rest[1]} << 8;
  if (rest.size() - 4 < length) return Fault::ShortStored;
  make_room(out, length, limit);
  out.insert(out.end(), rest.begin() + 4, rest.begin() + 4 + static_cast<std::ptrdiff_t>(length));
  in.skip_bytes(4 + length);
  return Fault::None;
}

// Built once: an empty fixed block is ten bits, so building the tables for
// each one would make a stream of them cost thousands of steps a byte.
Fault fixed_block(BitReader& in, Bytes& out, std::uint64_t limit) {
  static const HuffmanTable literals = [] {
    std::array<std::uint8_t, 288> lengths{};
    std::fill(lengths.begin(), lengths.begin() + 144, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    std::fill(lengths.begin() + 280, lengths.end(), 8);
    return HuffmanTable::build(lengths);
  }();
  static const HuffmanTable distances = [] {
    std::array<std::uint8_t, 30> lengths{};
    lengths.fill(5);
    return HuffmanTable::build(lengths);
  }();
  return inflate_codes(in, out, literals, distances, limit);
}

constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

Fault dynamic_block(BitReader& in, Bytes& out, std::uint64_t limit) {
  std::uint32_t literal_count = 0, distance_count = 0, code_length_count = 0;
  if (!in.take(5, literal_count) || !in.take(5, distance_count) || !in.take(4, code_length_count)) return Fault::RanOut;
  literal_count += 257;
  distance_count += 1;
  code_length_count += 4;

  std::array<std::uint8_t, 19> code_lengths{};
  for (std::uint32_t i = 0; i < code_length_count; ++i) {
    std::uint32_t length = 0;
    if (!in.take(3, length)) return Fault::RanOut;
    code_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(length);
  }
  const HuffmanTable code_length_table = HuffmanTable::build(code_lengths);

  std::vector<std::uint8_t> lengths(literal_count + distance_count, 0);
  for (std::size_t i = 0; i < lengths.size();) {
    const int symbol = huffman_decode(in, code_length_table);
    if (symbol < 0) return as_fault(symbol);
    if (symbol < 16) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t value = 0;
    std::uint32_t repeat = 0;
    if (symbol == 16) {
      if (i == 0) return Fault::RepeatWithoutLength;
      value = lengths[i - 1];
      if (!in.take(2, repeat)) return Fault::RanOut;
      repeat += 3;
    } else if (symbol == 17) {
      if (!in.take(3, repeat)) return Fault::RanOut;
      repeat += 3;
    } else {
      if (!in.take(7, repeat)) return Fault::RanOut;
      repeat += 11;
    }
    if (i + repeat > lengths.size()) return Fault::TooManyLengths;
    std::fill_n(lengths.begin() + static_cast<std::ptrdiff_t>(i), repeat, value);
    i += repeat;
  }
  const std::span<const std::uint8_t> all(lengths);
  return inflate_codes(in, out, HuffmanTable::build(all.first(literal_count)),
                       HuffmanTable::build(all.subspan(literal_count)), limit);
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> inflate(std::span<const std::uint8_t> data, std::uint64_t limit) {
  Bytes out;
  out.reserve(static_cast<std::size_t>(std::min({limit, kMaxReserve, data.size() * kMaxExpansion})));
  BitReader in(data);
  for (;;) {
    if (out.size() >= limit) return out;
    std::uint32_t final_block = 0, type = 0;
    if (!in.take(1, final_block) || !in.take(2, type)) return std::unexpected(std::string(message(Fault::RanOut)));
    Fault fault = Fault::None;
    switch (type) {
      case 0: fault = stored_block(in, out, limit); break;
      case 1: fault = fixed_block(in, out, limit); break;
      case 2: fault = dynamic_block(in, out, limit); break;
      default: fault = Fault::BadBlockType;
    }
    if (fault != Fault::None) return std::unexpected(std::string(message(fault)));
    if (final_block) return out;
  }
}

}  // namespace orv_script::png
