#include "platform/os/private_folders.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace platform_os {

std::error_code create_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path made;
  for (const std::filesystem::path& part : folder) {
    made /= part;
    // EEXIST for what is there already; what it is, is checked at the end
    // (a file on the way makes the next step fail).
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
  }
  std::error_code error;
  if (!folder.empty() && !std::filesystem::is_directory(folder, error) && !error)
    error = std::make_error_code(std::errc::not_a_directory);
  return error;
}

}  // namespace platform_os
