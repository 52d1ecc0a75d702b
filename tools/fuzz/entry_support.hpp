#pragma once
// What the fuzz entries share beside their own checks: seeds spelled as
// text, and a broken property reported before the run stops.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace orv_fuzz {

inline std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Names the broken property and, when given, what broke it (an input, a
// value, a line), then stops the run so that the fuzzer keeps the input.
[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "%.*s", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) std::fprintf(stderr, ": %.*s", static_cast<int>(detail.size()), detail.data());
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace orv_fuzz
