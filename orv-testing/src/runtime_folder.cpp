/*
 * Measures the socket path for a folder not yet made, then lets TempFolder create the real one
 * under the parent chosen.
 */
#include "orv/testing/runtime_folder.hpp"

#include <fmt/format.h>

#include <filesystem>

#include "platform/os/single_instance.hpp"
#include "platform/os/temp_directory.hpp"

namespace orv::testing {

TempFolder runtime_folder(std::string_view app_id) {
  constexpr std::string_view kPrefix = "orv-run";
  const std::filesystem::path parent = platform_os::temp_directory();
  // The folder's name is as long as its pattern.
  const std::filesystem::path folder = parent / fmt::format("{}-XXXXXX", kPrefix);
  const bool fits = platform_os::fits_socket_address(platform_os::instance_paths_in(folder, app_id).socket);
  // Built directly in the caller's storage, as TempFolder can be neither copied nor moved.
  return TempFolder(kPrefix, fits ? parent : std::filesystem::path("/tmp"));
}

}  // namespace orv::testing
