#pragma once
// What the fuzz entries share beside their own checks: seeds spelled as
// text, a broken property reported before the run stops, and quiet logs.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "orv/base/log.hpp"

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

// Drops every log record from now on: entries whose inputs the code warns
// about by the thousand check the outcome, not the warning.
inline void silence_logs() {
  struct Quiet final : orv::log::Logger {
    bool enabled(orv::log::Level, std::string_view) const override { return false; }
    void write(const orv::log::Record&) override {}
  };
  orv::log::set_logger(std::make_shared<Quiet>());
}

}  // namespace orv_fuzz
