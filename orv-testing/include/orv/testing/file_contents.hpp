#pragma once
// A test's look at a file it or the code under test wrote, or at a fixture
// file: its bytes whole.

#include <filesystem>
#include <string>

namespace orv::testing {

// The file's bytes; "" when it cannot be opened.
std::string file_contents(const std::filesystem::path& path);

}  // namespace orv::testing
