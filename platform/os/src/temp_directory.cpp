/*
 * Answers the directory TMPDIR names if it exists, and otherwise /tmp; a check that fails counts
 * as absent.
 */
#include "platform/os/temp_directory.hpp"

#include <system_error>

#include "platform/os/known_folders.hpp"

namespace platform_os {

std::filesystem::path temp_directory() {
  if (auto dir = absolute_dir_from_env("TMPDIR")) {
    std::error_code error;
    if (std::filesystem::is_directory(*dir, error)) return *dir;
  }
  return "/tmp";
}

}  // namespace platform_os
