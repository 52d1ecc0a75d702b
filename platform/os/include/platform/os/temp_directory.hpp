#pragma once
// The system's directory for temporary files.

#include <filesystem>

namespace platform_os {

// $TMPDIR when it names an existing directory by an absolute path, else
// /tmp: an empty, relative or stale TMPDIR falls back as the system's own
// tools do, instead of failing everything that needs a temporary file.
std::filesystem::path temp_directory();

}  // namespace platform_os
