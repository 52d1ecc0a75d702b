#pragma once
// Runs one of the map's command-line tools through the shell and keeps its
// exit status and its output (standard error included).

#include <cstdio>
#include <string>

namespace orv_piece_map::testing {

struct ToolRun {
  int status;
  std::string out;
};

inline ToolRun run(const std::string& command) {
  ToolRun result{0, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}

}  // namespace orv_piece_map::testing
