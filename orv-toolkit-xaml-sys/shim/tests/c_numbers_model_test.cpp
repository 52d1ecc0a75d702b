// Numbers in vector icon texts, damaged by seeded mutation and read both
// by the shim and by the C library itself on a NUL-ended copy in the "C"
// locale: both must agree on whether a number begins the text, on
// its value and on how many bytes it takes. On a failure the test names the
// seed (MODEL_FIRST_SEED=<seed> MODEL_SEEDS=1 runs it alone).

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "c_numbers.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/mutations.hpp"

namespace orv_toolkit_xaml_sys::shim::c_numbers_model {
namespace {

const std::vector<std::string> kNumbers = {"  -1.5e3,2", "0x1.8p1 0", "nan(ab_1)x", "-Infinity", "+.5E-2",
                                           "1e+", "0x", "7f", "\t3.", "0x.8P-1z", "1e400", "1e-400"};

const std::vector<std::string> kTokens = {"0x", "p", "P", "e", "E", "inf", "inity", "nan", "(", ")", ".",
                                          "-", "+", "9", "f", "\v", "_"};

template <class T>
bool same(T a, T b) {
  return std::isnan(a) ? std::isnan(b) : a == b && std::signbit(a) == std::signbit(b);
}

template <class T>
void check_number(const std::string& text, std::optional<CNumber<T>> read, T (*convert)(const char*, char**, locale_t)) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  char* end = nullptr;
  const T value = convert(text.c_str(), &end, c_locale);
  const auto length = static_cast<std::size_t>(end - text.c_str());
  if (length == 0) {
    EXPECT_FALSE(read) << text;
    return;
  }
  ASSERT_TRUE(read) << text;
  EXPECT_EQ(read->length, length) << text;
  EXPECT_TRUE(same(read->value, value)) << text << ": " << read->value << " and " << value;
}

TEST(CNumbersModel, MutatedNumbersReadAsTheCLibraryReadsThem) {
  orv::testing::for_each_model_seed(1, 400, [](std::uint64_t seed) {
    orv::testing::Mutator mutate(seed, kTokens, 256);
    std::string text = kNumbers[seed % kNumbers.size()];
    for (int step = 0; step < 16 && !::testing::Test::HasFailure(); ++step) {
      text = mutate(mutate.below(3) == 0 ? kNumbers[mutate.below(kNumbers.size())] : text);
      // The library's copy ends at the first NUL; so must the shim's reading.
      const std::string copy = text.substr(0, text.find('\0'));
      check_number<double>(copy, read_c_double(text), strtod_l);
      check_number<float>(copy, read_c_float(text), strtof_l);
    }
  });
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::c_numbers_model
