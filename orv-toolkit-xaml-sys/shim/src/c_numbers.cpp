#include "c_numbers.hpp"

#include <clocale>
#include <cstdlib>
#include <string>

#include "orv/base/ascii.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool hex_digit(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool alnum(char c) { return digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
using orv::ascii::lower;

// Where the number starting at `at` (after the white space) ends; `at`
// itself when none starts there. Measured first so that the C library
// only ever sees the number's own bytes: the text need not end in a NUL,
// and nothing after the number is copied.
std::size_t number_end(std::string_view s, std::size_t at) {
  const std::size_t start = at;
  auto has = [&](std::size_t from, std::string_view word) {
    if (s.size() - from < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (lower(s[from + i]) != word[i]) return false;
    return true;
  };
  auto run = [&](std::size_t& i, bool (*accept)(char)) {
    const std::size_t from = i;
    while (i < s.size() && accept(s[i])) ++i;
    return i > from;
  };
  // An exponent counts only with digits after it.
  auto exponent = [&](std::size_t i, char letter) {
    if (i >= s.size() || lower(s[i]) != letter) return i;
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    return run(j, digit) ? j : i;
  };
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
  if (has(at, "inf")) return at + (has(at + 3, "inity") ? 8 : 3);
  if (has(at, "nan")) {
    at += 3;
    if (at < s.size() && s[at] == '(') {
      std::size_t j = at + 1;
      while (j < s.size() && (alnum(s[j]) || s[j] == '_')) ++j;
      if (j < s.size() && s[j] == ')') at = j + 1;
    }
    return at;
  }
  if (has(at, "0x")) {
    std::size_t i = at + 2;
    bool digits = run(i, hex_digit);
    if (i < s.size() && s[i] == '.') {
      ++i;
      digits = run(i, hex_digit) || digits;
    }
    // "0x" without digits reads as the 0 alone.
    if (digits) return exponent(i, 'p');
  }
  std::size_t i = at;
  bool digits = run(i, digit);
  if (i < s.size() && s[i] == '.') {
    ++i;
    digits = run(i, digit) || digits;
  }
  return digits ? exponent(i, 'e') : start;
}

locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return locale;
}

template <class T>
std::optional<CNumber<T>> read_c_number(std::string_view text, T (*convert)(const char*, char**, locale_t)) {
  std::size_t at = 0;
  while (at < text.size() && space(text[at])) ++at;
  const std::size_t end = number_end(text, at);
  if (end == at) return std::nullopt;
  const std::string number(text.substr(at, end - at));
  return CNumber<T>{convert(number.c_str(), nullptr, c_locale()), end};
}

}  // namespace

std::optional<CNumber<double>> read_c_double(std::string_view text) { return read_c_number<double>(text, strtod_l); }
std::optional<CNumber<float>> read_c_float(std::string_view text) { return read_c_number<float>(text, strtof_l); }

}  // namespace orv_toolkit_xaml_sys::shim
