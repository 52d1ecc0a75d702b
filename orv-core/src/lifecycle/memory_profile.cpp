/*
 * Tracks the process's resident memory over a run when ORV_MEMORY_PROFILE is 1.
 * memory_profile_start takes a first sample and starts a detached thread, which adds one about
 * every second to figures shared behind a mutex. memory_profile_report adds the final sample and
 * marks the profile finished, which makes the thread return after its next sample.
 */
#include "orv/core/lifecycle/memory_profile.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "lifecycle/sampler_thread.hpp"
#include "orv/base/log.hpp"

namespace orv_core::lifecycle {
namespace {

// started stays true once set, so a process is profiled at most once; after finished is set the
// figures no longer change.
struct MemoryProfile {
  std::mutex mutex;
  bool started = false;
  bool finished = false;
  MemoryFigures figures;
};

MemoryProfile& profile() {
  // Never destroyed: the sampler thread and the exit hook may use it while
  // the process's static objects are being torn down.
  static MemoryProfile* instance = new MemoryProfile;
  return *instance;
}

std::string figure(const std::optional<std::uint64_t>& bytes) {
  return bytes ? format_megabytes(static_cast<double>(*bytes)) : "unknown";
}

void sample_loop() {
  MemoryProfile& p = profile();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::optional<std::uint64_t> sample = process_working_set();
    std::lock_guard lock(p.mutex);
    if (!p.started || p.finished) return;
    p.figures.add_sample(sample);
  }
}

}  // namespace

void start_sampler_thread(SamplerBody body) { std::thread(body).detach(); }

std::optional<std::uint64_t> process_working_set() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (!file) return std::nullopt;
  unsigned long long size = 0;
  unsigned long long resident = 0;
  const int read = std::fscanf(file, "%llu %llu", &size, &resident);
  std::fclose(file);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (read != 2 || page <= 0) return std::nullopt;
  // The second field of statm counts pages: 250 resident pages of 4096 bytes are 1,024,000 bytes.
  return static_cast<std::uint64_t>(resident) * static_cast<std::uint64_t>(page);
}

// A failed sample leaves count, sum, min and max alone but clears end, which then prints as
// unknown. Samples 100, none, 300 give count 2, average 200 and end 300.
void MemoryFigures::add_sample(std::optional<std::uint64_t> sample) {
  end = sample;
  if (!sample) return;
  ++count;
  sum += *sample;
  min = min ? std::min(*min, *sample) : *sample;
  max = max ? std::max(*max, *sample) : *sample;
}

// Megabytes are decimal here: 1,500,000 bytes give 1.50.
std::string format_megabytes(double bytes) { return fmt::format("{:.2f}", bytes / 1'000'000.0); }

std::string format_memory_profile(const MemoryFigures& f) {
  // No successful sample: no average rather than a division by zero.
  const std::string average =
      f.count == 0 ? "unknown"
                   : format_megabytes(static_cast<double>(f.sum) / static_cast<double>(f.count));
  return fmt::format("Memory profile: min {} MB, max {} MB, avg {} MB, end {} MB ({} samples; 1s interval)",
                     figure(f.min), figure(f.max), average, figure(f.end), f.count);
}

void memory_profile_start() {
  const char* flag = std::getenv("ORV_MEMORY_PROFILE");
  // An unset variable, or a value other than exactly 1, leaves profiling off.
  if (!flag || std::strcmp(flag, "1") != 0) return;
  MemoryProfile& p = profile();
  // The first sample is taken outside the lock, as every sample is.
  const std::optional<std::uint64_t> first = process_working_set();
  std::lock_guard lock(p.mutex);
  if (p.started) return;
  p.figures = MemoryFigures{};
  p.figures.add_sample(first);
  p.started = true;
  p.finished = false;
  try {
    // The lock is still held here, so the new thread cannot add a sample until this function has
    // returned.
    sampler_thread_starter.load()(sample_loop);
  } catch (const std::system_error& error) {
    ORV_LOG(orv::log::error, "orv_core::lifecycle", "failed to spawn thread: {}", error.what());
    std::abort();
  } catch (const std::bad_alloc& error) {
    // No memory for the thread's state is as fatal as no thread.
    ORV_LOG(orv::log::error, "orv_core::lifecycle", "failed to spawn thread: {}", error.what());
    std::abort();
  }
}

// The first call after a start closes the profile; a later one ignores its argument and returns
// the same text.
std::optional<std::string> memory_profile_report(std::optional<std::uint64_t> final_sample) {
  MemoryProfile& p = profile();
  std::lock_guard lock(p.mutex);
  if (!p.started) return std::nullopt;
  if (!p.finished) {
    p.figures.add_sample(final_sample);
    p.finished = true;
  }
  return format_memory_profile(p.figures);
}

}  // namespace orv_core::lifecycle
