/*
 * Converts between bytes and Base64 text. Encoding indexes the alphabet with six bits at a time;
 * decoding goes through a 256-entry table derived from that same alphabet, so the two cannot drift
 * apart. The decoder takes whole groups in a fast loop and leaves the rest, from the first group
 * holding anything but data, to a slower loop that handles white space, pads and refusals. Neither
 * function keeps state between calls.
 */
#include "orv/process/base64.hpp"

#include <array>

namespace orv_process {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Data values stay below 64, so bit 6 marks every special entry; the fast loop's single test
// depends on it.
enum : std::uint8_t { kSkip = 64, kPad = 65, kInvalid = 66 };

constexpr std::array<std::uint8_t, 256> kDecodeTable = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  for (unsigned char c : {' ', '\t', '\n', '\r'}) table[c] = kSkip;
  table['='] = kPad;
  return table;
}();

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* at = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, at += 4) {
    const std::uint32_t group = std::uint32_t(bytes[i]) << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    at[0] = kAlphabet[group >> 18];
    at[1] = kAlphabet[(group >> 12) & 63];
    at[2] = kAlphabet[(group >> 6) & 63];
    at[3] = kAlphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {  // the pad characters are already in place
    // The missing bytes count as zero: "f" is 0x66, giving indexes 25 and 32, so "Zg" in front of
    // the two pads.
    const std::uint32_t group = std::uint32_t(bytes[i]) << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    at[0] = kAlphabet[group >> 18];
    at[1] = kAlphabet[(group >> 12) & 63];
    if (rest == 2) at[2] = kAlphabet[(group >> 6) & 63];
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  // An upper bound, trimmed at the end: up to three leftover characters give at most two more
  // bytes.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::uint8_t* at = out.data();
  std::uint32_t bits = 0;
  int bit_count = 0;
  std::size_t data = 0, pads = 0;
  // Whole groups of four data characters, the bulk of any real text.
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    const std::uint32_t a = kDecodeTable[static_cast<unsigned char>(text[i])];
    const std::uint32_t b = kDecodeTable[static_cast<unsigned char>(text[i + 1])];
    const std::uint32_t c = kDecodeTable[static_cast<unsigned char>(text[i + 2])];
    const std::uint32_t d = kDecodeTable[static_cast<unsigned char>(text[i + 3])];
    if ((a | b | c | d) >= 64) break;  // white space, a pad or a refusal: go slowly
    const std::uint32_t group = a << 18 | b << 12 | c << 6 | d;
    at[0] = std::uint8_t(group >> 16);
    at[1] = std::uint8_t(group >> 8);
    at[2] = std::uint8_t(group);
    at += 3;
    data += 4;
  }
  for (unsigned char c : text.substr(i)) {
    const std::uint8_t value = kDecodeTable[c];
    if (value == kSkip) continue;
    if (value == kPad) {
      ++pads;
      continue;
    }
    if (value == kInvalid || pads > 0) return std::nullopt;
    ++data;
    bits = (bits << 6) | value;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      *at++ = std::uint8_t(bits >> bit_count);
    }
  }
  // A lone character in the last group cannot carry a whole byte.
  if (data % 4 == 1) return std::nullopt;
  // "Zm9v====" has four data characters and four pads, together a multiple of four, so only the
  // limit on pads refuses it.
  if (pads > 0 && (pads >= 3 || (data + pads) % 4 != 0)) return std::nullopt;
  out.resize(static_cast<std::size_t>(at - out.data()));
  return out;
}

}  // namespace orv_process
