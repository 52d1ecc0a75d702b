// Memory sizes as a script writes them, damaged by seeded mutation: digits
// past every integer type, fractions, units, white space, invalid UTF-8.
// A size that reads is the number times its unit, whole, within u64; a
// plain reading of the text in long double must agree to its precision. On
// a failure the test names the seed (MODEL_FIRST_SEED=<seed> MODEL_SEEDS=1
// runs it alone).

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "orv/base/ascii.hpp"
#include "orv/script_protocol/memory.hpp"
#include "orv/script_protocol/text.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/mutations.hpp"

namespace orv_script_protocol::memory_size_model {
namespace {

const std::vector<std::string> kSizes = {"500MB", "1.5 KiB", "\u00a0512mib\u3000", "18446744073709551615",
                                         "2TiB", "0.001KB", "4096"};

const std::vector<std::string> kTokens = {".", "0", "9", "5", "k", "K", "i", "B", "b", "G", "T", "M",
                                          "\u00a0", "e", "+", "_"};

// The unit's factor, or none for a text that is not one.
std::optional<long double> factor(std::string_view unit) {
  const std::pair<std::string_view, long double> units[] = {
      {"", 1}, {"b", 1}, {"k", 1e3L}, {"kb", 1e3L}, {"m", 1e6L}, {"mb", 1e6L}, {"g", 1e9L},
      {"gb", 1e9L}, {"t", 1e12L}, {"tb", 1e12L}, {"kib", 0x1p10L}, {"mib", 0x1p20L}, {"gib", 0x1p30L},
      {"tib", 0x1p40L}};
  for (const auto& [name, value] : units)
    if (orv::ascii::equals_ignoring_case(unit, name)) return value;
  return std::nullopt;
}

void check_size(const std::string& text) {
  const std::optional<std::uint64_t> bytes = parse_memory_size(text);
  if (!bytes) return;
  const std::string_view trimmed = trim_white_space(text);
  const std::size_t end = trimmed.find_first_not_of("0123456789.");
  const std::string number(trimmed.substr(0, end));
  const auto unit = factor(trim_white_space(end == std::string_view::npos ? "" : trimmed.substr(end)));
  ASSERT_TRUE(unit) << text;
  ASSERT_FALSE(number.empty()) << text;
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(number.front())) &&
              std::isdigit(static_cast<unsigned char>(number.back())))
      << text;
  const long double expected = std::strtold(number.c_str(), nullptr) * *unit;
  EXPECT_LE(std::fabs(static_cast<long double>(*bytes) - expected), 1e-15L * expected + 0.5L) << text;
  // The count alone reads back to itself.
  EXPECT_EQ(parse_memory_size(std::to_string(*bytes)), bytes) << text;
}

TEST(MemorySizeModel, MutatedSizesReadToTheirNumberTimesTheirUnitOrNothing) {
  orv::testing::for_each_model_seed(1, 400, [](std::uint64_t seed) {
    orv::testing::Mutator mutate(seed, kTokens, 256);
    std::string text = kSizes[seed % kSizes.size()];
    for (int step = 0; step < 16 && !::testing::Test::HasFailure(); ++step) {
      text = mutate(mutate.below(3) == 0 ? kSizes[mutate.below(kSizes.size())] : text);
      check_size(text);
    }
  });
}

}  // namespace
}  // namespace orv_script_protocol::memory_size_model
