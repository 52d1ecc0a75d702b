#pragma once
// Reading and replacing the store file. The rename is reachable from tests
// so they can fail it and check that the old store survives.

#include <expected>
#include <filesystem>
#include <string>

#include "orv/preferences/store.hpp"

namespace orv_part_preferences {

struct StoreUnreadable {
  std::string message;
};

// The store's entries; empty when the file does not exist. A file that
// exists but cannot be read, is not a regular file or is not UTF-8 is an
// error, not an empty store.
std::expected<PrefsMap, StoreUnreadable> read_store(const std::filesystem::path& path);

// Writes the whole store to "<store>.XXXXXX.tmp" beside `path`, created
// exclusively under a unique name, and renames it into place; a store
// behind the user's own link is replaced where the link leads.
bool write_store(const std::filesystem::path& path, const PrefsMap& entries);

// The text of the file for `entries`, one escaped key=value line each.
std::string format_store(const PrefsMap& entries);
PrefsMap parse_store(std::string_view text);

using RenameFunction = int (*)(const char* from, const char* to);
// The rename used to put a written store in place (std::rename by default).
RenameFunction& store_rename();

}  // namespace orv_part_preferences
