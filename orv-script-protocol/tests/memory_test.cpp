/*
 * Checks that memory sizes are read as exact byte counts, from bare texts, from JSON values and
 * through a whole step. Fixed tables cover the accepted spellings and the error messages. The last
 * test builds its own texts: `exact_quotient` writes a byte count in a given unit without
 * rounding, the parser must return that count, and the count must then survive reading,
 * serializing and reading again.
 */
#include <gtest/gtest.h>

#include <string>

#include "orv/json/parse.hpp"
#include "orv/script_protocol/memory.hpp"
#include "orv/script_protocol/step_read.hpp"
#include "orv/script_protocol/step_write.hpp"

namespace orv_script_protocol {
namespace {

struct MemoryCase {
  std::string_view text;
  std::optional<std::uint64_t> bytes;
};

// An empty result marks a text that must be refused.
constexpr std::optional<std::uint64_t> kNone;

// A fraction is accepted when the product is whole: 1.5 KiB is 1536 bytes, but 0.1 KiB would be
// 102.4 and is refused. The cases near 18446744073709551615 need exact integer arithmetic, as a
// double cannot tell that count from the next one. 38 fraction digits are the limit because 10^38
// fits in 128 bits and 10^39 does not.
constexpr MemoryCase kTexts[] = {
    {"0", 0},
    {"4096", 4096},
    {"500MB", 500'000'000},
    {"500mb", 500'000'000},
    {"500Mb", 500'000'000},
    {" 500MB ", 500'000'000},
    {"500 MB", 500'000'000},
    {"\u00a0500 mB\u3000", 500'000'000},
    {"500 M B", kNone},
    {"1G", 1'000'000'000},
    {"512MiB", 536'870'912},
    {"1.5KB", 1500},
    {"1.5KiB", 1536},
    {"1.50KB", 1500},
    {"0.001KB", 1},
    {"0.0001KB", kNone},
    {"1.000", 1},
    {"0.5b", kNone},
    {"0.1KiB", kNone},
    {"1.5", kNone},
    {"1k", 1000},
    {"1KIB", 1024},
    {"1ki", kNone},
    {"1kibi", kNone},
    {"2T", 2'000'000'000'000},
    {"2TiB", 2'199'023'255'552},
    {"1P", kNone},
    {"16EB", kNone},
    {"", kNone},
    {"   ", kNone},
    {"18446744073709551615", UINT64_MAX},
    {"18446744073709551615B", UINT64_MAX},
    {"18446744073709551616", kNone},
    {"18446744073709551.615KB", UINT64_MAX},
    {"18446744073709551.616KB", kNone},
    {"18446744073709551615.0", UINT64_MAX},
    {"1.1GB", 1'100'000'000},
    {"1e6", kNone},
    {"1_000", kNone},
    {"1,000", kNone},
    {"+5", kNone},
    {"-5", kNone},
    {".5GB", kNone},
    {"5.", kNone},
    {"5.KB", kNone},
    {"1.2.3", kNone},
    {"1.000000000000000000000000000000000000000", kNone},  // 39 fraction digits
    {"1.00000000000000000000000000000000000000", 1},       // 38
};

TEST(MemorySize, TextsAreExactWholeByteCounts) {
  for (const auto& [text, bytes] : kTexts) EXPECT_EQ(parse_memory_size(text), bytes) << text;
}

// A JSON number must be a non-negative integer, so 5.0 is refused here although the text "1.000"
// is a valid size. A string that is no size gets its own message; every other kind shares the
// general one.
TEST(MemorySize, FieldValuesAreIntegersOrTexts) {
  constexpr std::string_view kNotASize =
      "memory size must be a non-negative whole byte count within u64, e.g. 500MB, 1G, or 512MiB";
  constexpr std::string_view kNeither = "data did not match any variant of untagged enum Input";
  const std::pair<std::string_view, std::variant<std::uint64_t, std::string_view>> cases[] = {
      {"0", 0u},      {"18446744073709551615", UINT64_MAX}, {R"("1G")", 1'000'000'000u},
      {R"("x")", kNotASize}, {"-1", kNeither}, {"1.5", kNeither}, {"5.0", kNeither},
      {"true", kNeither}, {"[]", kNeither}, {"{}", kNeither}, {"null", kNeither},
  };
  for (const auto& [json, expected] : cases) {
    const auto read = read_memory_size(*orv_json::parse(json));
    // The alternative held by the variant tells whether a count or an error message is expected.
    if (const auto* bytes = std::get_if<std::uint64_t>(&expected)) {
      EXPECT_EQ(read, *bytes) << json;
    } else {
      EXPECT_EQ(read.error(), std::get<std::string_view>(expected)) << json;
    }
  }
}

// The exact decimal text of bytes / factor ("1023.9990234375" for 1048575
// bytes in KiB) and how many fraction digits it needs.
using u128 = unsigned __int128;

// Long division, one decimal digit at a time. It ends only if `factor` has no prime factors
// besides 2 and 5, which holds for the powers of 1000 and 1024 used below; a factor of 3 would
// loop forever.
std::pair<std::string, std::size_t> exact_quotient(u128 bytes, std::uint64_t factor) {
  std::string text;
  // The `text.empty()` test forces one round for a zero quotient, so counts below the unit start
  // with "0" and not with a bare point.
  for (u128 whole = bytes / factor; text.empty() || whole != 0; whole /= 10) {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
  }
  u128 rest = bytes % factor;
  std::size_t digits = 0;
  if (rest != 0) text += '.';
  for (; rest != 0; ++digits) {
    rest *= 10;
    // `rest` is below `factor`, so ten times it divided by `factor` is a single digit.
    text += static_cast<char>('0' + static_cast<int>(rest / factor));
    rest %= factor;
  }
  return {text, digits};
}

// Byte counts around each unit and at the top of the range, written in that
// unit as exactly as decimals allow: each reads as that count, unless it
// lies past the range or its arithmetic does not fit in 128 bits (39
// fraction digits or more, or the count times the fraction's scale), and a
// memory_usage step holding it writes the count and reads back the same.
TEST(MemorySize, CountsAtUnitBoundariesReadExactlyAndWriteBackAsCounts) {
  const std::pair<std::string_view, std::uint64_t> units[] = {
      {"", 1},           {"B", 1},          {"k", 1000},          {"KB", 1000},
      {"M", 1'000'000},  {"mB", 1'000'000}, {"G", 1'000'000'000}, {"gb", 1'000'000'000},
      {"T", 1'000'000'000'000}, {"TB", 1'000'000'000'000},       {"KiB", 1ull << 10},
      {"mib", 1ull << 20}, {"GIB", 1ull << 30}, {"TiB", 1ull << 40}};
  for (const auto& [unit, factor] : units) {
    const u128 f = factor;
    const u128 top = UINT64_MAX;
    // The counts are 128 bits wide so that `top + 1` is really one past the range; in 64 bits it
    // would wrap to 0.
    for (u128 bytes : {u128{0}, u128{1}, f - 1, f, f + 1, 2 * f, top - f, top - 1, top, top + 1}) {
      const auto [number, fraction_digits] = exact_quotient(bytes, factor);
      for (const std::string& text : {number + std::string(unit), " " + number + " " + std::string(unit) + "\t"}) {
        std::optional<std::uint64_t> expected;
        // Testing the digit count first also stops the loop below before `scale` can overflow.
        bool fits = fraction_digits < 39;
        u128 scale = 1;
        for (std::size_t i = 0; fits && i < fraction_digits; ++i) scale *= 10;
        // Asks whether `bytes * scale` fits in 128 bits without computing the product, which could
        // wrap. In GiB, 1 byte needs 30 fraction digits and fits, while 1073741823 bytes need as
        // many but the product passes 2^128, so that text must be refused.
        fits = fits && bytes <= ~u128(0) / scale;
        if (fits && bytes <= UINT64_MAX) expected = static_cast<std::uint64_t>(bytes);
        EXPECT_EQ(parse_memory_size(text), expected) << text;
        if (!expected) continue;
        const auto step = read_step_from_value(orv_json::Object{{"op", "memory_usage"}, {"fail_if_above", text}});
        ASSERT_TRUE(step) << text;
        const auto written = serialize_step(*step);
        // The field comes back as an integer whatever unit the text used, so the original spelling
        // is not kept.
        EXPECT_EQ(written->find("fail_if_above")->second, orv_json::Value(*expected)) << text;
        EXPECT_EQ(read_step_from_value(*written), step) << text;
      }
    }
  }
}

}  // namespace
}  // namespace orv_script_protocol
