/*
 * Measures the process's working set, compares it with an optional limit and reports the result as
 * a step outcome whose data carries the figures and a readable message, which is also logged.
 */
#include <fmt/format.h>

#include "orv/base/log.hpp"
#include "orv/core/lifecycle/memory_profile.hpp"
#include "orv/script/memory.hpp"

namespace orv_script {
namespace {

constexpr std::string_view kMetric = "working_set";

// Megabytes are decimal: 52428800 bytes reads "52.43 MB (52428800 bytes)".
std::string megabytes_and_bytes(std::uint64_t bytes) {
  return fmt::format("{:.2f} MB ({} bytes)", static_cast<double>(bytes) / 1e6, bytes);
}

orv_json::Value number_or_null(std::optional<std::uint64_t> value) {
  return value ? orv_json::Value(*value) : orv_json::Value();
}

}  // namespace

StepOutcome memory_usage_outcome(std::optional<std::uint64_t> bytes, std::optional<std::uint64_t> limit) {
  std::string message = fmt::format("Memory usage: {} [{}]", bytes ? megabytes_and_bytes(*bytes) : "unavailable",
                                    kMetric);
  if (limit) message += "; limit " + megabytes_and_bytes(*limit);
  std::optional<std::string> error;
  // An unavailable measurement fails even without a limit. Usage equal to the limit passes; one
  // byte more fails. The suffix goes into the error alone, so the message in data stays neutral.
  if (!bytes) error = message + "; cannot measure current app memory";
  else if (limit && *bytes > *limit) error = message + "; exceeds limit";

  StepOutcome outcome;
  outcome.ok = !error;
  outcome.error = std::move(error);
  outcome.data = orv_json::Object{{"bytes", number_or_null(bytes)},
                                  {"limit_bytes", number_or_null(limit)},
                                  {"message", message},
                                  {"metric", std::string(kMetric)}};
  return outcome;
}

StepOutcome check_memory_usage(std::optional<std::uint64_t> limit) {
  StepOutcome outcome = memory_usage_outcome(orv_core::lifecycle::process_working_set(), limit);
  // The dereferences rely on memory_usage_outcome filling data with a string message on success
  // and failure alike.
  ORV_LOG(orv::log::info, "orv_script::memory", "{}", *outcome.data->find("message")->as_string());
  return outcome;
}

}  // namespace orv_script
