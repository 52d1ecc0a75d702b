// Number reading and writing on random texts and values, compared with a
// model: the decimal grammar checked character by character and the C
// library's strtod for the value; shortest writing checked by reading the
// text back and against the fewest significant digits printf needs.

#include "orv/base/number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "orv/testing/model_seeds.hpp"

namespace {

namespace number = orv::number;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// sign? (digits ("." digits?)? | "." digits) (("e" | "E") sign? digits)?
bool model_decimal_grammar(std::string_view text, bool allow_plus) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || (allow_plus && text[i] == '+'))) ++i;
  std::size_t mantissa_digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++mantissa_digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == text.size();
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<double> model_parse_double(std::string_view text, number::DoubleSyntax syntax) {
  if (syntax.allow_whitespace) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  }
  if (syntax.allow_inf_nan) {
    std::string_view word = text;
    bool negative = false;
    if (!word.empty() && (word.front() == '-' || (syntax.allow_plus && word.front() == '+'))) {
      negative = word.front() == '-';
      word.remove_prefix(1);
    }
    const std::string name = lower(word);
    if (name == "inf" || name == "infinity")
      return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (name == "nan") return std::numeric_limits<double>::quiet_NaN();
  }
  if (!model_decimal_grammar(text, syntax.allow_plus)) return std::nullopt;
  // strtod reads the sign itself; its result is the value rounded to
  // nearest, infinity past the largest double, a subnormal or zero below
  // the smallest normal one.
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

std::string random_number_text(std::mt19937_64& rng) {
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  const auto digits = [&](int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + pick(0, 9));
    return out;
  };
  std::string text;
  switch (pick(0, 3)) {
    case 0: {  // any string over the alphabet of numbers
      static const char kAlphabet[] = "0123456789.eE+- \t\nxXpinfatyINF_,";
      for (int i = pick(0, 10); i > 0; --i) text += kAlphabet[pick(0, sizeof kAlphabet - 2)];
      break;
    }
    case 1: {  // the words, in any case, signed or not
      static const char* const kWords[] = {"inf", "infinity", "nan", "in", "infin", "nan(1)", "0x1p3", "0x10", "1_000"};
      text = kWords[pick(0, std::size(kWords) - 1)];
      for (char& c : text)
        if (pick(0, 1)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (pick(0, 1)) text.insert(0, pick(0, 1) ? "-" : "+");
      break;
    }
    default: {  // numbers, often of extreme size or length
      if (pick(0, 2) == 0) text += pick(0, 1) ? '-' : '+';
      const int zeros = pick(0, 3) == 0 ? pick(0, 400) : 0;
      const int point_at = pick(0, 3);
      text += point_at == 0 ? "" : digits(pick(0, 25));
      if (pick(0, 1)) text += "." + std::string(static_cast<std::size_t>(zeros), '0') + digits(pick(0, 25));
      if (pick(0, 1)) {
        text += pick(0, 1) ? 'e' : 'E';
        if (pick(0, 1)) text += pick(0, 1) ? '-' : '+';
        const int magnitude = pick(0, 4);
        text += std::to_string(magnitude == 0 ? pick(0, 9) : magnitude == 1 ? pick(280, 330) : magnitude == 2 ? pick(0, 700) : pick(0, 1) ? pick(0, 99999) : 0);
        if (pick(0, 10) == 0) text += digits(pick(0, 30));
      }
      break;
    }
  }
  if (pick(0, 4) == 0) text.insert(0, pick(0, 1) ? " " : "\t");
  if (pick(0, 4) == 0) text += pick(0, 1) ? " " : "\r\n";
  return text;
}

bool same_double(std::optional<double> a, std::optional<double> b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (std::isnan(*a) || std::isnan(*b)) return std::isnan(*a) && std::isnan(*b);
  return std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

std::string shown(std::optional<double> value) {
  if (!value) return "nothing";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", *value);
  return buffer;
}

TEST(NumberModel, ReadsRandomTextsAsTheGrammarAndStrtodDo) {
  orv::testing::for_each_model_seed(1, 30000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const std::string text = random_number_text(rng);
    const number::DoubleSyntax syntax{.allow_plus = (rng() & 1) != 0,
                                      .allow_inf_nan = (rng() & 2) != 0,
                                      .allow_whitespace = (rng() & 4) != 0};
    const auto got = number::parse_double(text, syntax);
    const auto want = model_parse_double(text, syntax);
    ASSERT_TRUE(same_double(got, want))
        << "seed " << seed << ": \"" << text << "\" plus " << syntax.allow_plus << " inf/nan "
        << syntax.allow_inf_nan << " blanks " << syntax.allow_whitespace << ": got " << shown(got)
        << ", want " << shown(want);
  });
}

// The fewest significant digits of a correctly rounded form that reads back
// to `value`; a shortest form may be one digit shorter still, when a digit
// string that is not the nearest one also lies within rounding distance.
int fewest_digits(double value) {
  char buffer[64];
  for (int precision = 0;; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
    if (std::strtod(buffer, nullptr) == value) return precision + 1;
  }
}

int significant_digits(std::string_view text) {
  std::string digits;
  for (char c : text.substr(0, text.find_first_of("eE")))
    if (is_digit(c)) digits += c;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  digits.erase(0, first);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return static_cast<int>(digits.size());
}

TEST(NumberModel, WritesEveryDoubleInTheFewestDigitsThatReadBack) {
  orv::testing::for_each_model_seed(1, 30000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    double value;
    switch (rng() % 3) {
      case 0: value = std::bit_cast<double>(rng()); break;
      case 1: value = static_cast<double>(static_cast<std::int64_t>(rng() >> (rng() % 64))) / std::pow(10.0, rng() % 20); break;
      default: value = std::ldexp(static_cast<double>(rng() % 1000), static_cast<int>(rng() % 2100) - 1100); break;
    }
    const std::string text = number::format_shortest(value);
    const auto read = number::parse_double(text, {.allow_plus = false, .allow_inf_nan = true});
    ASSERT_TRUE(same_double(read, value)) << "seed " << seed << ": " << shown(value) << " written \"" << text << "\"";
    // Integers from 2^53 up that are written without an exponent come out
    // with all their digits, which is no longer than the exponent form.
    const bool whole_integer = text.find('e') == std::string::npos && std::fabs(value) >= 0x1p53;
    if (std::isfinite(value) && value != 0 && !whole_integer) {
      ASSERT_LE(significant_digits(text), fewest_digits(value)) << "seed " << seed << ": \"" << text << "\"";
    }
    const float single = static_cast<float>(value);
    const std::string single_text = number::format_shortest(single);
    const auto single_read = number::parse_double(single_text, {.allow_inf_nan = true});
    ASSERT_TRUE(single_read && (std::isnan(single) ? std::isnan(*single_read)
                                                   : static_cast<float>(*single_read) == single &&
                                                         std::signbit(*single_read) == std::signbit(single)))
        << "seed " << seed << ": float written \"" << single_text << "\"";
  });
}

template <class T>
std::optional<T> model_parse_int(std::string_view text, bool allow_plus) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || (allow_plus && text.front() == '+'))) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Exact arithmetic on a wide value; any digit count beyond 40 overflows.
  __int128 value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > (static_cast<__int128>(1) << 100)) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < static_cast<__int128>(std::numeric_limits<T>::min()) ||
      value > static_cast<__int128>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(value);
}

std::string decimal(__int128 value) {
  std::string digits;
  do digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
  while ((value /= 10) != 0);
  return digits;
}

template <class T>
void check_integers(std::uint64_t count) {
  orv::testing::for_each_model_seed(1, count, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    std::string text;
    if (pick(0, 1)) {
      static const char kAlphabet[] = "0123456789+- x";
      for (int i = pick(0, 6); i > 0; --i) text += kAlphabet[pick(0, sizeof kAlphabet - 2)];
    } else {
      if (pick(0, 1)) text += pick(0, 1) ? '-' : '+';
      if (pick(0, 3) == 0) text += std::string(static_cast<std::size_t>(pick(1, 30)), '0');
      const T bound = pick(0, 1) ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
      // Near the bound, in a type wide enough that the bounds of 64 bits
      // step past without overflow; a negative bound's sign is written above.
      const __int128 near = static_cast<__int128>(bound) + pick(-2, 2);
      if (near < 0 && bound >= 0) text += '-';
      text += decimal(near < 0 ? -near : near);
      if (pick(0, 4) == 0) text += std::to_string(pick(0, 99));
    }
    // Unsigned types refuse a minus sign even on zero, as the standard
    // conversions do; the model is only asked about the rest.
    if (!std::is_signed_v<T> && text.find('-') != std::string::npos) return;
    const bool allow_plus = (rng() & 1) != 0;
    ASSERT_EQ(number::parse_int<T>(text, allow_plus), model_parse_int<T>(text, allow_plus))
        << "seed " << seed << ": \"" << text << "\" plus " << allow_plus;
  });
}

TEST(NumberModel, ReadsIntegersThatFitAndRefusesTheRest) {
  check_integers<int>(10000);
  check_integers<std::int64_t>(10000);
  check_integers<std::uint8_t>(10000);
  check_integers<std::uint32_t>(10000);
  check_integers<std::int16_t>(10000);
}

}  // namespace
