#include "orv/process/user_dirs.hpp"

#include "orv/process/identity.hpp"

namespace orv_process {

std::optional<std::filesystem::path> user_dirs(DirKind kind, std::string_view app_id) {
  using platform_os::absolute_dir_from_env;
  if (kind == DirKind::Cache) {
    if (auto cache = absolute_dir_from_env("ORV_CACHE_DIR")) return cache;
  }
  // Under ORV_DATA_DIR the identifier is not added: the variable already
  // names this application's own directory.
  if (auto data = absolute_dir_from_env("ORV_DATA_DIR")) {
    switch (kind) {
      case DirKind::Data: return data;
      case DirKind::Cache: return *data / "cache";
      case DirKind::Config: return *data / "config";
    }
  }
  const auto base = platform_os::app_data_folder(
      kind == DirKind::Config ? AppDataFolder::Roaming : AppDataFolder::Local);
  if (!base) return std::nullopt;
  // Cleaning is idempotent; it keeps an unsanitised id from escaping the base.
  auto dir = *base / std::filesystem::path(sanitize_app_id(app_id));
  if (kind == DirKind::Cache) dir /= "cache";
  return dir;
}

std::optional<std::filesystem::path> app_config_dir() {
  return user_dirs(DirKind::Config, app_identity());
}

}  // namespace orv_process
