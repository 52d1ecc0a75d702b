/*
 * Creates the folder with mkdtemp, which picks the name and makes the directory in one step, and
 * removes the tree under the stored path on destruction.
 */
#include "orv/testing/temp_folder.hpp"

#include <fmt/format.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/os/temp_directory.hpp"

namespace orv::testing {

TempFolder::TempFolder(std::string_view prefix) : TempFolder(prefix, platform_os::temp_directory()) {}

TempFolder::TempFolder(std::string_view prefix, const std::filesystem::path& parent) {
  std::string pattern = (parent / fmt::format("{}-XXXXXX", prefix)).string();
  // Writes the chosen name over the X's, hence the writable string.
  if (::mkdtemp(pattern.data()) == nullptr) {
    // Saved first, since formatting the message may change errno.
    const int error = errno;
    throw std::system_error(error, std::generic_category(),
                            fmt::format("cannot make a temporary folder {}-XXXXXX in {}", prefix, parent.string()));
  }
  path_ = std::move(pattern);
}

TempFolder::~TempFolder() {
  std::error_code error;
  // A folder the test already removed is no error here.
  std::filesystem::remove_all(path_, error);
  if (error) std::fprintf(stderr, "temporary folder %s is left behind: %s\n", path_.c_str(), std::strerror(error.value()));
}

}  // namespace orv::testing
