#include <cstdlib>
#include <mutex>

#include "orv/base/log.hpp"
#include "orv/base/utf8.hpp"
#include "orv/preferences/store.hpp"
#include "orv/process/identity.hpp"
#include "orv/process/user_dirs.hpp"
#include "store_file.hpp"

namespace orv_part_preferences {
namespace {

// Held for each whole load-modify-save, so writers in one process never
// lose each other's keys. Nothing under it throws on purpose.
std::mutex& store_lock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

}  // namespace

std::optional<std::filesystem::path> prefs_store_path() {
  const char* dir = std::getenv("ORV_PREFS_DIR");
  if (dir && *dir) {
    // The identifier is cleaned here too: it must not turn the file name
    // into a path outside the directory.
    return std::filesystem::path(dir) / (orv_process::app_identity() + ".store");
  }
  auto config = orv_process::app_config_dir();
  if (!config) return std::nullopt;
  return *config / "preferences.store";
}

PrefsMap prefs_load() {
  const auto path = prefs_store_path();
  if (!path) return {};
  return read_store(*path).value_or(PrefsMap{});
}

namespace {

// The store's entries, or none when an existing store cannot be read: any
// write would lose its other entries.
std::optional<PrefsMap> readable_store(const std::filesystem::path& path) {
  auto entries = read_store(path);
  if (!entries) {
    ORV_LOG(orv::log::warn, "orv_part_preferences",
            "preferences store {} cannot be read ({}); it is left untouched and nothing is saved",
            path.string(), entries.error().message);
    return std::nullopt;
  }
  return std::move(*entries);
}

// Bytes that are not UTF-8 would make the whole file unreadable next time.
bool is_utf8(std::string_view key, std::string_view value) {
  return orv::utf8::is_valid(key) && orv::utf8::is_valid(value);
}

}  // namespace

bool prefs_save(const PrefsMap& entries) {
  for (const auto& [key, value] : entries)
    if (!is_utf8(key, value)) return false;
  std::lock_guard lock(store_lock());
  const auto path = prefs_store_path();
  return path && readable_store(*path) && write_store(*path, entries);
}

std::optional<std::string> prefs_get(std::string_view key) {
  std::lock_guard lock(store_lock());
  PrefsMap entries = prefs_load();
  auto found = entries.find(std::string(key));
  if (found == entries.end()) return std::nullopt;
  return std::move(found->second);
}

bool prefs_set(std::string_view key, std::string_view value) {
  if (!is_utf8(key, value)) return false;
  std::lock_guard lock(store_lock());
  const auto path = prefs_store_path();
  if (!path) return false;
  auto entries = readable_store(*path);
  if (!entries) return false;
  entries->insert_or_assign(std::string(key), std::string(value));
  return write_store(*path, *entries);
}

}  // namespace orv_part_preferences
