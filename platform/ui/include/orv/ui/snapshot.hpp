#pragma once
// Window snapshots as PNG files. Named snapshots go into a directory that
// belongs to this process alone (created with mkdtemp, mode 0700), and each
// file is created fresh, so nobody else can plant or redirect one.

#include <expected>
#include <filesystem>
#include <string_view>

#include "orv/ui/error.hpp"

namespace orv_ui {

class Window;

// The process's private snapshot directory, created on first use.
std::expected<std::filesystem::path, UiError> snapshot_directory();
// Writes `<name>.png` into the private directory; `name` may hold only
// letters, digits, '-', '_' and '.', and must not exist yet. A failed write
// leaves no file under the name.
std::expected<std::filesystem::path, UiError> take_snapshot(Window& window, std::string_view name);
// Writes to a path the user chose, replacing a regular file there (which
// keeps its permissions) and refusing anything else. The picture goes to a
// new file in the same folder that is flushed to disk and renamed into
// place, so on any failure the old file stays whole and nothing is left.
std::expected<void, UiError> write_snapshot(Window& window, const std::filesystem::path& path);

}  // namespace orv_ui
