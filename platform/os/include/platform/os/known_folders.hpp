#pragma once
// The per-user base folders on this system. Paths are POSIX: absolute means
// beginning with "/". The local application-data folder is $XDG_DATA_HOME
// (else ~/.local/share), the roaming one $XDG_CONFIG_HOME (else ~/.config),
// and the user profile is $HOME. Every call reads the environment afresh;
// nothing is created or checked on disk.

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform_os {

bool is_absolute_path(std::string_view path);

// The value of the environment variable `name` when it is set and absolute;
// a relative or empty value counts as unset.
std::optional<std::filesystem::path> absolute_dir_from_env(const char* name);

enum class AppDataFolder { Local, Roaming };

// The profile's own folder of that kind ($HOME/.local/share, $HOME/.config),
// or none when HOME is unset or not absolute.
std::optional<std::filesystem::path> user_profile_app_data(AppDataFolder folder);

// The folder's variable when absolute, else user_profile_app_data.
std::optional<std::filesystem::path> app_data_folder(AppDataFolder folder);

}  // namespace platform_os
