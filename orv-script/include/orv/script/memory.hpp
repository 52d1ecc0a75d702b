#pragma once
// The memory_usage step: one reading of the process's working set, compared
// with an optional limit. Never retried.

#include <cstdint>
#include <optional>

#include "orv/script/outcome.hpp"

namespace orv_script {

// UI thread. Logs the message under orv_script::memory.
StepOutcome check_memory_usage(std::optional<std::uint64_t> limit);
// The outcome for a reading (none: not measured) and a limit.
StepOutcome memory_usage_outcome(std::optional<std::uint64_t> bytes,
                                 std::optional<std::uint64_t> limit);

}  // namespace orv_script
