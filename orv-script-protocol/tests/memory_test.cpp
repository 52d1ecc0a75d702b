#include <gtest/gtest.h>

#include "orv/json/parse.hpp"
#include "orv/script_protocol/memory.hpp"

namespace orv_script_protocol {
namespace {

struct Case {
  std::string_view text;
  std::optional<std::uint64_t> bytes;
};

constexpr std::optional<std::uint64_t> kNone;

constexpr Case kTexts[] = {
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
    if (const auto* bytes = std::get_if<std::uint64_t>(&expected)) {
      EXPECT_EQ(read, *bytes) << json;
    } else {
      EXPECT_EQ(read.error(), std::get<std::string_view>(expected)) << json;
    }
  }
}

}  // namespace
}  // namespace orv_script_protocol
