/*
 * Looks the variable up at each call; an empty value counts as unset.
 */
#include "orv/testing/source_root.hpp"

#include <cstdlib>

namespace orv::testing {

std::filesystem::path source_root() {
  const char* root = std::getenv("ORV_SOURCE_DIR");
  return root && *root ? std::filesystem::path(root) : std::filesystem::path(ORV_TESTING_SOURCE_ROOT);
}

}  // namespace orv::testing
