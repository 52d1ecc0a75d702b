/*
 * Checks how a memory reading and an optional limit become a step outcome: a table pins the exact
 * error and JSON for given numbers, and one live reading shows that this process can be measured.
 */
#include "orv/script/memory.hpp"

#include <gtest/gtest.h>

#include "orv/json/writer.hpp"

namespace orv_script {
namespace {

// An outcome without data gives the word none, which is not JSON and so cannot pass for a null
// value.
std::string data_text(const StepOutcome& outcome) {
  if (!outcome.data) return "none";
  std::string out;
  orv_json::Writer(out).value(*outcome.data);
  return out;
}

TEST(MemoryUsage, ReadingsAgainstLimits) {
  // Megabytes are decimal, so 52428800 bytes print as 52.43 and a limit of 1 byte as 0.00. A
  // reading equal to its limit passes, and having no reading fails even without a limit. The words
  // "exceeds limit" stand in the error alone, not in the data's message.
  const struct {
    std::optional<std::uint64_t> bytes, limit;
    bool ok;
    std::optional<std::string> error;
    std::string data;
  } cases[] = {
      {52428800, std::nullopt, true, std::nullopt,
       R"j({"bytes":52428800,"limit_bytes":null,"message":"Memory usage: 52.43 MB (52428800 bytes) [working_set]","metric":"working_set"})j"},
      {52428800, 1, false,
       "Memory usage: 52.43 MB (52428800 bytes) [working_set]; limit 0.00 MB (1 bytes); exceeds limit",
       R"j({"bytes":52428800,"limit_bytes":1,"message":"Memory usage: 52.43 MB (52428800 bytes) [working_set]; limit 0.00 MB (1 bytes)","metric":"working_set"})j"},
      {1000000, 1000000, true, std::nullopt,
       R"j({"bytes":1000000,"limit_bytes":1000000,"message":"Memory usage: 1.00 MB (1000000 bytes) [working_set]; limit 1.00 MB (1000000 bytes)","metric":"working_set"})j"},
      {std::nullopt, std::nullopt, false, "Memory usage: unavailable [working_set]; cannot measure current app memory",
       R"j({"bytes":null,"limit_bytes":null,"message":"Memory usage: unavailable [working_set]","metric":"working_set"})j"},
  };
  for (const auto& c : cases) {
    const StepOutcome outcome = memory_usage_outcome(c.bytes, c.limit);
    EXPECT_EQ(outcome.ok, c.ok);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_FALSE(outcome.retryable) << "a memory reading is not retried";
    EXPECT_EQ(data_text(outcome), c.data);
  }
}

TEST(MemoryUsage, MeasuresThisProcess) {
  const StepOutcome outcome = check_memory_usage(std::nullopt);
  EXPECT_TRUE(outcome.ok) << outcome.error.value_or("");
  ASSERT_TRUE(outcome.data);
  EXPECT_TRUE(outcome.data->find("bytes")->as_u64().value_or(0) > 0);
}

}  // namespace
}  // namespace orv_script
