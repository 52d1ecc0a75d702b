#include "platform/os/known_folders.hpp"

#include <cstdlib>

namespace platform_os {

bool is_absolute_path(std::string_view path) { return path.starts_with('/'); }

std::optional<std::filesystem::path> absolute_dir_from_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !is_absolute_path(value)) return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> user_profile_app_data(AppDataFolder folder) {
  auto home = absolute_dir_from_env("HOME");
  if (!home) return std::nullopt;
  return folder == AppDataFolder::Local ? *home / ".local" / "share" : *home / ".config";
}

std::optional<std::filesystem::path> app_data_folder(AppDataFolder folder) {
  const char* variable = folder == AppDataFolder::Local ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME";
  if (auto dir = absolute_dir_from_env(variable)) return dir;
  return user_profile_app_data(folder);
}

}  // namespace platform_os
