// UTF-8 reading on random byte strings, compared with a table-driven
// decoder written from the table of well-formed byte sequences in the
// Unicode standard: each row gives the lead bytes and the range each
// following byte must lie in, which rules out overlong forms, surrogates
// and values past U+10FFFF without any arithmetic.

#include "orv/base/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/testing/model_seeds.hpp"

namespace {

namespace utf8 = orv::utf8;

struct ByteRange {
  unsigned char low, high;
};

struct WellFormedRow {
  ByteRange lead;
  std::vector<ByteRange> trail;
};

const std::vector<WellFormedRow> kWellFormed = {
    {{0x00, 0x7F}, {}},
    {{0xC2, 0xDF}, {{0x80, 0xBF}}},
    {{0xE0, 0xE0}, {{0xA0, 0xBF}, {0x80, 0xBF}}},
    {{0xE1, 0xEC}, {{0x80, 0xBF}, {0x80, 0xBF}}},
    {{0xED, 0xED}, {{0x80, 0x9F}, {0x80, 0xBF}}},
    {{0xEE, 0xEF}, {{0x80, 0xBF}, {0x80, 0xBF}}},
    {{0xF0, 0xF0}, {{0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {{0xF1, 0xF3}, {{0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {{0xF4, 0xF4}, {{0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}},
};

struct ModelCodePoint {
  char32_t value;       // U+FFFD for a byte that begins no well-formed sequence
  std::size_t offset;
  std::size_t length;   // 1 for such a byte
  bool valid;
};

bool in(ByteRange range, unsigned char byte) { return byte >= range.low && byte <= range.high; }

ModelCodePoint model_decode_at(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (const WellFormedRow& row : kWellFormed) {
    if (!in(row.lead, byte(pos))) continue;
    // The lead byte's payload bits: the bits below its highest zero bit.
    const int payload_bits = row.trail.empty() ? 7 : 6 - static_cast<int>(row.trail.size());
    char32_t value = byte(pos) & ((1u << payload_bits) - 1);
    for (std::size_t i = 0; i < row.trail.size(); ++i) {
      if (pos + 1 + i >= text.size() || !in(row.trail[i], byte(pos + 1 + i)))
        return {utf8::kReplacement, pos, 1, false};
      value = (value << 6) | (byte(pos + 1 + i) & 0x3F);
    }
    return {value, pos, row.trail.size() + 1, true};
  }
  return {utf8::kReplacement, pos, 1, false};
}

std::vector<ModelCodePoint> model_decode(std::string_view text) {
  std::vector<ModelCodePoint> out;
  for (std::size_t pos = 0; pos < text.size(); pos += out.back().length) out.push_back(model_decode_at(text, pos));
  return out;
}

bool model_white_space(char32_t cp) {
  // The White_Space property as the Unicode character database lists it.
  static const char32_t kList[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,
                                   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
                                   0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
                                   0x3000};
  for (char32_t w : kList)
    if (w == cp) return true;
  return false;
}

// The standard's own bit layout, written out per length.
std::string model_encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 + cp / 64);
    out += static_cast<char>(0x80 + cp % 64);
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 + cp / 4096);
    out += static_cast<char>(0x80 + cp / 64 % 64);
    out += static_cast<char>(0x80 + cp % 64);
  } else {
    out += static_cast<char>(0xF0 + cp / 262144);
    out += static_cast<char>(0x80 + cp / 4096 % 64);
    out += static_cast<char>(0x80 + cp / 64 % 64);
    out += static_cast<char>(0x80 + cp % 64);
  }
  return out;
}

// Encodes `cp` in `length` bytes whether or not that is its shortest form:
// overlong forms, and surrogates or values past U+10FFFF laid out as usual.
std::string raw_encode(std::uint32_t cp, int length) {
  if (length == 1) return std::string(1, static_cast<char>(cp & 0x7F));
  std::string out(static_cast<std::size_t>(length), '\0');
  for (int i = length - 1; i > 0; --i, cp >>= 6) out[static_cast<std::size_t>(i)] = static_cast<char>(0x80 | (cp & 0x3F));
  const unsigned lead_mark = (0xFF00u >> length) & 0xFF;
  out[0] = static_cast<char>(lead_mark | (cp & (0x7Fu >> length)));
  return out;
}

// Text made of pieces that matter to a decoder: ASCII, white space,
// well-formed sequences of every length, overlong forms, surrogates,
// values past U+10FFFF, sequences cut short, stray continuation bytes and
// bytes that never begin a sequence.
std::string random_utf8_text(std::mt19937_64& rng) {
  std::string text;
  const int pieces = std::uniform_int_distribution<int>(0, 12)(rng);
  const auto pick = [&](std::uint32_t low, std::uint32_t high) {
    return std::uniform_int_distribution<std::uint32_t>(low, high)(rng);
  };
  for (int i = 0; i < pieces; ++i) {
    switch (pick(0, 11)) {
      case 0: text += static_cast<char>(pick(0x00, 0x7F)); break;
      case 1: text += model_encode(static_cast<char32_t>(pick(0x80, 0x7FF))); break;
      case 2: {
        char32_t cp = pick(0x800, 0xFFFF);
        if (cp >= 0xD800 && cp <= 0xDFFF) cp -= 0x800;
        text += model_encode(cp);
        break;
      }
      case 3: text += model_encode(static_cast<char32_t>(pick(0x10000, 0x10FFFF))); break;
      case 4: {  // overlong: a value one length shorter would hold
        const int length = static_cast<int>(pick(2, 4));
        const std::uint32_t limit = length == 2 ? 0x7F : length == 3 ? 0x7FF : 0xFFFF;
        text += raw_encode(pick(0, limit), length);
        break;
      }
      case 5: text += raw_encode(pick(0xD800, 0xDFFF), 3); break;
      case 6: text += raw_encode(pick(0x110000, 0x1FFFFF), 4); break;
      case 7: {  // a well-formed sequence cut short
        const std::string whole = model_encode(static_cast<char32_t>(pick(0x80, 0x10FFFF)));
        text += whole.substr(0, pick(1, static_cast<std::uint32_t>(whole.size() - 1)));
        break;
      }
      case 8: text += static_cast<char>(pick(0x80, 0xBF)); break;
      case 9: text += static_cast<char>(pick(0, 1) ? pick(0xC0, 0xC1) : pick(0xF5, 0xFF)); break;
      case 10: {
        static const char32_t kSpaces[] = {0x09, 0x0A, 0x20, 0x85, 0xA0, 0x1680, 0x2003, 0x2028, 0x3000, 0x200B, 0x1C};
        text += model_encode(kSpaces[pick(0, std::size(kSpaces) - 1)]);
        break;
      }
      default: text += std::string(pick(1, 20), static_cast<char>(pick(0x21, 0x7E))); break;
    }
  }
  return text;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

TEST(Utf8Model, ReadsRandomBytesAsTheTableOfWellFormedSequencesDoes) {
  orv::testing::for_each_model_seed(1, 20000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const std::string text = random_utf8_text(rng);
    const std::vector<ModelCodePoint> model = model_decode(text);
    const auto why = [&] { return "seed " + std::to_string(seed) + ": \"" + escaped(text) + "\""; };

    std::optional<std::size_t> first_invalid;
    std::string sanitized;
    std::size_t utf16 = 0;
    for (const ModelCodePoint& cp : model) {
      if (!cp.valid && !first_invalid) first_invalid = cp.offset;
      sanitized += model_encode(cp.value);
      utf16 += cp.value >= 0x10000 ? 2 : 1;
    }
    ASSERT_EQ(utf8::first_invalid(text), first_invalid) << why();
    ASSERT_EQ(utf8::is_valid(text), !first_invalid) << why();
    ASSERT_EQ(utf8::count_code_points(text), model.size()) << why();
    ASSERT_EQ(utf8::utf16_length(text), utf16) << why();
    ASSERT_EQ(utf8::sanitize(text), sanitized) << why();
    ASSERT_TRUE(utf8::is_valid(sanitized)) << why();
    std::string in_place = text;
    utf8::make_valid(in_place);
    ASSERT_EQ(in_place, sanitized) << why();

    std::size_t i = 0;
    for (auto it = utf8::CodePoints(text).begin(); it != utf8::CodePoints(text).end(); ++it, ++i) {
      ASSERT_LT(i, model.size()) << why();
      ASSERT_EQ(it.offset(), model[i].offset) << why();
      ASSERT_EQ(std::uint32_t{*it}, std::uint32_t{model[i].value}) << why();
    }
    ASSERT_EQ(i, model.size()) << why();

    for (const ModelCodePoint& cp : model) {
      std::size_t pos = cp.offset;
      ASSERT_EQ(std::uint32_t{utf8::decode(text, pos)}, std::uint32_t{cp.value}) << why() << " at " << cp.offset;
      ASSERT_EQ(pos, cp.offset + cp.length) << why() << " at " << cp.offset;
      std::size_t ascii_end = cp.offset;
      while (ascii_end < text.size() && static_cast<unsigned char>(text[ascii_end]) < 0x80) ++ascii_end;
      ASSERT_EQ(utf8::ascii_run_end(text, cp.offset), ascii_end) << why() << " at " << cp.offset;
    }
  });
}

TEST(Utf8Model, TrimsAndCollapsesWhiteSpaceAsTheCodePointsSay) {
  orv::testing::for_each_model_seed(1, 20000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const std::string text = random_utf8_text(rng);
    const std::vector<ModelCodePoint> model = model_decode(text);
    const auto why = [&] { return "seed " + std::to_string(seed) + ": \"" + escaped(text) + "\""; };

    std::size_t begin = 0, end = model.size();
    while (begin < end && model_white_space(model[begin].value)) ++begin;
    while (end > begin && model_white_space(model[end - 1].value)) --end;
    const std::size_t from = begin < model.size() ? model[begin].offset : text.size();
    const std::size_t to = end > begin ? model[end - 1].offset + model[end - 1].length : from;
    ASSERT_EQ(utf8::trim_white_space(text), std::string_view(text).substr(from, to - from)) << why();

    // Words are the runs between white space, kept byte for byte.
    std::vector<std::string> words(1);
    for (const ModelCodePoint& cp : model) {
      if (model_white_space(cp.value)) {
        if (!words.back().empty()) words.emplace_back();
      } else {
        words.back() += text.substr(cp.offset, cp.length);
      }
    }
    std::string collapsed;
    for (const std::string& word : words) {
      if (word.empty()) continue;
      if (!collapsed.empty()) collapsed += ' ';
      collapsed += word;
    }
    ASSERT_EQ(utf8::collapse_white_space(text), collapsed) << why();
  });
}

TEST(Utf8Model, EncodesEveryScalarValueAndReadsItBack) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    const bool scalar = cp < 0xD800 || cp > 0xDFFF;
    const std::string bytes = utf8::encode(cp);
    ASSERT_EQ(bytes, model_encode(scalar ? cp : utf8::kReplacement)) << std::hex << std::uint32_t{cp};
    ASSERT_EQ(utf8::is_white_space(cp), model_white_space(cp)) << std::hex << std::uint32_t{cp};
    std::size_t pos = 0;
    ASSERT_EQ(std::uint32_t{utf8::decode(bytes, pos)}, std::uint32_t{scalar ? cp : utf8::kReplacement}) << std::hex << std::uint32_t{cp};
    ASSERT_EQ(pos, bytes.size()) << std::hex << std::uint32_t{cp};
  }
  for (char32_t cp : {char32_t{0x110000}, char32_t{0x1FFFFF}, char32_t{0x7FFFFFFF}, char32_t{0xFFFFFFFF}})
    EXPECT_EQ(utf8::encode(cp), model_encode(utf8::kReplacement)) << std::hex << std::uint32_t{cp};
}

}  // namespace
