#pragma once
// The per-user data, cache and configuration directories of the application.
// Pure computation over the environment: nothing is created or checked.
//
//   kind    first choice          then                 then
//   Data    ORV_DATA_DIR          $XDG_DATA_HOME/id    ~/.local/share/id
//   Cache   ORV_CACHE_DIR         ORV_DATA_DIR/cache   <data base>/id/cache
//   Config  ORV_DATA_DIR/config   $XDG_CONFIG_HOME/id  ~/.config/id
//
// A directory variable counts only when it is absolute (begins with "/").

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/os/known_folders.hpp"

namespace orv_process {

enum class DirKind : std::uint8_t { Data = 0, Cache = 1, Config = 2 };

// The directory of `kind` for an already sanitised identifier, or none when
// no base directory can be found.
std::optional<std::filesystem::path> user_dirs(DirKind kind, std::string_view app_id);

// user_dirs(Config, app_identity()): where the preferences store and the
// remembered window frames live.
std::optional<std::filesystem::path> app_config_dir();

using platform_os::AppDataFolder;
using platform_os::user_profile_app_data;

}  // namespace orv_process
