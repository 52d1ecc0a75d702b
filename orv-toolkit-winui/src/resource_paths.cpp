/*
 * Turns shortcuts, asset names and font files into the text the shim takes. Launcher menu items
 * are filtered into entries, joined with the registered shortcuts into tab-separated lines, and
 * published under the app's identity. Asset lookups answer with an empty string or nullopt when
 * nothing is found. Image names that are not valid UTF-8 are repaired, while icon markup and font
 * paths that are not are refused.
 */
#include "orv/toolkit_winui/resource_paths.hpp"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "orv/base/private_file.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/menu/menu_lines.hpp"
#include "orv/core/shortcuts/launcher_shortcuts.hpp"
#include "orv/core/urls/deep_links.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/process/identity.hpp"
#include "orv/spec/asset_roots.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {
namespace {

// One entry: title, a tab, then the app URL for the path. Entries are later separated by newlines.
std::string jump_line(std::string_view title, std::string_view path) {
  return orv_core::menu::menu_title_text(title) + "\t" +
         orv_core::menu::menu_title_text(orv_core::urls::app_url(path));
}

// Characters a file URL keeps as they are; every other byte is escaped.
bool url_safe(unsigned char c) {
  // The colon stays readable, while '#' is escaped, so the '#' that font_source_url adds before
  // the family is the first one in the URL.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c == ':';
}

}  // namespace

std::string app_identity_for_shim() { return orv_process::app_identity(); }

// Picks the commands whose id starts with the launcher prefix and keeps the rest of the id as the
// path. Items that do not hold a menu give an empty list.
JumpListEntries jump_list_entries(const orv_core::LauncherShortcutItems& items) {
  JumpListEntries entries;
  const auto* menu = items.get_if<orv_core::menu::MenuItems>();
  if (!menu) return entries;
  // The id made for an empty path is the bare prefix.
  const std::string prefix = orv_core::shortcuts::launcher_item_id("");
  const std::vector<orv_core::shortcuts::LauncherShortcut> registered =
      orv_core::shortcuts::launcher_shortcuts();
  for (const orv_core::menu::MenuItem& item : *menu) {
    const orv_core::menu::MenuCommand* command = item.as_command();
    if (!command || !command->id || !command->id->starts_with(prefix)) continue;
    const std::string_view path = std::string_view(*command->id).substr(prefix.size());
    // Registered shortcuts are added by jump_list_text itself; keeping them here would list them
    // twice.
    if (std::ranges::any_of(registered, [&](const auto& shortcut) { return shortcut.id == path; }))
      continue;
    entries.emplace_back(std::string(path), command->title);
  }
  return entries;
}

// The extra entries come first, then the registered shortcuts, whose titles are translated anew on
// each call.
std::string jump_list_text(const JumpListEntries& extra) {
  std::vector<std::string> lines;
  for (const auto& [path, title] : extra) lines.push_back(jump_line(title, path));
  for (const orv_core::shortcuts::LauncherShortcut& shortcut :
       orv_core::shortcuts::launcher_shortcuts())
    lines.push_back(jump_line(orv_localization::translate(shortcut.title_key), shortcut.id));
  return join_lines(lines);
}

void publish_jump_list(const JumpListEntries& extra) {
  const std::string id = to_shim_text(app_identity_for_shim());
  const std::string lines = to_shim_text(jump_list_text(extra));
  orv_xaml_set_jump_list(id.c_str(), lines.c_str());
}

std::string image_path_text(std::string_view name) {
  const auto path = orv_spec::find_image_asset(name);
  return path ? orv::utf8::sanitize(path->string()) : std::string();
}

// Gives the last path component only, while image_path_text gives the whole path.
std::string image_file_name(std::string_view name) {
  const auto path = orv_spec::find_image_asset(name);
  if (!path || !path->has_filename()) return {};
  return orv::utf8::sanitize(path->filename().string());
}

std::optional<std::string> vector_icon_text(std::string_view name) {
  const auto path = orv_spec::find_vector_xaml(name);
  if (!path) return std::nullopt;
  // Refuses anything but a regular file within the size limit, so a lookup that lands on something
  // else yields no icon.
  std::expected<std::string, orv::file::ReadError> text = orv::file::read_regular(*path, kMaxVectorIconFileBytes);
  if (!text || !orv::utf8::is_valid(*text)) return std::nullopt;
  return std::move(*text);
}

std::optional<std::string> font_source_url(std::string_view path, std::string_view family) {
  if (path.empty()) return std::nullopt;  // cannot make an empty path absolute
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
  if (error) return std::nullopt;
  const std::string text = absolute.lexically_normal().string();
  if (!orv::utf8::is_valid(text)) return std::nullopt;
  std::string url = "file://";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (url_safe(c)) {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      // High four bits first, then the low four: a space, 0x20, gives "%20".
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 15]);
    }
  }
  return url + "#" + std::string(family);
}

std::optional<std::string> packaged_font_source(const std::filesystem::path& file, std::string_view family) {
  const std::string name = file.filename().string();
  if (name.empty() || !orv::utf8::is_valid(name)) return std::nullopt;
  return "ms-appx:///fonts/" + name + "#" + std::string(family);
}

std::optional<std::string> WinuiIconFiles::image_file_name(std::string_view name) {
  // The qualified name is needed: inside this method the plain name would find the member itself.
  std::string file = orv_toolkit_winui::image_file_name(name);
  if (file.empty()) return std::nullopt;
  return file;
}

std::optional<std::string> WinuiIconFiles::vector_icon_text(std::string_view name) {
  return orv_toolkit_winui::vector_icon_text(name);
}

}  // namespace orv_toolkit_winui
