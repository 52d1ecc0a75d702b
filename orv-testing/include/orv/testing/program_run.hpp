#pragma once
// Runs a command through the shell the way a user would and keeps what it
// printed and how it ended, for tests of the smoke programs.

#include <cstdio>
#include <string>

namespace orv::testing {

struct ProgramRun {
  std::string out;
  int status = -1;  // as pclose answers it: WIFEXITED and WEXITSTATUS read it
};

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
