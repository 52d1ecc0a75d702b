#pragma once
// Test support for the command-line tools: running one with its output and
// errors captured, in a fixture that gives each test a scratch folder.

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "orv/testing/temp_folder.hpp"

namespace orv_piece_map::testing {

struct ToolRun {
  int status;
  std::string out;  // standard output and standard error, interleaved
};

inline ToolRun run_tool(const std::string& command) {
  ToolRun result{0, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}

class ToolTest : public ::testing::Test {
 protected:
  // Writes the bytes to a file of the scratch folder and returns its path.
  std::string write(const std::string& name, std::string_view bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  const orv::testing::TempFolder dir_{"orv-map-tool"};
};

}  // namespace orv_piece_map::testing
