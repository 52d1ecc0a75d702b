/*
 * Copies a file's bytes unchanged into a string; one that cannot be opened reads as empty.
 */
#include "orv/testing/file_contents.hpp"

#include <fstream>
#include <sstream>

namespace orv::testing {

std::string file_contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace orv::testing
