#pragma once
// Small named text values kept across runs in one UTF-8 file of key=value
// lines, "preferences.store" in the per-user configuration directory (or
// "<app id>.store" in ORV_PREFS_DIR). Every call reads the whole file and
// every write replaces it whole: the new text goes to a new private file
// "<store>.XXXXXX.tmp" beside it (a unique name, created exclusively), which
// is then renamed over the store, so a reader or a crash never meets a
// half-written store. A store that exists but cannot be read (no permission,
// not a regular file, not UTF-8) is never overwritten: its other entries
// would be lost.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orv_part_preferences {

// Keys in byte order, as the file lists them.
using PrefsMap = std::map<std::string, std::string>;

// The value stored under `key`, or none (also when the store is unreadable).
std::optional<std::string> prefs_get(std::string_view key);
// Stores `value` under `key`; true when the new store was written and put
// in place. False without touching anything when there is no store path,
// the existing store cannot be read, or key or value is not valid UTF-8.
bool prefs_set(std::string_view key, std::string_view value);

// Read from the environment on every call; none without a configuration
// directory and without ORV_PREFS_DIR.
std::optional<std::filesystem::path> prefs_store_path();
// The whole store; empty when it is missing or unreadable.
PrefsMap prefs_load();
// Replaces the store with `entries`; false on any failure (the old store
// is then left as it was), also when the existing store cannot be read or
// an entry is not valid UTF-8.
bool prefs_save(const PrefsMap& entries);

// Backslash, "=", line feed and carriage return become \\, \e, \n and \r.
std::string prefs_escape(std::string_view text);
// The reverse; a backslash before any other character yields that
// character, and a trailing backslash is dropped.
std::string prefs_unescape(std::string_view text);

}  // namespace orv_part_preferences
