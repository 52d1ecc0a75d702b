#pragma once
// Hand-made PNG and deflate streams for the reader's tests: chunks with
// zero CRCs, zlib streams of stored blocks, and a bit writer for crafted
// Huffman-coded blocks.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orv_script::png::testing {

using Bytes = std::vector<std::uint8_t>;

inline void put_u32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline Bytes chunk(std::string_view type, const Bytes& payload) {
  Bytes out;
  put_u32(out, static_cast<std::uint32_t>(payload.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), payload.begin(), payload.end());
  put_u32(out, 0);  // the reader never checks it
  return out;
}

inline Bytes ihdr(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color_type,
                  std::uint8_t interlace = 0) {
  Bytes payload;
  put_u32(payload, width);
  put_u32(payload, height);
  payload.insert(payload.end(), {depth, color_type, 0, 0, interlace});
  return chunk("IHDR", payload);
}

inline Bytes signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

// A zlib stream holding `raw` in stored blocks (the last one final).
inline Bytes stored_zlib(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(~n));
    out.push_back(static_cast<std::uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  put_u32(out, 0);  // a wrong Adler-32: never read
  return out;
}

// A whole PNG of already filtered rows.
inline Bytes png_file(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color_type,
                      const Bytes& filtered_rows) {
  Bytes out = signature();
  for (const Bytes& part :
       {ihdr(width, height, depth, color_type), chunk("IDAT", stored_zlib(filtered_rows)), chunk("IEND", {})})
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Deflate bits: values least significant bit first, Huffman codes most
// significant bit first.
struct BitWriter {
  Bytes out;
  unsigned used = 0;  // bits used in the last byte

  BitWriter& bits(std::uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      if (used == 0) out.push_back(0);
      out.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << used);
      used = (used + 1) % 8;
    }
    return *this;
  }
  BitWriter& code(std::uint32_t value, unsigned length) {
    for (unsigned i = length; i-- > 0;) bits((value >> i) & 1, 1);
    return *this;
  }
  // A literal or length symbol of the fixed code.
  BitWriter& fixed(unsigned symbol) {
    if (symbol < 144) return code(0x30 + symbol, 8);
    if (symbol < 256) return code(0x190 + symbol - 144, 9);
    if (symbol < 280) return code(symbol - 256, 7);
    return code(0xC0 + symbol - 280, 8);
  }
};

}  // namespace orv_script::png::testing
