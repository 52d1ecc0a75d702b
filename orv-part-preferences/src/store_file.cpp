#include "store_file.hpp"

#include <cstdio>

#include "orv/base/log.hpp"
#include "orv/base/private_file.hpp"
#include "orv/base/utf8.hpp"
#include "platform/os/private_folders.hpp"

namespace orv_part_preferences {
namespace {

// Far more than any store of settings holds; a larger file is unreadable
// rather than taken into memory.
constexpr std::size_t kMaxStoreBytes = 16 << 20;

using orv::utf8::kByteOrderMark;

}  // namespace

RenameFunction& store_rename() {
  static RenameFunction rename = &std::rename;
  return rename;
}

std::string format_store(const PrefsMap& entries) {
  std::string text;
  for (const auto& [key, value] : entries) {
    // A first key that begins with U+FEFF would read back as a byte-order
    // mark and lose it; an escaped character reads back as itself.
    if (text.empty() && key.starts_with(kByteOrderMark)) text += '\\';
    text += prefs_escape(key);
    text += '=';
    text += prefs_escape(value);
    text += '\n';
  }
  return text;
}

PrefsMap parse_store(std::string_view text) {
  PrefsMap entries;
  text = orv::utf8::without_byte_order_mark(text);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
      text = {};  // a last line without a line feed keeps a final carriage return
    } else {
      text.remove_prefix(end + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;  // also skips empty lines
    entries.insert_or_assign(prefs_unescape(line.substr(0, equals)),
                             prefs_unescape(line.substr(equals + 1)));
  }
  return entries;
}

std::expected<PrefsMap, StoreUnreadable> read_store(const std::filesystem::path& path) {
  auto text = orv::file::read_regular(path, kMaxStoreBytes);
  if (!text) {
    if (text.error().missing) return PrefsMap{};
    return std::unexpected(StoreUnreadable{std::move(text.error().message)});
  }
  if (!orv::utf8::is_valid(*text)) return std::unexpected(StoreUnreadable{"not valid UTF-8"});
  return parse_store(*text);
}

bool write_store(const std::filesystem::path& path, const PrefsMap& entries) {
  std::string text = format_store(entries);
  // A store past the read limit could never be read back: every entry in
  // it would be lost and no later write could succeed.
  if (text.size() > kMaxStoreBytes) {
    ORV_LOG(orv::log::warn, "orv_part_preferences",
            "preferences store {} would be larger than {} bytes; nothing is saved", path.string(), kMaxStoreBytes);
    return false;
  }
  (void)platform_os::create_private_folders(path.parent_path());  // a failure fails the write below
  // A store behind the user's link was read through it and is written
  // through it, so the link stays.
  const auto target = orv::file::replacement_target(path);
  return target &&
         orv::file::replace_privately(*target, target->string() + ".", ".tmp", text, store_rename()).has_value();
}

}  // namespace orv_part_preferences
