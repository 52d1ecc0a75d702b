/*
 * Checks colour parsing, tint parsing and plain decimal output, first with fixed cases and then
 * with random input. The random tests compare the library with small models written here:
 * plain_from_scientific bounds the length of a decimal text, and model_parse_color splits a text,
 * tells hex from numbers and converts the pieces by itself. Each generator has a constant seed, so
 * a failure comes back when the same build runs again, and the random loops end at the first
 * failure. A change to the reading rules has to be made in the model as well as in the fixed
 * table.
 */
#include "orv/geometry/color_parse.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "orv/geometry/contrast.hpp"
#include "orv/geometry/decimal.hpp"
#include "orv/geometry/tint.hpp"

namespace {

using orv_geometry::parse_color;
using orv_geometry::Rgba;

// An empty expected value means that the text must be refused.
struct ParseCase {
  std::string_view text;
  std::optional<Rgba> expected;
};

// Single hex digits are divided by 15 and pairs by 255, so "a" is 10/15 and "1e" is 30/255.
// Decimals are clamped, not refused: "2 -1 0.5" reads as 1, 0, 0.5.
const ParseCase kParseCases[] = {
    {"#FFF", Rgba{1, 1, 1, 1}},
    {"fff", Rgba{1, 1, 1, 1}},
    {"#ffffff", Rgba{1, 1, 1, 1}},
    {"#FFFFFFFF", Rgba{1, 1, 1, 1}},
    {"1 1 1", Rgba{1, 1, 1, 1}},
    {"#0000", Rgba{0, 0, 0, 0}},
    {"  #1e90ff\t", Rgba{30 / 255.0, 144 / 255.0, 1, 1}},
    {"\u3000#1e90ff\u00a0", Rgba{30 / 255.0, 144 / 255.0, 1, 1}},
    {"#12345678", Rgba{0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 0x78 / 255.0}},
    {"#a1b8", Rgba{10 / 15.0, 1 / 15.0, 11 / 15.0, 8 / 15.0}},
    {"100", Rgba{1 / 15.0, 0, 0, 1}},  // all hex digits: never read as a number
    {"2 -1 0.5", Rgba{1, 0, 0.5, 1}},
    {"0.25  0.5\u20030.75 +0.5", Rgba{0.25, 0.5, 0.75, 0.5}},
    {"nan INF -Infinity", Rgba{0, 1, 0, 1}},
    {"1e-1 2E0 0", Rgba{0.1, 1, 0, 1}},
    {"#12345", std::nullopt},
    {"#", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"#12 34 56", std::nullopt},
    {"0 0 0 0 0", std::nullopt},
    {"0 0", std::nullopt},
    {"0 0 x", std::nullopt},
    {"#ggg", std::nullopt},
    {"0x1 0 0", std::nullopt},
};

TEST(ParseColor, ReadsHexAndDecimalForms) {
  for (const auto& [text, expected] : kParseCases) {
    EXPECT_EQ(parse_color(text), expected) << '"' << text << '"';
  }
}

TEST(ParseColor, ReadsBackWhatToStringWrites) {
  const Rgba colors[] = {{1, 0.5, 0, 1}, {0.1, 0.2, 0.3, 0.4}, {1e-7, 0.999999999, 1 / 3.0, 0}};
  for (const Rgba& color : colors) {
    std::string text = color.to_string();
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    // Exact equality is fair even for 1/3, since the shortest text still reads back as the same
    // double.
    EXPECT_EQ(parse_color(text), color) << text;
  }
  EXPECT_EQ((Rgba{1, 0.5, 0, 1}.to_string()), "1 0.5 0 1");
  EXPECT_EQ((Rgba{1e-7, 0, 0, 1}.to_string()), "0.0000001 0 0 1");
}

TEST(PlainDecimal, NeverUsesAnExponent) {
  EXPECT_EQ(orv_geometry::plain_decimal(1e21), "1000000000000000000000");
  EXPECT_EQ(orv_geometry::plain_decimal(-1.5), "-1.5");
  EXPECT_EQ(orv_geometry::plain_decimal(std::nan("")), "NaN");
  EXPECT_EQ(orv_geometry::plain_decimal(-INFINITY), "-inf");
  std::string tiny = orv_geometry::plain_decimal(-4.9406564584124654e-324);
  EXPECT_EQ(tiny.substr(0, 3), "-0.");
  EXPECT_EQ(tiny.size(), 3 + 323 + 1);  // 323 zeros before the "5" of 5e-324
}

// Random doubles of every kind: any bit pattern (subnormals, huge, -0),
// short decimals whose last digit is a tie, and integers near 2^53.
double random_double(std::mt19937_64& random) {
  switch (random() % 4) {
    // This may give NaN or an infinity, so a caller that needs finite values has to filter them.
    case 0: return std::bit_cast<double>(random());
    case 1:
      // The cast to a signed type comes before the subtraction, which would otherwise wrap around
      // for values below 1'000'000.
      return double(std::int64_t(random() % 2'000'001) - 1'000'000) / std::pow(10.0, double(random() % 12));
    // An integer below 2^53 fits a double exactly, and ldexp changes only its exponent, here by
    // -100 to 99.
    case 2: return std::ldexp(double(random() % (1ull << 53)), int(random() % 200) - 100);
    // Spans 2^53 - 20 to 2^53 + 19. Above 2^53 odd integers have no double of their own, so 2^53 +
    // 1 becomes 2^53.
    default: return double((1ull << 53) - 20 + random() % 40) * (random() % 2 ? 1 : -1);
  }
}

// The shortest scientific digits written out in plain form: as short as
// the plain form can be and still read back.
std::string plain_from_scientific(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  std::string_view text(buffer, end);
  std::string sign(text.starts_with('-') ? "-" : "");
  if (!sign.empty()) text.remove_prefix(1);
  // The value must be finite: the texts of infinity and NaN hold no 'e' to split at.
  const std::size_t e = text.find('e');
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  std::string digits(text.substr(0, e));
  if (digits.size() > 1) digits.erase(1, 1);  // the point
  // 1.25e-3 has digits "125" and point -2, giving "0.00125"; 1.25e1 has point 2, giving "12.5";
  // 1.5e3 has point 4, giving "1500".
  const int point = exponent + 1;              // digits before the point
  if (point <= 0) return sign + "0." + std::string(-point, '0') + digits;
  if (std::size_t(point) >= digits.size()) return sign + digits + std::string(point - digits.size(), '0');
  return sign + digits.substr(0, point) + "." + digits.substr(point);
}

TEST(PlainDecimal, RandomDoublesReadBackFromTheShortestPlainText) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000 && !HasFailure(); ++i) {
    const double value = random_double(random);
    if (!std::isfinite(value)) continue;
    const std::string text = orv_geometry::plain_decimal(value);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    double back = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    // Comparing bits tells -0 from 0, which == treats as equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;
    // Only lengths are compared, because a large value can have several digit strings of equal
    // length that read back as it.
    EXPECT_LE(text.size(), plain_from_scientific(value).size()) << text;
  }
  EXPECT_EQ(orv_geometry::plain_decimal(-0.0), "-0");
  EXPECT_EQ(orv_geometry::plain_decimal(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(orv_geometry::plain_decimal(9007199254740993.0), "9007199254740992");
}

// Colour texts as the reading rules describe them, built from pieces a
// hand or an environment variable may give: digits, hex letters, signs,
// points, exponents, the words, ASCII and Unicode white space, stray and
// broken UTF-8.
bool model_white_space_at(std::string_view text, std::size_t at, std::size_t& length) {
  // No entry is the start of another, so at most one can match and their order does not matter.
  static const std::string_view kWhiteSpace[] = {
      "\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80",
      "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
      "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
      "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (std::string_view space : kWhiteSpace) {
    if (text.substr(at).starts_with(space)) {
      // Set only on a match; the caller must not use it otherwise.
      length = space.size();
      return true;
    }
  }
  return false;
}

// The pieces are views into text, so its storage must outlive them. Runs of white space give no
// empty pieces, because a piece is stored only when at has moved past start.
std::vector<std::string_view> model_split(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t at = 0, start = 0, length = 0;
  while (at < text.size()) {
    if (model_white_space_at(text, at, length)) {
      if (at > start) pieces.push_back(text.substr(start, at - start));
      at += length;
      start = at;
    } else {
      // Going on by one byte also gets past broken UTF-8. In valid text it cannot match inside a
      // character, as each multi-byte entry begins with a lead byte.
      ++at;
    }
  }
  // The last piece has no white space after it to trigger the push inside the loop.
  if (at > start) pieces.push_back(text.substr(start, at - start));
  return pieces;
}

std::optional<double> model_number(std::string_view piece) {
  std::string_view body = piece;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  // Reading piece[0] is fine here: a body that matches is not empty, so neither is the piece.
  if (lower(body) == "inf" || lower(body) == "infinity") return piece[0] == '-' ? 0.0 : 1.0;
  if (lower(body) == "nan") return 0.0;
  std::size_t at = 0, digits = 0;
  auto run = [&] {
    std::size_t n = 0;
    while (at < body.size() && std::isdigit(static_cast<unsigned char>(body[at]))) ++at, ++n;
    return n;
  };
  digits += run();
  // The comma puts both steps under the if. Digits on either side of the point are counted
  // together, so "5." and "+.25" pass while "." fails.
  if (at < body.size() && body[at] == '.') ++at, digits += run();
  if (digits == 0) return std::nullopt;
  if (at < body.size() && (body[at] == 'e' || body[at] == 'E')) {
    ++at;
    if (at < body.size() && (body[at] == '+' || body[at] == '-')) ++at;
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
    if (run() == 0) return std::nullopt;
  }
  // "0x1" stops at the 'x' and is refused here, before strtod could read it as hexadecimal.
  if (at != body.size()) return std::nullopt;
  // Out-of-range input needs no case of its own: strtod turns "1e999" into infinity, which clamps
  // to 1, and "-1e-999" into a value at or next to 0, which clamps to 0.
  const double value = std::strtod(std::string(piece).c_str(), nullptr);
  return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

std::optional<Rgba> model_parse_color(std::string_view text) {
  const std::vector<std::string_view> pieces = model_split(text);
  // A lone piece made of hex digits is settled in this block, even when its length is wrong. Any
  // other lone piece falls through and fails the count below.
  if (pieces.size() == 1) {
    std::string_view hex = pieces[0];
    if (hex.starts_with('#')) hex.remove_prefix(1);
    if (!hex.empty() && hex.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos) {
      auto value = [&](std::size_t at, std::size_t n) {
        return double(std::stoi(std::string(hex.substr(at, n)), nullptr, 16));
      };
      auto digit = [&](std::size_t i) { return value(i, 1); };
      // Pair i starts at character 2 * i: in "1e90ff", pair(1) is "90", which is 144.
      auto pair = [&](std::size_t i) { return value(2 * i, 2); };
      switch (hex.size()) {
        case 3: return Rgba{digit(0) / 15, digit(1) / 15, digit(2) / 15, 1};
        case 4: return Rgba{digit(0) / 15, digit(1) / 15, digit(2) / 15, digit(3) / 15};
        case 6: return Rgba{pair(0) / 255, pair(1) / 255, pair(2) / 255, 1};
        case 8: return Rgba{pair(0) / 255, pair(1) / 255, pair(2) / 255, pair(3) / 255};
        default: return std::nullopt;
      }
    }
  }
  if (pieces.size() < 3 || pieces.size() > 4) return std::nullopt;
  // The last entry is the alpha that stays when there are only three pieces.
  double values[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    auto value = model_number(pieces[i]);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  return Rgba{values[0], values[1], values[2], values[3]};
}

TEST(ParseColor, RandomTextsReadAsThePlainReadingRulesSay) {
  const std::string_view kSpaces[] = {" ",        "  ",           "\t",          "\n",
                                      "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\xAF", "\xC2\x85"};
  const std::string_view kNumbers[] = {"0", "1", "0.5", "+.25", "-2", "1e-3", "5.", "2E+0", "nan", "-Inf",
                                       "infinity", "1e999", "-1e-999", "007", "100"};
  // Holds lone lead bytes and cut-off sequences, which can join with neighbouring bytes or split a
  // number.
  const std::string_view kNoise[] = {"#", "f", "A", "e", ".", "-", "+", "x", "0x1", ".e1", "\xC2", "\xE2\x80",
                                     "\xFF", "\xC3\xA9", " ", "\xC2\xA0"};
  const std::string_view kHex = "0123456789abcdefABCDEF";
  std::mt19937_64 random(5);
  auto pick = [&](const auto& list) { return std::string(list[random() % std::size(list)]); };
  for (int i = 0; i < 30000 && !HasFailure(); ++i) {
    std::string text = random() % 2 ? pick(kSpaces) : "";
    if (random() % 2) {
      if (random() % 3) text += '#';
      // One to nine digits, so lengths that no hex form has come up too.
      for (std::size_t n = 1 + random() % 9; n > 0; --n) text += kHex[random() % kHex.size()];
    } else {
      // Two to five numbers, so both too few and too many are tried.
      for (std::size_t n = 2 + random() % 4; n > 0; --n)
        text += pick(kNumbers) + (n > 1 ? pick(kSpaces) : "");
    }
    if (random() % 2) text += pick(kSpaces);
    // The coin is tossed again before each insertion, so two are rarer than one. The position
    // counts bytes and may fall inside a multi-byte space, breaking it.
    for (std::size_t n = random() % 3; n > 0 && random() % 2; --n)
      text.insert(random() % (text.size() + 1), pick(kNoise));
    EXPECT_EQ(parse_color(text), model_parse_color(text)) << '"' << text << '"';
  }
}

TEST(ParseColor, ReadsBackTheTextOfAnyColour) {
  std::mt19937_64 random(3);
  for (int i = 0; i < 5000 && !HasFailure(); ++i) {
    auto component = [&] {
      // Two in three components lie in 0..1 with at most six decimals; the others may be any
      // double, NaN included.
      return random() % 3 ? double(random() % 1'000'001) / 1e6 : random_double(random);
    };
    const Rgba color{component(), component(), component(), component()};
    auto unit = [](double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); };
    // Writing does not clamp but reading does, so the colour read back is the clamped one.
    const Rgba read{unit(color.r), unit(color.g), unit(color.b), unit(color.a)};
    EXPECT_EQ(parse_color(color.to_string()), read) << color.to_string();
  }
}

using orv_geometry::parse_tint;
using orv_geometry::Tint;

TEST(ParseTint, SplitsAtTheFirstSlashAndNeedsHashOnBothSides) {
  EXPECT_EQ(parse_tint("#ff0000 / #00ff00"), (Tint{{1, 0, 0, 1}, {0, 1, 0, 1}}));
  // The alphas 80 and 00 are both replaced by 1, and the outer spaces are ignored.
  EXPECT_EQ(parse_tint(" #ff000080/#00ff0000 "), (Tint{{1, 0, 0, 1}, {0, 1, 0, 1}}));
  // "1 0 0" is a colour to parse_color, but a tint refuses it for want of a '#'.
  const std::string_view rejected[] = {"#ff0000/", "/#00ff00", "ff0000/#00ff00", "#ff0000/#0f/0",
                                       "1 0 0", "", "  ", "#", "#xyz"};
  for (std::string_view text : rejected) EXPECT_EQ(parse_tint(text), std::nullopt) << text;
}

TEST(ParseTint, OneColourGetsAReadableDarkCounterpart) {
  auto tint = parse_tint("#ff000080");
  ASSERT_TRUE(tint);
  EXPECT_EQ(tint->light, (Rgba{1, 0, 0, 1}));
  // The expected value starts from opaque red, so alpha has to be dropped before the contrast
  // step.
  EXPECT_EQ(tint->dark, orv_geometry::ensure_contrast({1, 0, 0, 1}, orv_geometry::kTintDarkBackground));
  // Plain red falls short of the required contrast on this background, so a dark colour equal to
  // the light one would mean that no adjustment took place.
  EXPECT_NE(tint->dark, tint->light);
  EXPECT_EQ(tint->dark.a, 1);
}

}  // namespace
