#pragma once
// Folders for the user's own files (settings, remembered windows). Each
// missing folder is made with mode 0700, as the base-directory convention
// asks of per-user data (the umask can only narrow it); a folder that exists
// already keeps its mode.

#include <filesystem>
#include <system_error>

namespace platform_os {

// Makes `folder` and every missing folder above it; none on success, else
// the system's reason (a file in the way gives "not a directory").
std::error_code create_private_folders(const std::filesystem::path& folder);

}  // namespace platform_os
