#pragma once
// The project's source tree, for tests that read fixtures and cached test
// data: ORV_SOURCE_DIR when set (ctest sets it), else the tree the test
// program was built from, so a test program also runs on its own.

#include <filesystem>

namespace orv::testing {

std::filesystem::path source_root();

}  // namespace orv::testing
