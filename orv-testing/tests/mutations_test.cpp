// The mutator's inputs: the same for the same seed, so a failing seed runs
// alone, within the size asked for, and damaged in every way it offers.

#include "orv/testing/mutations.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orv::testing {
namespace {

const std::string kInput = "S\t0\tFile\nA\t7\tNew\n";

std::vector<std::string> mutants(std::uint64_t seed, std::size_t max_size) {
  Mutator mutate(seed, {"[", "S\t"}, max_size);
  std::vector<std::string> out;
  for (int i = 0; i < 200; ++i) out.push_back(mutate(i % 2 ? kInput : out.empty() ? kInput : out.back()));
  return out;
}

TEST(Mutator, TheSameSeedGivesTheSameInputs) {
  EXPECT_EQ(mutants(7, 1 << 16), mutants(7, 1 << 16));
  EXPECT_NE(mutants(7, 1 << 16), mutants(8, 1 << 16));
}

TEST(Mutator, InputsStayWithinTheSizeAndAreCutGrownAndNested) {
  bool shorter = false, longer = false, nested = false, invalid = false;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    for (const std::string& input : mutants(seed, 4096)) {
      ASSERT_LE(input.size(), 4096u);
      shorter = shorter || input.size() < kInput.size();
      longer = longer || input.size() > kInput.size();
      nested = nested || input.find(std::string(500, '[')) != std::string::npos;
      invalid = invalid || input.find('\xFF') != std::string::npos;
    }
  }
  EXPECT_TRUE(shorter);
  EXPECT_TRUE(longer);
  EXPECT_TRUE(nested);
  EXPECT_TRUE(invalid);
}

}  // namespace
}  // namespace orv::testing
