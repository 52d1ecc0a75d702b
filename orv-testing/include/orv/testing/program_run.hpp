#pragma once
// Runs a command through the shell the way a user would and keeps what it
// printed and how it ended, for tests of the smoke programs.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orv::testing {

struct ProgramRun {
  std::string out;
  int status = -1;  // as pclose answers it: WIFEXITED and WEXITSTATUS read it
};

// The sanitizers' settings this process runs with, as assignments to put
// after `env -i`: a clean environment for the program would otherwise drop
// them, and with them a run's choice of which reports end it.
inline std::string sanitizer_settings() {
  std::string settings;
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    if (!value) continue;
    settings += std::string(name) + "='";
    for (const char* c = value; *c; ++c) settings += *c == '\'' ? std::string("'\\''") : std::string(1, *c);
    settings += "' ";
  }
  return settings;
}

inline ProgramRun run_program(const std::string& command) {
  ProgramRun result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  result.status = ::pclose(pipe);
  return result;
}

}  // namespace orv::testing
