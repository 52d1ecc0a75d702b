#pragma once
// Which seeds a model test runs. A test names its own first seed and count;
// MODEL_FIRST_SEED and MODEL_SEEDS, when set, run others instead, so far
// seeds can be searched and a failing one run alone without editing a test.

#include <cstdint>
#include <cstdlib>

namespace orv::testing {

inline std::uint64_t model_setting_or(const char* name, std::uint64_t otherwise) {
  const char* value = std::getenv(name);
  return value ? std::strtoull(value, nullptr, 10) : otherwise;
}

inline std::uint64_t first_model_seed(std::uint64_t otherwise = 1) {
  return model_setting_or("MODEL_FIRST_SEED", otherwise);
}

inline std::uint64_t model_seed_count(std::uint64_t otherwise) { return model_setting_or("MODEL_SEEDS", otherwise); }

}  // namespace orv::testing
