#pragma once
// Which seeds a model test runs. A test names its own first seed and count;
// MODEL_FIRST_SEED and MODEL_SEEDS, when set, run others instead, so far
// seeds can be searched and a failing one run alone without editing a test.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

namespace orv::testing {

// A setting that is unset or empty leaves the test's own. One that is no
// whole decimal number fails the test (none comes back) rather than be read
// as some other count: "MODEL_SEEDS=ten" would otherwise run no seed and pass.
inline std::optional<std::uint64_t> read_model_setting(const char* name, std::uint64_t otherwise) {
  const char* value = std::getenv(name);
  if (!value || !*value) return otherwise;
  const std::string_view text(value);
  std::uint64_t parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size()) {
    ADD_FAILURE() << name << "=" << text << " is not a whole number from 0 to 18446744073709551615";
    return std::nullopt;
  }
  return parsed;
}

inline std::uint64_t model_setting_or(const char* name, std::uint64_t otherwise) {
  return read_model_setting(name, otherwise).value_or(otherwise);
}

inline std::uint64_t first_model_seed(std::uint64_t otherwise = 1) {
  return model_setting_or("MODEL_FIRST_SEED", otherwise);
}

inline std::uint64_t model_seed_count(std::uint64_t otherwise) { return model_setting_or("MODEL_SEEDS", otherwise); }

// How a failure names its seed: with the settings that run that seed alone.
inline std::string model_seed_trace(std::uint64_t seed) {
  const std::string number = std::to_string(seed);
  return "seed " + number + " (MODEL_FIRST_SEED=" + number + " MODEL_SEEDS=1)";
}

// Fewer seeds than this, such as a failing one run alone through
// MODEL_FIRST_SEED and MODEL_SEEDS, say nothing of a model's shares (how
// many inputs were refused, how often a case came up), which are then not
// held to their bounds.
inline constexpr std::uint64_t kSeedsForShares = 100;

// Whether the `ran` seeds say anything of a model's shares: at least
// kSeedsForShares of them, or all of a test's own `planned` seeds where it
// plans fewer, so a test's default run always holds its shares.
constexpr bool seeds_tell_shares(std::uint64_t ran, std::uint64_t planned = kSeedsForShares) {
  return ran >= std::min(planned, kSeedsForShares);
}

// Runs `run(seed)` for `count` seeds from `first`, or those the settings
// name, until a seed fails; every failure names its seed. Returns how many
// seeds ran, for tests that hold a share of them to something.
template <class Run>
std::uint64_t for_each_model_seed(std::uint64_t first, std::uint64_t count, Run&& run) {
  const std::optional<std::uint64_t> first_setting = read_model_setting("MODEL_FIRST_SEED", first);
  const std::optional<std::uint64_t> count_setting = read_model_setting("MODEL_SEEDS", count);
  if (!first_setting || !count_setting) return 0;
  first = *first_setting;
  count = *count_setting;
  std::uint64_t ran = 0;
  for (; ran < count && !::testing::Test::HasFailure(); ++ran) {
    SCOPED_TRACE(model_seed_trace(first + ran));
    run(first + ran);
  }
  return ran;
}

// The same with each seed on a thread of its own, for models of state kept
// per thread, which then starts clean for every seed.
template <class Run>
std::uint64_t for_each_model_seed_on_fresh_thread(std::uint64_t first, std::uint64_t count, Run&& run) {
  return for_each_model_seed(first, count, [&run](std::uint64_t seed) {
    std::thread([&run, seed] {
      // A trace belongs to the thread that set it, so it is set here too.
      SCOPED_TRACE(model_seed_trace(seed));
      run(seed);
    }).join();
  });
}

}  // namespace orv::testing
