#pragma once
// The process's working set, and the memory profile: with ORV_MEMORY_PROFILE
// set to exactly "1" a thread samples the working set once a second from the
// start of the run until the termination summary takes the last sample and
// reports minimum, maximum, average and final figures.

#include <cstdint>
#include <optional>
#include <string>

namespace orv_core::lifecycle {

// The resident set of this process in bytes (/proc/self/statm), or none when
// it cannot be read.
std::optional<std::uint64_t> process_working_set();

// The profile's figures, in bytes.
struct MemoryFigures {
  std::optional<std::uint64_t> min;
  std::optional<std::uint64_t> max;
  std::optional<std::uint64_t> end;  // the latest sample; none when it failed
  unsigned __int128 sum = 0;         // 128 bits: the sum cannot overflow
  std::uint64_t count = 0;           // successful samples

  // `end` becomes the sample; a successful one also joins the statistics.
  void add_sample(std::optional<std::uint64_t> sample);
};

// "Memory profile: min … MB, max … MB, avg … MB, end … MB (N samples; 1s
// interval)"; an absent figure (and the average of no samples) reads
// "unknown".
std::string format_memory_profile(const MemoryFigures& figures);
// Bytes as decimal megabytes with two decimals: 143880000 is "143.88".
std::string format_megabytes(double bytes);

// Starts the profile and its sampler thread when ORV_MEMORY_PROFILE is "1"
// and it has not started before; once per process.
void memory_profile_start();
// Takes `final_sample` as the last sample, finishes the profile (the sampler
// ends at its next wake-up) and answers the report; none when the profile
// never started. After the first call later ones only report.
std::optional<std::string> memory_profile_report(std::optional<std::uint64_t> final_sample);

}  // namespace orv_core::lifecycle
